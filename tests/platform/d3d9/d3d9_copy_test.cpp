// Scaled bilinear copies: the fixed-point path of 8-bit ARGB/XRGB surfaces gives the general
// float path's pictures within one step per channel, on one thread and spread over the workers.
// Point copies out of 32-bit texels: every texel as the texel conversions make it.
#include "platform/d3d9/copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d9/raster/worker_pool.h"
#include "support/test_names.h"

namespace d3d9_copy_test {

using namespace platform::d3d9;

namespace {

// Keeps four bytes per texel whatever the format is. The view points into the vector's storage, so
// the struct should stay where it was built: a copy's view would still point at the first one's
// bytes.
struct buffer_t {
  std::vector<BYTE> bytes;
  SurfaceView view;
  buffer_t(const D3DFORMAT format, const UINT width, const UINT height)
      : bytes(static_cast<std::size_t>(width) * height * 4) {
    view = {format, width, height, static_cast<INT>(width * 4), bytes.data()};
  }
};

struct scale_case_t {
  const char* name;
  D3DFORMAT source_format;
  RECT source, dest;
  int threads;
};

class ScaledLinearCopy : public ::testing::TestWithParam<scale_case_t> {
 protected:
  // The worker pool is one shared instance, so a case's thread count would otherwise carry over
  // into later tests.
  void TearDown() override { raster::WorkerPool::Instance().SetThreads(1); }
};

// Copies one source twice, into two formats that differ only in channel order, and compares the
// results channel by channel.
TEST_P(ScaledLinearCopy, MatchesTheGeneralPathWithinOneStep) {
  const scale_case_t& c = GetParam();
  raster::WorkerPool::Instance().SetThreads(c.threads);
  // The surface reaches three columns and two rows past the rectangle, so the rectangle's far
  // edges are not the surface's.
  buffer_t source(c.source_format, static_cast<UINT>(c.source.right + 3), static_cast<UINT>(c.source.bottom + 2));
  // A fixed seed makes the noise the same in every run. The top byte is taken because the low bits
  // of such a generator repeat after short periods.
  std::uint32_t x = 2024;
  for (BYTE& b : source.bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<BYTE>(x >> 24);
  }
  const UINT w = static_cast<UINT>(c.dest.right + 1), h = static_cast<UINT>(c.dest.bottom + 1);
  buffer_t fast(D3DFMT_A8R8G8B8, w, h);
  buffer_t general(D3DFMT_A8B8G8R8, w, h);  // same channels, red and blue swapped: the float path
  ASSERT_TRUE(CopyRect(source.view, c.source, fast.view, c.dest, CopyFilter::kLinear));
  ASSERT_TRUE(CopyRect(source.view, c.source, general.view, c.dest, CopyFilter::kLinear));
  int worst = 0;
  for (LONG y = c.dest.top; y < c.dest.bottom; ++y) {
    for (LONG px = c.dest.left; px < c.dest.right; ++px) {
      const BYTE* const f = fast.view.Row(static_cast<UINT>(y)) + px * 4;
      const BYTE* const g = general.view.Row(static_cast<UINT>(y)) + px * 4;
      // In memory the first format lies as blue, green, red, alpha and the second as red, green,
      // blue, alpha, so bytes 0 and 2 are compared crosswise.
      const int pairs[4][2] = {{f[0], g[2]}, {f[1], g[1]}, {f[2], g[0]}, {f[3], g[3]}};
      for (const auto& p : pairs) worst = std::max(worst, std::abs(p[0] - p[1]));
    }
  }
  EXPECT_LE(worst, 1);
}

// The first two cases differ only in the thread count. The last one stretches 13 x 7 texels to 40
// x 21 pixels: its first column samples at 2 + 0.5 x 13 / 40 = 2.16, left of the first texel's
// centre at 2.5, so the edge has to clamp.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledLinearCopy,
    testing::Values(scale_case_t{"screen_to_1024_one_thread", D3DFMT_X8R8G8B8, {0, 0, 1288, 728}, {0, 0, 1024, 728}, 1},
                    scale_case_t{"screen_to_1024_four_threads", D3DFMT_X8R8G8B8, {0, 0, 1288, 728}, {0, 0, 1024, 728}, 4},
                    scale_case_t{"alpha_shrunk_both_ways", D3DFMT_A8R8G8B8, {5, 3, 301, 203}, {1, 2, 100, 77}, 1},
                    scale_case_t{"alpha_grown_with_clamped_edges", D3DFMT_A8R8G8B8, {2, 1, 15, 8}, {0, 0, 40, 21}, 2}),
    test_support::ByName());

}  // namespace

namespace {

// Point-sampled copies from 32-bit texels: the table path converts every texel as the texel
// conversions do, at the point filter's sampling positions.
struct point_case_t {
  const char* name;
  D3DFORMAT source_format, dest_format;
  RECT source, dest;
};

class PointCopy : public ::testing::TestWithParam<point_case_t> {};

// Works out the sampled texel for each pixel itself and converts it singly, then compares the
// bytes with those of the copy.
TEST_P(PointCopy, ConvertsEachSampledTexelAsTheTexelConversionsDo) {
  const point_case_t& c = GetParam();
  buffer_t source(c.source_format, static_cast<UINT>(c.source.right + 2), static_cast<UINT>(c.source.bottom + 1));
  std::uint32_t x = 77;
  for (BYTE& b : source.bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<BYTE>(x >> 24);
  }
  const UINT w = static_cast<UINT>(c.dest.right + 1), h = static_cast<UINT>(c.dest.bottom + 1);
  buffer_t dest(c.dest_format, w, h);
  // The buffer was laid out for four bytes per texel. Narrower formats get a tighter pitch, which
  // still fits in the same storage.
  dest.view.pitch = static_cast<INT>(w * BytesPerPixel(c.dest_format));
  ASSERT_TRUE(CopyRect(source.view, c.source, dest.view, c.dest, CopyFilter::kPoint));
  const UINT bytes = BytesPerPixel(c.dest_format);
  const float sx = static_cast<float>(c.source.right - c.source.left) / static_cast<float>(c.dest.right - c.dest.left);
  const float sy = static_cast<float>(c.source.bottom - c.source.top) / static_cast<float>(c.dest.bottom - c.dest.top);
  int wrong = 0;
  for (LONG y = c.dest.top; y < c.dest.bottom; ++y) {
    // Samples at the pixel's centre. Scaled down by 5, pixel 0 lands at 0.5 x 5 = 2.5 and takes
    // texel 2.
    const float fy = static_cast<float>(c.source.top) + (static_cast<float>(y - c.dest.top) + 0.5f) * sy;
    // Keeps float rounding at the far edge from stepping out of the rectangle.
    const LONG from_y = std::min(static_cast<LONG>(fy), c.source.bottom - 1);
    for (LONG px = c.dest.left; px < c.dest.right; ++px) {
      const float fx = static_cast<float>(c.source.left) + (static_cast<float>(px - c.dest.left) + 0.5f) * sx;
      const LONG from_x = std::min(static_cast<LONG>(fx), c.source.right - 1);
      BYTE expected[4] = {};
      WriteTexel(c.dest_format, expected, ReadTexel(c.source_format, source.view.Row(static_cast<UINT>(from_y)) + from_x * 4));
      // Only the bytes that the format uses are compared. Differences are counted, so a broken
      // copy gives one failure and not thousands.
      if (std::memcmp(expected, dest.view.Row(static_cast<UINT>(y)) + px * bytes, bytes) != 0) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The cases cover whole steps (1280 / 32 = 40, so pixel 0 takes texel 20), uneven steps with
// offset rectangles, growing, and equal sizes, where each texel is taken once.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointCopy,
    testing::Values(
        point_case_t{"screen_to_thumbnail_x1r5g5b5", D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, {0, 0, 1280, 720}, {0, 0, 256, 144}},
        point_case_t{"screen_to_small_thumbnail", D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, {0, 0, 1280, 720}, {0, 0, 32, 18}},
        point_case_t{"alpha_to_r5g6b5_offset", D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, {3, 5, 203, 105}, {2, 1, 61, 40}},
        point_case_t{"alpha_to_a1r5g5b5_grown", D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, {1, 1, 9, 7}, {0, 0, 30, 20}},
        point_case_t{"alpha_to_a4r4g4b4", D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, {0, 0, 90, 60}, {0, 0, 45, 30}},
        point_case_t{"xrgb_to_argb_same_size", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, {4, 4, 40, 30}, {0, 0, 36, 26}}),
    test_support::ByName());

}  // namespace

}  // namespace d3d9_copy_test
