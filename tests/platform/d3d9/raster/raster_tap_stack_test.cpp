// Stacked taps (several shifted copies of one picture blended "over" in one draw, a soft
// backdrop's blur) are drawn as one filter: the picture is within three steps per channel of the
// same taps drawn one call each, shifted by fractions of a pixel, scaled, half transparent,
// partly off the target or on a target with alpha; draws that are not stacked taps are left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/d3d9/raster/span_kernels.h"
#include "platform/d3d9/raster/tap_stack.h"
#include "raster_canvas.h"
#include "support/test_names.h"

namespace raster_test {
namespace {

// A picture with sharp edges and noise: stripes of four colours and a checked corner.
std::vector<std::uint32_t> TapPicture(int w, int h) {
  const std::uint32_t colours[4] = {0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFF0F0F0u};
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = colours[(x / 7 + y / 11) % 4];
      if (x < w / 3 && y < h / 3 && ((x ^ y) & 1)) c = 0xFF000000u | static_cast<std::uint32_t>(x * 2654435761u >> 8);
      texels[static_cast<std::size_t>(y) * w + x] = c;
    }
  return texels;
}

struct TapCase {
  const char* name;
  float scaleX;      // pixels per texel across
  float alpha;       // the backdrop's opacity
  float left, top;   // where the taps' quad starts
  bool targetAlpha;  // the target keeps its alpha
  bool scissor;      // the draw is clipped to the middle of the target
};

constexpr int kTargetW = 96, kTargetH = 72, kTextureW = 64, kTextureH = 64;

// The nine taps of a backdrop (offsets and colours as the menus draw them), as one list of
// triangles or one call each.
void DrawTaps(Canvas& c, const TapCase& k, const TextureView& texture, bool oneCall) {
  PipelineState& s = c.state;
  s.blend = true;
  s.srcBlend = kSrcAlpha;
  s.destBlend = kInvSrcAlpha;
  s.stages[0].colorOp = kModulate;
  s.stages[0].colorArg1 = kArgTexture;
  s.stages[0].colorArg2 = kArgDiffuse;
  s.stages[0].alphaOp = kModulate;
  s.stages[0].alphaArg1 = kArgTexture;
  s.stages[0].alphaArg2 = kArgDiffuse;
  s.samplers[0].addressU = s.samplers[0].addressV = kClamp;
  s.samplers[0].magFilter = s.samplers[0].minFilter = kFilterLinear;
  s.textures[0] = &texture;
  s.target.hasAlpha = k.targetAlpha;
  if (k.scissor) {
    s.scissor = true;
    s.scissorRect = {20, 14, 76, 58};
  }
  struct Tap {
    float dx, dy;
    std::uint32_t colour;
  };
  const Tap taps[9] = {{0, 0, 0xffb2b2b2u},       {-1.25f, -1.25f, 0x3fffffffu}, {1.25f, -1.25f, 0x3fffffffu},
                       {-1.25f, 1.25f, 0x3fffffffu}, {1.25f, 1.25f, 0x3fffffffu},   {0, -2.5f, 0x1fffffffu},
                       {0, 2.5f, 0x1fffffffu},        {-2.5f, 0, 0x1fffffffu},       {2.5f, 0, 0x1fffffffu}};
  const float right = k.left + kTextureW * k.scaleX, bottom = k.top + kTextureH;
  std::vector<TlVertex> list;
  for (const Tap& tap : taps) {
    const auto a = static_cast<std::uint32_t>(std::clamp(static_cast<int>((tap.colour >> 24) * k.alpha), 0, 255));
    const std::uint32_t colour = (a << 24) | (tap.colour & 0x00FFFFFFu);
    const TlVertex tl{k.left + tap.dx, k.top + tap.dy, 0, 1, colour, 0, 0};
    const TlVertex tr{right + tap.dx, k.top + tap.dy, 0, 1, colour, 1, 0};
    const TlVertex bl{k.left + tap.dx, bottom + tap.dy, 0, 1, colour, 0, 1};
    const TlVertex br{right + tap.dx, bottom + tap.dy, 0, 1, colour, 1, 1};
    list.insert(list.end(), {tl, tr, br, br, bl, tl});
  }
  DrawCall call;
  call.primitive = kTriangleList;
  call.layout = TlLayout();
  const auto draw = [&](std::size_t first, std::size_t vertices) {
    call.vertices = reinterpret_cast<const std::uint8_t*>(list.data() + first);
    call.vertexCount = static_cast<UINT>(vertices);
    call.primitiveCount = static_cast<UINT>(vertices / 3);
    Draw(s, call);
  };
  if (oneCall) {
    draw(0, list.size());
  } else {
    for (std::size_t i = 0; i < list.size(); i += 6) draw(i, 6);
  }
}

// The worst difference of a channel between the taps in one draw and one call each.
int WorstTapDifference(const TapCase& k) {
  std::vector<std::uint32_t> texels = TapPicture(kTextureW, kTextureH);
  for (std::uint32_t& t : texels) t &= 0x00FFFFFFu;  // an XRGB level: its alpha bytes are not read
  TextureView texture = MakeTexture(texels, kTextureW, kTextureH);
  texture.layout = TexelLayout::kXrgb32;
  Canvas stacked(kTargetW, kTargetH, 0x80204060u), oneByOne(kTargetW, kTargetH, 0x80204060u);
  const int taken = platform::test::TapStacksTaken();
  DrawTaps(stacked, k, texture, true);
  EXPECT_EQ(platform::test::TapStacksTaken(), taken + 1);
  DrawTaps(oneByOne, k, texture, false);
  EXPECT_EQ(platform::test::TapStacksTaken(), taken + 1);
  int worst = 0, changed = 0;
  for (std::size_t i = 0; i < stacked.color.size(); ++i) {
    changed += oneByOne.color[i] != 0x80204060u;
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = static_cast<int>((stacked.color[i] >> shift) & 0xFF) - static_cast<int>((oneByOne.color[i] >> shift) & 0xFF);
      worst = std::max(worst, std::abs(d));
    }
  }
  EXPECT_GT(changed, 1000);
  return worst;
}

class TapStacks : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapStacks, AreWithinThreeStepsOfTheTapsDrawnOneByOne) { EXPECT_LE(WorstTapDifference(GetParam()), 3); }

TEST_P(TapStacks, AreWithinThreeStepsOfTheTapsDrawnOneByOneWithTheBaselineLoops) {
  platform::test::SetSpanKernelWidth(128);
  EXPECT_LE(WorstTapDifference(GetParam()), 3);
  platform::test::SetSpanKernelWidth(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapStacks,
    ::testing::Values(TapCase{"one_to_one", 1.0f, 1.0f, 15.5f, 3.5f, false, false},
                      TapCase{"one_to_one_clipped", 1.0f, 1.0f, 15.5f, 3.5f, false, true},
                      TapCase{"squeezed_across", 1.25f, 1.0f, -0.5f, 3.5f, false, false},
                      TapCase{"half_opaque_with_alpha", 1.0f, 0.5f, 15.5f, 3.5f, true, false},
                      TapCase{"past_the_target", 1.0f, 0.8f, -20.5f, 20.5f, false, false}),
    test_support::ByName());

// A draw whose alpha comes from the texels is not a stack of taps (its blends are not linear).
TEST(TapStacksRefused, WhenTheTexelsGiveTheAlpha) {
  const std::vector<std::uint32_t> texels = TapPicture(kTextureW, kTextureH);
  const TextureView texture = MakeTexture(texels, kTextureW, kTextureH);
  Canvas c(kTargetW, kTargetH);
  const int taken = platform::test::TapStacksTaken();
  DrawTaps(c, TapCase{"argb", 1.0f, 1.0f, 15.5f, 3.5f, false, false}, texture, true);
  EXPECT_EQ(platform::test::TapStacksTaken(), taken);
}

}  // namespace
}  // namespace raster_test
