// Rasterisation rules of the software pipeline: pixel centres, the top-left fill convention,
// exact texels at the half-pixel offset, clipping, depth and stencil.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/d3d9/raster/raster_canvas.h"
#include "support/test_names.h"

namespace raster_test {
namespace {

// Draws small scenes whose exact pixels can be worked out by hand and reads back colour, depth or
// stencil. Each test sets up its own Canvas, changes the state it needs, draws through DrawQuad or
// a hand-built DrawCall, and then inspects the canvas. Tables of cases drive the filter, stencil
// and addressing tests. For arbitrary triangles the expected coverage comes from CoveredAt, which
// works in 64-bit integers on corners snapped to 1/256 pixel and shares no code with the drawing
// call.
std::vector<std::uint32_t> Checker(int w, int h) {
  std::vector<std::uint32_t> t(static_cast<std::size_t>(w) * h);
  // Red follows x, green y and blue their XOR, so a shifted or swapped texel shows: (3, 2) gives
  // 0xFF573E11. Red and green stay within their channels only up to a coordinate of 8, which the 8
  // by 6 texture respects.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t[y * w + x] = 0xFF000000u | (x * 29u << 16) | (y * 31u << 8) | ((x ^ y) * 17u & 0xFF);
  return t;
}

class HalfPixelTexels : public ::testing::TestWithParam<DWORD> {};

TEST_P(HalfPixelTexels, QuadAtHalfPixelOffsetCopiesTexelsExactly) {
  Canvas c(12, 10);
  const auto texels = Checker(8, 6);
  const TextureView tex = MakeTexture(texels, 8, 6);
  c.state.textures[0] = &tex;
  c.state.samplers[0].minFilter = c.state.samplers[0].magFilter = GetParam();
  // Pixel centres lie on whole coordinates, so moving the quad by half a pixel puts them on texel
  // centres. Pixel 2 is 0.5 from the left edge at 1.5, giving u = 0.5 / 8, the middle of texel 0.
  // Linear filtering then has no neighbour to mix in and must agree with point filtering.
  DrawQuad(c, 2 - 0.5f, 3 - 0.5f, 10 - 0.5f, 9 - 0.5f, 0xFFFFFFFF);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 2 && x < 10 && y >= 3 && y < 9;
      const std::uint32_t want = inside ? texels[(y - 3) * 8 + (x - 2)] : 0xFF000000u;
      ASSERT_EQ(c.At(x, y), want) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, HalfPixelTexels, ::testing::Values(kFilterPoint, kFilterLinear),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                           return std::string(info.param == kFilterPoint ? "point" : "linear");
                         });

TEST(RasterRules, SharedEdgesCoverEveryPixelOnce) {
  Canvas c(32, 32, 0);
  // Adding a colour of 1 per channel to a cleared target turns each pixel into a count of how
  // often it was covered.
  c.state.blend = true;
  c.state.srcBlend = kOne;
  c.state.destBlend = kOne;
  // A fan of triangles around an off-grid centre, with vertices exactly on pixel centres too.
  const float cx = 15.0f, cy = 16.25f;
  std::vector<TlVertex> v{{cx, cy, 0, 1, 0x01010101, 0, 0}};
  // Thirteen rim points for twelve triangles: the last rounds to the same place as the first and
  // closes the fan. Rounding puts the rim on pixel centres, where the tie rule for edges decides.
  for (int i = 0; i <= 12; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 12.0f;
    v.push_back({std::round(cx + 14 * std::cos(a)), std::round(cy + 14 * std::sin(a)), 0, 1, 0x01010101, 0, 0});
  }
  DrawCall call;
  call.primitive = kTriangleFan;
  call.primitiveCount = 12;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v.data());
  call.vertexCount = static_cast<UINT>(v.size());
  call.layout = TlLayout();
  Draw(c.state, call);
  int covered = 0;
  for (std::uint32_t p : c.color) {
    // A value of 2 would mean that two neighbouring triangles both claimed a pixel on their shared
    // edge.
    ASSERT_LE(p & 0xFF, 1u);
    covered += static_cast<int>(p & 0xFF);
  }
  // A twelve-sided figure of radius 14 has an area of about 588 pixels, and the margin allows for
  // the rounded corners.
  EXPECT_GT(covered, 500);
}

TEST(RasterRules, PixelCentreOnTopAndLeftEdgesIsIn) {
  Canvas c(8, 8, 0);
  // The centres at x 5 and y 4 lie exactly on the right and bottom edges and stay out, while those
  // at x 2 and y 2 lie on the left and top edges and count.
  DrawQuad(c, 2, 2, 5, 4, 0xFFFFFFFF);  // covers centres x 2..4, y 2..3
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.At(x, y) != 0, x >= 2 && x <= 4 && y >= 2 && y <= 3) << x << "," << y;
}

struct Vertex3 {
  float x, y, z;
  std::uint32_t color;
};

TEST(RasterRules, TriangleCrossingTheNearPlaneIsClipped) {
  Canvas c(32, 32, 0, true);
  // Perspective projection, near 1, far 100, 90 degrees.
  c.state.projection = {};
  c.state.projection._11 = 1;
  c.state.projection._22 = 1;
  // Together with _34 and _43 this makes w equal to view z and sends z 1 to depth 0 and z 100 to
  // depth 1.
  c.state.projection._33 = 100.0f / 99.0f;
  c.state.projection._34 = 1;
  c.state.projection._43 = -100.0f / 99.0f;
  // The first corner is behind the eye with w = -1. Dividing by that would flip it into the upper
  // half of the picture, so the triangle has to be cut at z = 1 first, a third of the way along
  // both edges that leave this corner.
  const Vertex3 v[3] = {{-1, -0.5f, -1, 0xFFFF0000}, {1, -0.5f, 5, 0xFFFF0000}, {-1, -0.5f, 5, 0xFFFF0000}};
  DrawCall call;
  call.primitive = kTriangleList;
  call.primitiveCount = 1;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v);
  call.vertexCount = 3;
  call.layout.stride = sizeof(Vertex3);
  call.layout.diffuse = 12;
  Draw(c.state, call);
  int drawn = 0;
  for (std::uint32_t p : c.color) drawn += p != 0;
  EXPECT_GT(drawn, 20);
  // The floor lies below the eye and projects to rows of about 17 to 24.
  EXPECT_EQ(c.At(16, 2), 0u);  // above the floor nothing
}

TEST(RasterRules, DepthTestKeepsTheNearerSurface) {
  Canvas c(16, 16, 0, true);
  c.state.zFunc = kLess;
  DrawQuad(c, 0, 0, 16, 16, 0xFF0000FF, 0, 0, 1, 1, 0.25f);
  DrawQuad(c, 4, 4, 12, 12, 0xFFFF0000, 0, 0, 1, 1, 0.75f);  // behind
  DrawQuad(c, 8, 8, 16, 16, 0xFF00FF00, 0, 0, 1, 1, 0.1f);   // in front
  EXPECT_EQ(c.At(5, 5), 0xFF0000FFu);
  // All three quads cover this pixel, and the last one is the nearest.
  EXPECT_EQ(c.At(10, 10), 0xFF00FF00u);
  // Depth occupies the upper 24 bits and stencil the lower 8. A depth of 0.25 is stored rounded,
  // as 0x400000.
  EXPECT_EQ(c.depth[0] >> 8, static_cast<std::uint32_t>(0.25 * 0xFFFFFF + 0.5));
}

// One row of the table: the stencil value before the draw, the reference, the value expected
// afterwards, and whether colour is written.
struct StencilCase {
  const char* name;
  DWORD func, op;
  std::uint32_t before, ref, after;
  bool drawn;
};

class StencilOps : public ::testing::TestWithParam<StencilCase> {};

TEST_P(StencilOps, UpdateAndTest) {
  const StencilCase& k = GetParam();
  Canvas c(4, 4, 0, true);
  // Farthest depth in the upper bits, the case's starting stencil value in the low byte.
  for (auto& d : c.depth) d = 0xFFFFFF00u | k.before;
  c.state.stencil = true;
  c.state.stencilFunc = k.func;
  c.state.stencilRef = k.ref;
  // The same operation serves pass and fail, so a case that fails the test still shows its update:
  // 2 against reference 3 under kEqual draws nothing but becomes 3.
  c.state.stencilPass = c.state.stencilFail = k.op;
  DrawQuad(c, 0, 0, 4, 4, 0xFFFFFFFF);
  EXPECT_EQ(c.StencilAt(1, 1), k.after);
  EXPECT_EQ(c.At(1, 1) != 0, k.drawn);
}

// The comparison reads reference first, then stored value: kGreater passes with reference 5 over
// stored 4, and would fail the other way round.
INSTANTIATE_TEST_SUITE_P(
    Table, StencilOps,
    ::testing::Values(StencilCase{"always_replace", kAlways, kReplace, 0, 7, 7, true},
                      StencilCase{"equal_passes_and_increments", kEqual, kIncr, 3, 3, 4, true},
                      StencilCase{"equal_fails_and_still_increments", kEqual, kIncr, 2, 3, 3, false},
                      StencilCase{"increment_saturates", kAlways, kIncrSat, 255, 0, 255, true},
                      StencilCase{"increment_wraps", kAlways, kIncr, 255, 0, 0, true},
                      StencilCase{"decrement_saturates", kAlways, kDecrSat, 0, 0, 0, true},
                      StencilCase{"decrement_wraps", kAlways, kDecr, 0, 0, 255, true},
                      StencilCase{"invert", kAlways, kInvert, 0x0F, 0, 0xF0, true},
                      StencilCase{"not_equal_fails_and_zeroes", kNotEqual, kZeroOp, 5, 5, 0, false},
                      StencilCase{"greater_passes_and_keeps", kGreater, kKeep, 4, 5, 4, true}),
    test_support::ByName());

struct AddressCase {
  const char* name;
  DWORD mode;
  float u;
  int texel;  // -1: border colour
};

class Addressing : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Addressing, PointSampleAt) {
  const AddressCase& k = GetParam();
  const std::vector<std::uint32_t> texels{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  const TextureView tex = MakeTexture(texels, 4, 1);
  Canvas c(1, 1);
  c.state.textures[0] = &tex;
  c.state.samplers[0].addressU = k.mode;
  c.state.samplers[0].borderColor = 0xFF00FF00;
  // The quad covers only the centre of pixel (0, 0) and has the same u at both sides, so that
  // pixel samples exactly k.u. The v of 0.5 is the middle of the single row, which keeps the
  // vertical address mode out of the result.
  DrawQuad(c, -0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF, k.u, 0.5f, k.u, 0.5f);
  EXPECT_EQ(c.At(0, 0), k.texel < 0 ? 0xFF00FF00u : texels[k.texel]);
}

// The texel is the addressed u times 4, rounded down. Wrapping 1.125 gives 0.125, hence 0.5 and
// texel 0; mirroring it gives 0.875, hence 3.5 and texel 3. Mirroring once turns -0.375 into
// 0.375, texel 1, but holds 1.9 at the last texel.
INSTANTIATE_TEST_SUITE_P(Table, Addressing,
                         ::testing::Values(AddressCase{"wrap_past_one", kWrap, 1.125f, 0},
                                           AddressCase{"wrap_below_zero", kWrap, -0.125f, 3},
                                           AddressCase{"mirror_past_one", kMirror, 1.125f, 3},
                                           AddressCase{"mirror_below_zero", kMirror, -0.125f, 0},
                                           AddressCase{"clamp_past_one", kClamp, 1.6f, 3},
                                           AddressCase{"clamp_below_zero", kClamp, -3.0f, 0},
                                           AddressCase{"border_outside", kBorder, 1.125f, -1},
                                           AddressCase{"border_inside", kBorder, 0.375f, 1},
                                           AddressCase{"mirror_once_below_zero", kMirrorOnce, -0.375f, 1},
                                           AddressCase{"mirror_once_past_one", kMirrorOnce, 1.9f, 3}),
                         test_support::ByName());

TEST(RasterRules, IndicesOutsideTheVertexRangeDrawNothing) {
  Canvas c(8, 8, 0);
  const TlVertex v[3] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {0, 8, 0, 1, 0xFFFFFFFF, 0, 0}};
  // Index 7 is past the three vertices. The whole triangle must be dropped, although its other two
  // indices are valid.
  const std::uint16_t indices[3] = {0, 1, 7};
  DrawCall call;
  call.primitive = kTriangleList;
  call.primitiveCount = 1;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v);
  call.vertexCount = 3;
  call.indices = indices;
  call.layout = TlLayout();
  Draw(c.state, call);
  for (std::uint32_t p : c.color) EXPECT_EQ(p, 0u);
}

}  // namespace
}  // namespace raster_test

namespace raster_test {
namespace {

// Coordinates far outside the target, infinite or not a number are drawn as far as they are
// sensible and never hang or write outside the target.
TEST(RasterRules, WildCoordinatesAreHarmless) {
  Canvas c(16, 16, 0);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const TlVertex v[6] = {{-1e30f, 8, 0, 1, 0xFFFFFFFF, 0, 0}, {1e30f, 8, 0, 1, 0xFFFFFFFF, 0, 0},
                         {inf, 2, 0, 1, 0xFFFFFFFF, 0, 0},     {nan, 3, 0, 1, 0xFFFFFFFF, 0, 0},
                         {4, -1e9f, 0, 1, 0xFFFFFFFF, 0, 0},   {5, 1e9f, 0, 1, 0xFFFFFFFF, 0, 0}};
  for (DWORD type : {kLineList, kTriangleList, kPointList}) {
    DrawCall call;
    call.primitive = type;
    // Each count uses up all six vertices: three lines, two triangles or six points.
    call.primitiveCount = type == kLineList ? 3 : (type == kTriangleList ? 2 : 6);
    call.vertices = reinterpret_cast<const std::uint8_t*>(v);
    call.vertexCount = 6;
    call.layout = TlLayout();
    Draw(c.state, call);
  }
  EXPECT_EQ(c.At(0, 8), 0xFFFFFFFFu);  // the long horizontal line crosses the whole target
  EXPECT_EQ(c.At(15, 8), 0xFFFFFFFFu);
}

// Whether pixel (x, y) is covered by the triangle of snapped corners X, Y (1/256 pixel) under the
// top-left rule, from the edge functions at the pixel itself.
bool CoveredAt(const std::int64_t (&X)[3], const std::int64_t (&Y)[3], int x, int y) {
  // Twice the signed area, positive when the corners run clockwise with y pointing down. Products
  // of 1/256 pixel units can exceed 32 bits, hence the 64-bit type.
  const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return false;
  // Swapping the last two corners of an anticlockwise triangle makes the inside positive for every
  // edge below.
  const int order[3] = {0, area > 0 ? 1 : 2, area > 0 ? 2 : 1};  // clockwise on the screen
  for (int k = 0; k < 3; ++k) {
    const int e = order[k], n = order[(k + 1) % 3];
    const std::int64_t dx = X[n] - X[e], dy = Y[n] - Y[e];
    const std::int64_t f = dx * (256 * static_cast<std::int64_t>(y) - Y[e]) - dy * (256 * static_cast<std::int64_t>(x) - X[e]);
    // Going clockwise, a left edge runs upwards and a top edge runs to the right. With corners (0,
    // 0), (2, 0) and (0, 2) in pixels, centre (0, 0) lies on the top and left edges and is in,
    // while (1, 1) lies on the slanted edge and is out.
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    if (f < 0 || (f == 0 && !topLeft)) return false;
  }
  return true;
}

// Triangles of every slope (steep, shallow, slivers, corners off the target), large enough to be
// drawn in bands of rows on several threads, cover exactly the pixels whose centres the edge
// functions put inside, row after row.
TEST(RasterRules, EveryRowCoversThePixelsItsEdgesEnclose) {
  constexpr int kSize = 160;
  SetThreadCount(3);
  // A fixed seed gives the same triangles on every run, so a reported round can be repeated.
  std::uint32_t seed = 12345;
  const auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the fraction is exact and below 1.
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int round = 0; round < 60; ++round) {
    Canvas c(kSize, kSize, 0);
    TlVertex v[3];
    for (TlVertex& corner : v) {
      const bool far = round % 4 == 3;
      // Braced initialisers are evaluated left to right, so x takes its random number before y
      // whatever the compiler.
      corner = {next(far ? -900.0f : -20.0f, far ? 1000.0f : 180.0f), next(-20.0f, 180.0f), 0, 1, 0xFFFFFFFF, 0, 0};
    }
    // An offset of 0.01 pixel is about 2.6 snapped units, so the edge ends up level or a few units
    // off it.
    if (round % 5 == 0) v[2].y = v[1].y + next(-0.01f, 0.01f);  // a nearly level edge
    if (round % 5 == 1) v[2].x = v[0].x + next(-0.01f, 0.01f);  // a nearly upright one
    DrawCall call;
    call.primitive = kTriangleList;
    call.primitiveCount = 1;
    call.vertices = reinterpret_cast<const std::uint8_t*>(v);
    call.vertexCount = 3;
    call.layout = TlLayout();
    Draw(c.state, call);
    std::int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
      // The reference must snap corners to the same 1/256 grid as the drawing, or centres close to
      // an edge would be judged differently.
      X[k] = std::llround(static_cast<double>(v[k].x) * 256.0);
      Y[k] = std::llround(static_cast<double>(v[k].y) * 256.0);
    }
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        ASSERT_EQ(c.At(x, y) != 0, CoveredAt(X, Y, x, y)) << "round " << round << " at " << x << "," << y;
  }
  // Puts back the thread count of 0 for the tests that follow.
  SetThreadCount(0);
}

// Lines whose lengths and slopes overflow float arithmetic (differences of infinity, slopes
// that are not a number, rows far beyond int) are walked with clamped positions; the sound
// line among them is drawn whole.
TEST(RasterRules, LinesWithOverflowingArithmeticAreHarmless) {
  Canvas c(16, 16, 0);
  // The first and third lines span 6e38 in x, more than a float can hold, so their differences
  // become infinite. The second stays finite but is enormous.
  const TlVertex v[8] = {{-3e38f, -3e38f, 0, 1, 0xFFFFFFFF, 0, 0}, {3e38f, 3e38f, 0, 1, 0xFFFFFFFF, 0, 0},
                         {-1e30f, 1e29f, 0, 1, 0xFFFFFFFF, 0, 0},  {1e30f, -1e29f, 0, 1, 0xFFFFFFFF, 0, 0},
                         {3e38f, 7, 0, 1, 0xFFFFFFFF, 0, 0},       {-3e38f, 2, 0, 1, 0xFFFFFFFF, 0, 0},
                         {0, 12, 0, 1, 0xFF00FF00, 0, 0},          {16, 12, 0, 1, 0xFF00FF00, 0, 0}};
  DrawCall call;
  call.primitive = kLineList;
  call.primitiveCount = 4;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v);
  call.vertexCount = 8;
  call.layout = TlLayout();
  Draw(c.state, call);
  // The sound line is green and the others white, so a stray white pixel cannot pass for it. It
  // comes last in the list, so it also shows that drawing carried on after the wild ones.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(c.At(x, 12), 0xFF00FF00u) << x;
}

}  // namespace
}  // namespace raster_test
