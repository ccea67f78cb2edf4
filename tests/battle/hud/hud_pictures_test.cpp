// The HUD as a player sees it: the rig's "hud" play two seconds in, over the dressed floor, with
// the shipped pictures, image fonts and looks, at 1280 x 720 and at screen scale 1.5.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/draw/screen_transform.h"
#include "battle/hud/hud_fixture.h"
#include "presentation_rig/plays.h"
#include "support/golden_picture.h"

namespace {

class HudPictures : public hud_test::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    core_.reset();  // the rig brings the battle's own core
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    // The floor's dressing and the looks, as the game ships them.
    std::filesystem::copy(built / "mesh", program() / "mesh", options);
    std::filesystem::copy(built / "bmp", program() / "bmp", options);
    std::filesystem::copy_file(built / "data" / "btActor.dat", program() / "data" / "btActor.dat", options);
    ResetTables();
  }
  void TearDown() override {
    rig_.reset();
    tovrane::core::test::ResetScreenTransform();
    HudTest::TearDown();
  }

  // The play at `seconds`, drawn at width x height.
  test_support::Picture Play(std::uint32_t width, std::uint32_t height, double seconds) {
    tovrane::core::test::ResetScreenTransform();  // made for the first screen size of the program
    rig_ = std::make_unique<presentation_rig::rig_t>(presentation_rig::rig_t::form_t::full, width, height);
    EXPECT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
    EXPECT_GT(presentation_rig::start_play("hud", *rig_), seconds);
    rig_->run(seconds);
    rig_->picture();  // the frame before: every frame is drawn in the game
    const std::string frame = (program() / "frame.png").string();
    EXPECT_TRUE(rig_->save(frame));
    test_support::Picture picture;
    EXPECT_TRUE(test_support::LoadPicturePng(frame, picture));
    return picture;
  }

  std::unique_ptr<presentation_rig::rig_t> rig_;
};

TEST_F(HudPictures, TheDrawersOverTheFloor) {
  const test_support::Picture picture = Play(1280, 720, 2.0);
  EXPECT_TRUE(test_support::MatchesGolden(picture, "hud_drawers.png", 8, 1.0 / 200));
}

TEST_F(HudPictures, AtScreenScaleOneAndAHalfTheDrawersKeepTheirPlaces) {
  const test_support::Picture picture = Play(1920, 1080, 2.0);
  EXPECT_TRUE(test_support::MatchesGolden(picture, "hud_drawers_scaled.png", 8, 1.0 / 200));
}

}  // namespace
