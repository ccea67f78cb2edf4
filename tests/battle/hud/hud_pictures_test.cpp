// The HUD as a player sees it: the rig's "hud" play over the dressed floor, with the shipped
// pictures, image tables and looks: two seconds in at 1280 x 720 and at screen scale 1.5, and one
// second in, when the three allies have slid into their column.
#include <gtest/gtest.h>

#include <memory>

#include "battle/hud/hud_fixture.h"
#include "battle/presentation/actor/actor_fixture.h"
#include "core/draw/screen_transform.h"
#include "data/config/bt_config.h"
#include "gui/widget/widget_records.h"
#include "presentation_rig/plays.h"
#include "support/golden_picture.h"

namespace {

class HudPictures : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    hud_test::CopyShippedScene(program());
    ResetHudTables();
  }
  void TearDown() override {
    rig_.reset();
    tovrane::core::test::ResetScreenTransform();
    ResetHudTables();
    ActorTest::TearDown();
  }
  static void ResetHudTables() {
    ResetTables();
    tovrane::master_table<tovrane::imageinf_t>().reset();
    tovrane::master_table<tovrane::charcodeinf_t>().reset();
    tovrane::btconfig_unload();
  }

  // The play `seconds` in, drawn at width x height.
  void Play(std::uint32_t width, std::uint32_t height, double seconds) {
    tovrane::core::test::ResetScreenTransform();  // made for the first screen size of the program
    rig_ = std::make_unique<presentation_rig::rig_t>(presentation_rig::rig_t::form_t::full, width, height);
    ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
    ASSERT_GT(presentation_rig::start_play("hud", *rig_), seconds);
    rig_->run(seconds);
    rig_->picture();  // the frame before: every frame is drawn in the game
  }
};

TEST_F(HudPictures, TheDrawersOverTheFloor) {
  Play(1280, 720, 2.0);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(test_support::MatchesGolden(SavedFrame(), "hud_drawers.png", 8, 1.0 / 200));
}

TEST_F(HudPictures, ThreeAlliesStandInTheColumnUnderThePartyMembersPanel) {
  Play(1280, 720, 1.0);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(test_support::MatchesGolden(SavedFrame(), "hud_allies.png", 8, 1.0 / 200));
}

TEST_F(HudPictures, AtScreenScaleOneAndAHalfTheDrawersKeepTheirPlaces) {
  Play(1920, 1080, 2.0);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(test_support::MatchesGolden(SavedFrame(), "hud_drawers_scaled.png", 8, 1.0 / 200));
}

}  // namespace
