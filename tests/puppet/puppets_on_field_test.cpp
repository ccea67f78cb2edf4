// The shipped puppets drawn by a scene core's 3D part over the test field, which the field scene
// loads, at 320 x 180 on the software device: the lancer's attack beside the running walker as
// it turns, the lancer inverted beside the walker fading in fog, and the lancer half faded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "puppet_field_fixture.h"

namespace puppets_on_field_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

using tovrane::core::has_3d_t;

using PuppetsOnField = test::PuppetFieldTest;
using test::scene_3d_t;

constexpr float kWalkerScale = 8.0f;

TEST_F(PuppetsOnField, TheLancerAttacksBesideTheWalkerRunningAndTurning) {
  scene_3d_t scene;
  ASSERT_TRUE(LoadTestField(scene));
  const auto core = pre_shared::make<core::core_t>(static_cast<has_3d_t*>(&scene), nullptr);
  test_process_t battle("Battle");
  core->advance(&battle, false, 1.0 / 60.0);  // a new core lets its first frame pass without time
  {
    puppet_t lancer(core.get(), 'M', wstring_t(u"lancer"), 1.0f, false);
    puppet_t walker(core.get(), 'S', wstring_t(u"walker"), kWalkerScale, false);
    ASSERT_TRUE(lancer);
    ASSERT_TRUE(walker);
    lancer.get()->base_position = D3DXVECTOR3(-5.0f, 0.0f, 6.0f);
    walker.get()->base_position = D3DXVECTOR3(5.0f, 0.0f, 6.0f);
    lancer.get()->holder()->facing = std::numbers::pi_v<float> / 2.0f;  // toward the walker
    walker.set_anime(string_t("RUN"), 10, true, false);
    ASSERT_TRUE(lancer.play(string_t("ATTACK01")).first);
    Draw(*core, battle);  // a model shows from the frame after its first placing
    for (int shot = 0; shot < 3; ++shot) {
      walker.get()->holder()->facing = static_cast<float>(shot) * std::numbers::pi_v<float> / 2.0f;
      if (shot > 0) core->advance(&battle, false, 0.3);
      const std::string name = "puppets_on_field_" + std::to_string(shot) + ".png";
      EXPECT_TRUE(test_support::MatchesGolden(Draw(*core, battle), name, 8, 1.0 / 200)) << name;
    }
  }
}

TEST_F(PuppetsOnField, AnInvertedLancerAndAWalkerFadingInFog) {
  scene_3d_t scene;
  ASSERT_TRUE(LoadTestField(scene, [](SFieldSetting& settings) {
    settings.fog = 1;
    settings.fog_start = 10.0f;
    settings.fog_end = 30.0f;
    settings.camera.zoom = 16.0f;
  }));
  const auto core = pre_shared::make<core::core_t>(static_cast<has_3d_t*>(&scene), nullptr);
  test_process_t battle("Battle");
  {
    puppet_t lancer(core.get(), 'M', wstring_t(u"lancer"), 1.0f, false);
    puppet_t walker(core.get(), 'S', wstring_t(u"walker"), kWalkerScale, false);
    ASSERT_TRUE(lancer);
    ASSERT_TRUE(walker);
    lancer.get()->base_position = D3DXVECTOR3(-5.0f, 0.0f, 8.0f);
    lancer.get()->holder()->facing = std::numbers::pi_v<float>;
    const auto invert = std::make_shared<bool>(true);
    lancer.get()->add_invert(invert);
    walker.get()->holder()->set_fog_fade(true);
    walker.get()->set_pull(0.0f, 0.0f);  // drawn where it stands, so that its fog distance is its own
    walker.play(string_t("STAND"));
    Draw(*core, battle);  // places the camera and shows the model
    // The walker 25 units from the eye, on the ground a little right of the field's middle.
    const D3DXVECTOR3 eye = GetD3DApplication()->eye;
    const float ground = std::sqrt(25.0f * 25.0f - eye.y * eye.y);
    const float angle = std::atan2(6.0f - eye.z, -eye.x) - 0.15f;
    walker.get()->base_position =
        D3DXVECTOR3(eye.x + std::cos(angle) * ground, 0.0f, eye.z + std::sin(angle) * ground);
    EXPECT_TRUE(test_support::MatchesGolden(Draw(*core, battle), "puppets_fog_invert.png", 8, 1.0 / 200));
    EXPECT_TRUE(lancer.get()->is_inverted());
  }
}

// A model figure at opacity 0.5 (draw alpha 128) blends its pixels half and half with the field
// behind it, with the states the field's drawing itself sets.
TEST_F(PuppetsOnField, AHalfFadedLancerBlendsWithTheFieldBehindIt) {
  scene_3d_t scene;
  ASSERT_TRUE(LoadTestField(scene));
  const auto core = pre_shared::make<core::core_t>(static_cast<has_3d_t*>(&scene), nullptr);
  test_process_t battle("Battle");
  core->advance(&battle, false, 1.0 / 60.0);
  puppet_t lancer(core.get(), 'M', wstring_t(u"lancer"), 1.0f, false);
  ASSERT_TRUE(lancer);
  lancer.get()->base_position = D3DXVECTOR3(0.0f, 0.0f, 6.0f);
  lancer.play(string_t("STAND"));
  const std::shared_ptr<double> opacity = lancer.get()->push_factor(1.0);
  Draw(*core, battle);  // a model shows from the frame after its first placing
  const test_support::Picture opaque = Draw(*core, battle);
  *opacity = 0.5;
  const test_support::Picture half = Draw(*core, battle);
  EXPECT_EQ(lancer.get()->draw_alpha(), 128);
  *opacity = 0.0;
  const test_support::Picture field = Draw(*core, battle);
  ASSERT_EQ(opaque.pixels.size(), field.pixels.size());
  ASSERT_EQ(half.pixels.size(), field.pixels.size());
  const auto channel = [](const std::uint32_t pixel, const int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
  int figure_pixels = 0;
  for (std::size_t i = 0; i < field.pixels.size(); ++i) {
    int contrast = 0;
    for (const int shift : {0, 8, 16})
      contrast = std::max(contrast, std::abs(channel(opaque.pixels[i], shift) - channel(field.pixels[i], shift)));
    if (contrast < 48) continue;  // the figure's pixels that stand out from the field
    ++figure_pixels;
    for (const int shift : {0, 8, 16}) {
      const int blended = (channel(opaque.pixels[i], shift) * 128 + channel(field.pixels[i], shift) * 127) / 255;
      ASSERT_NEAR(channel(half.pixels[i], shift), blended, 3) << "pixel " << i % field.width << ", " << i / field.width;
    }
  }
  EXPECT_GT(figure_pixels, 50);
}

}  // namespace

}  // namespace puppets_on_field_test
