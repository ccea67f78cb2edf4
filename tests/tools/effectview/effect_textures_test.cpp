// The stand-in effect textures load under every short name the element effects use.
#include <gtest/gtest.h>

#include <string>

#include "effect/effect_device_fixture.h"
#include "effect/view/effect_resources.h"
#include "support/effect_textures.h"

namespace effect_textures_test {

class EffectTexturesTest : public EffectDeviceTest {};

TEST_F(EffectTexturesTest, EveryNameLoadsAsAnEffectTexture) {
  test_support::WriteEffectTextures(program());
  for (const std::string_view name : test_support::EffectTextureNames) {
    tovrane::D3DTexture* texture = nullptr;
    EXPECT_TRUE(tovrane::LoadEffectTexture(&texture, Wide(std::string(name)).c_str())) << name;
    ASSERT_NE(texture, nullptr) << name;
    EXPECT_EQ(texture->surface_width, 32u) << name;
    texture->Release();
  }
}

TEST(EffectTextureShapes, RingsCrossesStreaksAndDiscs) {
  using test_support::EffectTextureAlpha;
  EXPECT_GT(EffectTextureAlpha("circle_11", 0.75, 0.0), 0.9);  // on the ring
  EXPECT_EQ(EffectTextureAlpha("circle_11", 0.0, 0.0), 0.0);   // its hole
  EXPECT_GT(EffectTextureAlpha("cross_00", 0.0, 0.5), 0.4);    // on an arm
  EXPECT_EQ(EffectTextureAlpha("cross_00", 0.5, 0.5), 0.0);    // between the arms
  EXPECT_GT(EffectTextureAlpha("hit2", 0.0, 0.5), 0.4);        // along the streak
  EXPECT_EQ(EffectTextureAlpha("hit2", 0.5, 0.0), 0.0);        // beside it
  EXPECT_EQ(EffectTextureAlpha("ball_03", 0.0, 0.0), 1.0);     // the disc's centre
}

}  // namespace effect_textures_test
