// 2D spans drawn without a depth buffer take their own loop; it must write exactly what the
// simple loop with a depth test that always passes writes, for every blend, source and
// target kind it serves.
#include <gtest/gtest.h>

#include "platform/d3d9/raster/raster_canvas.h"

namespace raster_test {
namespace {

// Each case is drawn twice through DrawCase, once on a canvas without a depth buffer and once with
// a depth test that cannot reject anything, and the two colour buffers must be equal in every
// pixel. The cases combine a blend, a source of colour, a target with or without alpha, and the
// alpha test. Since one run is the reference for the other, no stored picture is needed.
enum class FlatSource { kTexture, kGlyph, kGradient, kConstant };

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct FlatCase {
  const char* name;
  DWORD destBlend;  // kZero: no blending
  FlatSource source;
  bool targetAlpha;
  bool alphaTest;
};

// Gives alpha, red, green and blue different patterns, so that swapped channels or coordinates
// show. For a 16 by 16 picture, texel (8, 0) has alpha 296 & 255 = 40, red 127, green 0 and blue
// 72.
std::vector<std::uint32_t> FlatTexels(int w, int h) {
  std::vector<std::uint32_t> t(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t[y * w + x] = (static_cast<std::uint32_t>((x * 37 + y * 11) & 0xFF) << 24) | ((x * 255 / w) << 16) |
                     ((y * 255 / h) << 8) | ((x ^ y) * 9 & 0xFF);
  return t;
}

std::vector<std::uint32_t> DrawCase(const FlatCase& k, bool withDepth) {
  Canvas c(64, 48, 0x80402010u, withDepth);
  if (withDepth) {
    // The test always passes and writes nothing back, so depth cannot change the picture and only
    // the choice of loop differs between the two runs.
    c.state.zFunc = kAlways;
    c.state.zWrite = false;
  }
  c.state.target.hasAlpha = k.targetAlpha;
  // A background with a colour gradient, so that blending has something to read.
  const TlVertex bg[4] = {{-0.5f, -0.5f, 0, 1, 0x20FF4010, 0, 0}, {63.5f, -0.5f, 0, 1, 0xE010FF40, 0, 0},
                          {63.5f, 47.5f, 0, 1, 0x804010FF, 0, 0}, {-0.5f, 47.5f, 0, 1, 0xFF808080, 0, 0}};
  DrawCall call;
  call.primitive = kTriangleFan;
  call.primitiveCount = 2;
  call.vertices = reinterpret_cast<const std::uint8_t*>(bg);
  call.vertexCount = 4;
  call.layout = TlLayout();
  Draw(c.state, call);

  const auto texels = FlatTexels(16, 16);
  TextureView tex = MakeTexture(texels, 16, 16);
  std::vector<std::uint8_t> alpha(16 * 16);
  // 29 is odd, so the product modulo 256 gives each of the 256 texels its own alpha; texel 9, for
  // instance, gets 261 - 256 = 5.
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<std::uint8_t>(i * 29);
  TextureView glyph;
  glyph.layout = TexelLayout::kAlpha8;
  glyph.levels[0] = {alpha.data(), 16, 16, 16};
  glyph.levelCount = 1;
  c.state.blend = k.destBlend != kZero;
  c.state.srcBlend = kSrcAlpha;
  c.state.destBlend = k.destBlend;
  c.state.alphaTest = k.alphaTest;
  c.state.alphaFunc = kGreater;
  c.state.alphaRef = 0x60;
  c.state.samplers[0].minFilter = c.state.samplers[0].magFilter = kFilterLinear;
  std::uint32_t color = 0xC0FFFFFF;
  switch (k.source) {
    case FlatSource::kTexture: c.state.textures[0] = &tex; break;
    case FlatSource::kGlyph:
      c.state.textures[0] = &glyph;
      // The glyph texture holds only alpha, so the colour is taken from the stage constant
      // instead.
      c.state.stages[0].colorArg1 = kArgConstant;
      c.state.stages[0].constant = 0xFF20C0E0;
      break;
    case FlatSource::kGradient: break;
    // With no texture and the same colour at all four corners, nothing varies along a span.
    case FlatSource::kConstant: color = 0x9040A0C0; break;
  }
  // Stretched and shifted, so texels are filtered and the texture edges are addressed.
  DrawQuad(c, 3.3f, 2.6f, 60.2f, 45.1f, color, -0.1f, 0.05f, 1.2f, 0.9f);
  // The triangle goes over the quad just drawn, with a different colour at each corner so that
  // colour and alpha change along the span. The call keeps the layout set for the background; the
  // other fields are replaced.
  if (k.source == FlatSource::kGradient) {
    const TlVertex v[3] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0}, {64, 10, 0, 1, 0x4000FF00, 0, 0}, {20, 48, 0, 1, 0xA00000FF, 0, 0}};
    call.primitive = kTriangleList;
    call.primitiveCount = 1;
    call.vertices = reinterpret_cast<const std::uint8_t*>(v);
    call.vertexCount = 3;
    Draw(c.state, call);
  }
  return c.color;
}

class FlatSpans : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatSpans, MatchTheDepthTestedLoop) {
  const auto flat = DrawCase(GetParam(), false);
  // The same case with depth is the reference the flat result is held to.
  const auto tested = DrawCase(GetParam(), true);
  ASSERT_EQ(flat.size(), tested.size());
  for (std::size_t i = 0; i < flat.size(); ++i)
    ASSERT_EQ(flat[i], tested[i]) << "pixel " << i % 64 << "," << i / 64;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlatSpans,
    ::testing::Values(FlatCase{"OpaqueTexture", kZero, FlatSource::kTexture, true, false},
                      FlatCase{"OverTexture", kInvSrcAlpha, FlatSource::kTexture, true, false},
                      FlatCase{"OverTextureNoTargetAlpha", kInvSrcAlpha, FlatSource::kTexture, false, false},
                      FlatCase{"AddTexture", kOne, FlatSource::kTexture, false, false},
                      FlatCase{"OverGlyph", kInvSrcAlpha, FlatSource::kGlyph, true, false},
                      FlatCase{"OverGlyphAlphaTest", kInvSrcAlpha, FlatSource::kGlyph, false, true},
                      FlatCase{"OverGradient", kInvSrcAlpha, FlatSource::kGradient, true, false},
                      FlatCase{"AddGradientAlphaTest", kOne, FlatSource::kGradient, true, true},
                      FlatCase{"OverConstant", kInvSrcAlpha, FlatSource::kConstant, false, false},
                      FlatCase{"OpaqueConstantAlphaTest", kZero, FlatSource::kConstant, true, true}),
    [](const ::testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace raster_test
