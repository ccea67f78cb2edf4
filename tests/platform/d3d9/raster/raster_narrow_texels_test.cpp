// Texels of 16 bits and L8 go through the vector loops with both instruction sets, under every
// blend the span loops take: read one for one (the message window's text target shown by its
// planes) they draw exactly what the general per-pixel path draws; stretched, shrunk, turned,
// tiled and past the edges under clamp and wrap addressing (pictures of 16 bits shown at another
// size) exactly what the loops draw from the same texels widened beforehand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/format.h"
#include "platform/d3d9/raster/span_kernels.h"
#include "platform/d3d9/raster/state.h"
#include "raster_canvas.h"

namespace {

using namespace platform::d3d9::raster;
using raster_test::Canvas;
using raster_test::DrawQuad;
using raster_test::TlVertex;

// kOneForOneShaded: texel for pixel under a colour that changes across (read as a block, not
// blended in one pass); kTiled: texel for pixel over several times the level (a frame piece
// tiled under wrap addressing).
enum class Shape { kOneForOne, kOneForOneShaded, kTiled, kStretched, kShrunk, kPastTheEdges, kTurned };

struct TexelCase {
  const char* name;
  D3DFORMAT format;
  DWORD srcBlend, destBlend;  // srcBlend kZero with destBlend kZero: no blending
  bool linear;
  std::uint32_t diffuse;
  float shortBy = 0;  // texels the picture is placed short of the texel centres (both axes)
  bool whole = false;  // the whole level, its last column and row included
  Shape shape = Shape::kOneForOne;
  DWORD address = kClamp;  // both axes
  std::uint32_t multiplyFactor = 0;  // nonzero: the multiply preset toward this factor (blends unused)
};

std::uint32_t ReadAny(DWORD format, const std::uint8_t* texel) {
  return platform::d3d9::ReadArgb(static_cast<D3DFORMAT>(format), texel);
}

constexpr int kSize = 32;  // a power of two: the vector loops wrap such levels themselves
constexpr int kCanvasWidth = 100, kCanvasHeight = 80;

void DrawShape(Canvas& c, const TexelCase& k) {
  switch (k.shape) {
    case Shape::kOneForOne:
    case Shape::kOneForOneShaded: {
      // Texel for pixel from the centre of texel (1, 2) on, the rows not a whole number of vectors.
      const float u0 = ((k.whole ? 0.5f : 1.5f) - k.shortBy) / kSize;
      const float v0 = ((k.whole ? 0.5f : 2.5f) - k.shortBy) / kSize;
      const float w = k.whole ? kSize : kSize - 3, h = k.whole ? kSize : kSize - 5;
      const float u1 = u0 + w / kSize, v1 = v0 + h / kSize, x1 = 3.0f + w, y1 = 1.0f + h;
      const std::uint32_t right = k.shape == Shape::kOneForOneShaded ? 0x8020C0FFu : k.diffuse;
      DrawFan(c, {{3.0f, 1.0f, 0.5f, 1, k.diffuse, u0, v0}, {x1, 1.0f, 0.5f, 1, right, u1, v0},
                  {x1, y1, 0.5f, 1, right, u1, v1}, {3.0f, y1, 0.5f, 1, k.diffuse, u0, v1}});
      break;
    }
    case Shape::kTiled:
      DrawQuad(c, 1.5f, 1.5f, 97.5f, 78.5f, k.diffuse, -1.75f, -0.8125f, -1.75f + 96.0f / kSize,
               -0.8125f + 77.0f / kSize);
      break;
    case Shape::kStretched: DrawQuad(c, 3.3f, 2.6f, 93.2f, 77.1f, k.diffuse, 0.02f, 0.05f, 0.97f, 0.9f); break;
    case Shape::kShrunk: DrawQuad(c, 5.5f, 4.5f, 24.5f, 19.5f, k.diffuse, 0, 0, 1, 1); break;
    case Shape::kPastTheEdges: DrawQuad(c, 2.5f, 1.5f, 97.5f, 78.5f, k.diffuse, -0.4f, -0.3f, 1.3f, 1.45f); break;
    case Shape::kTurned:
      DrawFan(c, {{50, 2, 0.5f, 1, k.diffuse, -0.2f, 0}, {97, 40, 0.5f, 1, k.diffuse, 1.1f, -0.1f},
                  {50, 78, 0.5f, 1, k.diffuse, 1.2f, 1.3f}, {3, 40, 0.5f, 1, k.diffuse, 0, 1}});
      break;
  }
}

// kGeneral: the per-pixel path; kWidenedFirst: the vector loops over the texels widened to
// ARGB32 beforehand.
enum class Path { kVector, kGeneral, kWidenedFirst };

std::vector<std::uint32_t> DrawNarrow(const TexelCase& k, Path path) {
  int bytes = k.format == D3DFMT_L8 ? 1 : (k.format == D3DFMT_A8R8G8B8 ? 4 : 2);
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(kSize) * kSize * bytes);
  for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  D3DFORMAT format = k.format;
  if (path == Path::kWidenedFirst) {
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(kSize) * kSize * 4);
    for (std::size_t i = 0; i < wide.size() / 4; ++i) {
      const std::uint32_t c = ReadAny(format, texels.data() + i * bytes);
      std::memcpy(wide.data() + i * 4, &c, 4);
    }
    texels = std::move(wide);
    bytes = 4;
    format = D3DFMT_A8R8G8B8;
  }
  TextureView view;
  view.levelCount = 1;
  view.levels[0] = {texels.data(), kSize, kSize, kSize * bytes};
  view.layout = format == D3DFMT_L8 ? TexelLayout::kLuminance8 : (bytes == 4 ? TexelLayout::kArgb32 : TexelLayout::kOther);
  view.reader = ReadAny;
  view.format = format;
  view.bytesPerTexel = bytes;
  Canvas c(kCanvasWidth, kCanvasHeight, 0xFF000000u);
  for (std::size_t i = 0; i < c.color.size(); ++i) c.color[i] = static_cast<std::uint32_t>(i * 0x9E3779B9u);
  c.state.textures[0] = &view;
  c.state.stages[0].colorArg1 = kArgTexture;
  c.state.stages[0].alphaArg1 = kArgTexture;
  c.state.stages[0].alphaOp = kModulate;
  c.state.blend = k.destBlend != kZero;
  c.state.srcBlend = k.srcBlend;
  c.state.destBlend = k.destBlend;
  if (k.linear) c.state.samplers[0].magFilter = c.state.samplers[0].minFilter = kFilterLinear;
  if (k.multiplyFactor) raster_test::UseMultiplyPreset(c.state, k.multiplyFactor);
  c.state.samplers[0].addressU = c.state.samplers[0].addressV = k.address;
  c.state.specularEnable = path == Path::kGeneral;  // adds a zero specular colour, per pixel
  DrawShape(c, k);
  return c.color;
}

class NarrowTexels : public ::testing::TestWithParam<TexelCase> {};

// The largest difference of a channel between two pictures, and where.
int WorstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::size_t& at) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
      if (d > worst) worst = d, at = i;
    }
  return worst;
}

// Against the general path: exact texel for pixel; stretched rows are walked in fixed point,
// which may weigh a texel 1/256 apart from it, for texels of every format.
TEST_P(NarrowTexels, DrawWhatTheGeneralPathDraws) {
  const auto general = DrawNarrow(GetParam(), Path::kGeneral);
  const int tolerance = GetParam().shape == Shape::kOneForOne ? 0 : 1;
  for (const int width : {128, 256}) {
    platform::test::SetSpanKernelWidth(width);
    const auto fast = DrawNarrow(GetParam(), Path::kVector);
    std::size_t at = 0;
    EXPECT_LE(WorstDifference(fast, general, at), tolerance)
        << width << " at " << at % kCanvasWidth << "," << at / kCanvasWidth << ": " << std::hex << fast[at]
        << " against " << general[at];
  }
  platform::test::SetSpanKernelWidth(0);
}

// The vector loops draw from the narrow texels exactly what they draw from the same texels
// widened beforehand (the sampler's widening, lane by lane).
TEST_P(NarrowTexels, DrawWhatWidenedTexelsDraw) {
  for (const int width : {128, 256}) {
    platform::test::SetSpanKernelWidth(width);
    const auto fast = DrawNarrow(GetParam(), Path::kVector), widened = DrawNarrow(GetParam(), Path::kWidenedFirst);
    std::size_t at = 0;
    while (at < fast.size() && fast[at] == widened[at]) ++at;
    EXPECT_EQ(at, fast.size()) << width << " at " << at % kCanvasWidth << "," << at / kCanvasWidth << ": " << std::hex
                               << fast[at] << " against " << widened[at];
  }
  platform::test::SetSpanKernelWidth(0);
}

constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kTint = 0xC0FFA040u;

INSTANTIATE_TEST_SUITE_P(
    Cases, NarrowTexels,
    ::testing::Values(TexelCase{"argb_opaque", D3DFMT_A8R8G8B8, kZero, kZero, false, kWhite},
                      TexelCase{"r5g6b5_inv_src_color", D3DFMT_R5G6B5, kZero, kInvSrcColor, false, kWhite},
                      TexelCase{"r5g6b5_one_one", D3DFMT_R5G6B5, kOne, kOne, false, kWhite},
                      TexelCase{"r5g6b5_one_one_linear_tinted", D3DFMT_R5G6B5, kOne, kOne, true, kTint},
                      TexelCase{"r5g6b5_opaque", D3DFMT_R5G6B5, kZero, kZero, false, kWhite},
                      TexelCase{"x1r5g5b5_over", D3DFMT_X1R5G5B5, kSrcAlpha, kInvSrcAlpha, false, kTint},
                      TexelCase{"a1r5g5b5_over", D3DFMT_A1R5G5B5, kSrcAlpha, kInvSrcAlpha, true, kWhite},
                      TexelCase{"a4r4g4b4_add", D3DFMT_A4R4G4B4, kSrcAlpha, kOne, false, kTint},
                      TexelCase{"a4r4g4b4_inv_src_color", D3DFMT_A4R4G4B4, kZero, kInvSrcColor, false, kWhite},
                      TexelCase{"l8_over_tinted", D3DFMT_L8, kSrcAlpha, kInvSrcAlpha, false, kTint},
                      TexelCase{"l8_one_one", D3DFMT_L8, kOne, kOne, true, kWhite},
                      // Weights that round to a whole texel on the next column and row.
                      TexelCase{"r5g6b5_inv_src_color_short_of_the_centres", D3DFMT_R5G6B5, kZero, kInvSrcColor,
                                true, kWhite, 1.0f / 1024},
                      TexelCase{"argb_over_short_of_the_centres", D3DFMT_A8R8G8B8, kSrcAlpha, kInvSrcAlpha, true,
                                kTint, 1.0f / 1024},
                      TexelCase{"r5g6b5_one_one_whole_level", D3DFMT_R5G6B5, kOne, kOne, true, kWhite, 0, true},
                      TexelCase{"argb_over_whole_level", D3DFMT_A8R8G8B8, kSrcAlpha, kInvSrcAlpha, true, kTint, 0,
                                true},
                      // The multiply preset over texels of every alpha.
                      TexelCase{"a4r4g4b4_multiply_preset", D3DFMT_A4R4G4B4, kZero, kZero, false, kTint, 0, false,
                                Shape::kOneForOne, kClamp, 0x5030C080u},
                      TexelCase{"a1r5g5b5_multiply_preset_linear", D3DFMT_A1R5G5B5, kZero, kZero, true, kWhite, 0,
                                false, Shape::kOneForOne, kClamp, 0xFFFFFFFFu},
                      // Other sizes: the fixed-point walk along rows, point-sampled steps, the
                      // lane-by-lane fetch of turned spans, the addressing modes past the edges.
                      TexelCase{"r5g6b5_over_shaded_whole_level", D3DFMT_R5G6B5, kSrcAlpha, kInvSrcAlpha, false,
                                kTint, 0, true, Shape::kOneForOneShaded},
                      TexelCase{"a4r4g4b4_one_one_shaded_linear", D3DFMT_A4R4G4B4, kOne, kOne, true, kWhite, 0, false,
                                Shape::kOneForOneShaded},
                      TexelCase{"l8_opaque_shaded_whole_level_linear", D3DFMT_L8, kZero, kZero, true, kTint, 0, true,
                                Shape::kOneForOneShaded},
                      TexelCase{"r5g6b5_over_tiled", D3DFMT_R5G6B5, kSrcAlpha, kInvSrcAlpha, false, kTint, 0, false,
                                Shape::kTiled, kWrap},
                      TexelCase{"a4r4g4b4_over_tiled_linear", D3DFMT_A4R4G4B4, kSrcAlpha, kInvSrcAlpha, true, kWhite,
                                0, false, Shape::kTiled, kWrap},
                      TexelCase{"l8_one_one_tiled", D3DFMT_L8, kOne, kOne, false, kWhite, 0, false, Shape::kTiled,
                                kWrap},
                      TexelCase{"r5g6b5_opaque_stretched", D3DFMT_R5G6B5, kZero, kZero, true, kWhite, 0, false,
                                Shape::kStretched},
                      TexelCase{"r5g6b5_one_one_stretched_point", D3DFMT_R5G6B5, kOne, kOne, false, kWhite, 0, false,
                                Shape::kStretched},
                      TexelCase{"r5g6b5_inv_src_color_shrunk", D3DFMT_R5G6B5, kZero, kInvSrcColor, true, kWhite, 0,
                                false, Shape::kShrunk},
                      TexelCase{"r5g6b5_opaque_past_the_edges_clamp", D3DFMT_R5G6B5, kZero, kZero, true, kTint, 0,
                                false, Shape::kPastTheEdges},
                      TexelCase{"r5g6b5_opaque_past_the_edges_wrap", D3DFMT_R5G6B5, kZero, kZero, true, kWhite, 0,
                                false, Shape::kPastTheEdges, kWrap},
                      TexelCase{"r5g6b5_one_one_turned_wrap", D3DFMT_R5G6B5, kOne, kOne, true, kWhite, 0, false,
                                Shape::kTurned, kWrap},
                      TexelCase{"x1r5g5b5_opaque_past_the_edges_wrap_point", D3DFMT_X1R5G5B5, kZero, kZero, false,
                                kWhite, 0, false, Shape::kPastTheEdges, kWrap},
                      TexelCase{"a4r4g4b4_add_stretched", D3DFMT_A4R4G4B4, kSrcAlpha, kOne, true, kTint, 0, false,
                                Shape::kStretched},
                      TexelCase{"l8_one_one_stretched_point", D3DFMT_L8, kOne, kOne, false, kWhite, 0, false,
                                Shape::kStretched},
                      TexelCase{"l8_inv_src_color_turned_wrap_point", D3DFMT_L8, kZero, kInvSrcColor, false, kWhite, 0,
                                false, Shape::kTurned, kWrap},
                      TexelCase{"argb_over_past_the_edges_wrap", D3DFMT_A8R8G8B8, kSrcAlpha, kInvSrcAlpha, true,
                                kTint, 0, false, Shape::kPastTheEdges, kWrap}),
    [](const auto& info) { return std::string(info.param.name); });

// Every narrow format at every size, filter and addressing mode, blended "over" under a tint.
const D3DFORMAT kNarrowFormats[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_L8};
const Shape kScaledShapes[] = {Shape::kStretched, Shape::kShrunk, Shape::kPastTheEdges, Shape::kTurned};

std::vector<TexelCase> ScaledCases() {
  std::vector<TexelCase> cases;
  for (const D3DFORMAT format : kNarrowFormats)
    for (const Shape shape : kScaledShapes)
      for (const bool linear : {false, true})
        for (const DWORD address : {kClamp, kWrap})
          cases.push_back({nullptr, format, kSrcAlpha, kInvSrcAlpha, linear, kTint, 0, false, shape, address});
  return cases;
}

std::string ScaledName(const TexelCase& k) {
  const auto format = [&] {
    switch (k.format) {
      case D3DFMT_R5G6B5: return "r5g6b5";
      case D3DFMT_X1R5G5B5: return "x1r5g5b5";
      case D3DFMT_A1R5G5B5: return "a1r5g5b5";
      case D3DFMT_A4R4G4B4: return "a4r4g4b4";
      default: return "l8";
    }
  };
  const auto shape = [&] {
    switch (k.shape) {
      case Shape::kStretched: return "stretched";
      case Shape::kShrunk: return "shrunk";
      case Shape::kPastTheEdges: return "past_the_edges";
      default: return "turned";
    }
  };
  return std::string(format()) + "_" + shape() + (k.linear ? "_linear" : "_point") +
         (k.address == kWrap ? "_wrap" : "_clamp");
}

INSTANTIATE_TEST_SUITE_P(Scaled, NarrowTexels, ::testing::ValuesIn(ScaledCases()),
                         [](const auto& info) { return ScaledName(info.param); });

}  // namespace
