// Texels of 16 bits and L8 read one for one (the message window's text target shown by its
// planes) go through the vector loops and draw exactly what the general per-pixel path draws,
// with both instruction sets, under every blend the span loops take.
#include <gtest/gtest.h>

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

struct NarrowCase {
  const char* name;
  D3DFORMAT format;
  DWORD srcBlend, destBlend;  // srcBlend kZero with destBlend kZero: no blending
  bool linear;
  std::uint32_t diffuse;
  float shortBy = 0;  // texels the picture is placed short of the texel centres (both axes)
  bool whole = false;  // the whole level, its last column and row included
  std::uint32_t multiplyFactor = 0;  // nonzero: the multiply preset toward this factor (blends unused)
};

std::uint32_t ReadAny(DWORD format, const std::uint8_t* texel) {
  return platform::d3d9::ReadArgb(static_cast<D3DFORMAT>(format), texel);
}

constexpr int kSize = 40;

std::vector<std::uint32_t> DrawNarrow(const NarrowCase& k, bool general) {
  const int bytes = k.format == D3DFMT_L8 ? 1 : (k.format == D3DFMT_A8R8G8B8 ? 4 : 2);
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(kSize) * kSize * bytes);
  for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  TextureView view;
  view.levelCount = 1;
  view.levels[0] = {texels.data(), kSize, kSize, kSize * bytes};
  view.layout = k.format == D3DFMT_L8 ? TexelLayout::kLuminance8 : (bytes == 4 ? TexelLayout::kArgb32 : TexelLayout::kOther);
  view.reader = ReadAny;
  view.format = k.format;
  view.bytesPerTexel = bytes;
  Canvas c(kSize + 8, kSize + 4, 0xFF000000u);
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
  c.state.specularEnable = general;  // adds a zero specular colour, per pixel
  // Texel for pixel from the centre of texel (1, 2) on, the rows not a whole number of vectors.
  const float u0 = ((k.whole ? 0.5f : 1.5f) - k.shortBy) / kSize, v0 = ((k.whole ? 0.5f : 2.5f) - k.shortBy) / kSize;
  const float w = k.whole ? kSize : kSize - 3, h = k.whole ? kSize : kSize - 5;
  DrawQuad(c, 3.0f, 1.0f, 3.0f + w, 1.0f + h, k.diffuse, u0, v0, u0 + w / kSize, v0 + h / kSize);
  return c.color;
}

class NarrowTexels : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowTexels, DrawWhatTheGeneralPathDraws) {
  const auto general = DrawNarrow(GetParam(), true);
  for (const int width : {128, 256}) {
    platform::test::SetSpanKernelWidth(width);
    const auto fast = DrawNarrow(GetParam(), false);
    std::size_t at = 0;
    while (at < fast.size() && fast[at] == general[at]) ++at;
    EXPECT_EQ(at, fast.size()) << width << " at " << at % (kSize + 8) << "," << at / (kSize + 8) << ": " << std::hex
                               << fast[at] << " against " << general[at];
  }
  platform::test::SetSpanKernelWidth(0);
}

constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kTint = 0xC0FFA040u;

INSTANTIATE_TEST_SUITE_P(
    Cases, NarrowTexels,
    ::testing::Values(NarrowCase{"argb_opaque", D3DFMT_A8R8G8B8, kZero, kZero, false, kWhite},
                      NarrowCase{"r5g6b5_inv_src_color", D3DFMT_R5G6B5, kZero, kInvSrcColor, false, kWhite},
                      NarrowCase{"r5g6b5_one_one", D3DFMT_R5G6B5, kOne, kOne, false, kWhite},
                      NarrowCase{"r5g6b5_one_one_linear_tinted", D3DFMT_R5G6B5, kOne, kOne, true, kTint},
                      NarrowCase{"r5g6b5_opaque", D3DFMT_R5G6B5, kZero, kZero, false, kWhite},
                      NarrowCase{"x1r5g5b5_over", D3DFMT_X1R5G5B5, kSrcAlpha, kInvSrcAlpha, false, kTint},
                      NarrowCase{"a1r5g5b5_over", D3DFMT_A1R5G5B5, kSrcAlpha, kInvSrcAlpha, true, kWhite},
                      NarrowCase{"a4r4g4b4_add", D3DFMT_A4R4G4B4, kSrcAlpha, kOne, false, kTint},
                      NarrowCase{"a4r4g4b4_inv_src_color", D3DFMT_A4R4G4B4, kZero, kInvSrcColor, false, kWhite},
                      NarrowCase{"l8_over_tinted", D3DFMT_L8, kSrcAlpha, kInvSrcAlpha, false, kTint},
                      NarrowCase{"l8_one_one", D3DFMT_L8, kOne, kOne, true, kWhite},
                      // Weights that round to a whole texel on the next column and row.
                      NarrowCase{"r5g6b5_inv_src_color_short_of_the_centres", D3DFMT_R5G6B5, kZero, kInvSrcColor,
                                 true, kWhite, 1.0f / 1024},
                      NarrowCase{"argb_over_short_of_the_centres", D3DFMT_A8R8G8B8, kSrcAlpha, kInvSrcAlpha, true,
                                 kTint, 1.0f / 1024},
                      NarrowCase{"r5g6b5_one_one_whole_level", D3DFMT_R5G6B5, kOne, kOne, true, kWhite, 0, true},
                      NarrowCase{"argb_over_whole_level", D3DFMT_A8R8G8B8, kSrcAlpha, kInvSrcAlpha, true, kTint, 0,
                                 true},
                      // The multiply preset over texels of every alpha.
                      NarrowCase{"a4r4g4b4_multiply_preset", D3DFMT_A4R4G4B4, kZero, kZero, false, kTint, 0, false,
                                 0x5030C080u},
                      NarrowCase{"a1r5g5b5_multiply_preset_linear", D3DFMT_A1R5G5B5, kZero, kZero, true, kWhite, 0,
                                 false, 0xFFFFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
