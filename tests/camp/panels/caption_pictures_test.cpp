// The caption strip as a player sees it, drawn by the software device through the camp core's
// draw list: the dynamic youkon panel's three rows with a money preview and a youkon change.
#include <gtest/gtest.h>

#include <memory>

#include "camp/panels/balloon_fixture.h"
#include "camp/panels/money_viewer.h"
#include "core/draw/scene_draw.h"
#include "core/draw/screen_transform.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"

namespace {

class CaptionPictures : public camp_test::BalloonCampTest {
 protected:
  void SetUp() override {
    BalloonCampTest::SetUp();
    tovrane::data::reset_game_tables();
    ASSERT_TRUE(GdiplusStartupShared());
  }
  void TearDown() override {
    BalloonCampTest::TearDown();
    tovrane::data::reset_game_tables();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::core::test::ResetScreenTransform();
  }
  // The strip's corner of the screen.
  test_support::Picture DrawCorner() {
    const test_support::Picture drawn = DrawCampScreen();
    return test_support::PictureArea(drawn, 800, 10, 480, 90);
  }
};

TEST_F(CaptionPictures, TheYoukonPanelsThreeRowsWithAPreview) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  OpenCamp();
  if (HasFatalFailure()) return;
  tovrane::data::set_ivalue(3, 1500);
  tovrane::data::set_ivalue(4, 60);
  const auto panel = tovrane::camp::make_dynamic_youkon_viewer(*camp_);
  const auto payment = panel->preview(-400);
  const auto modify = panel->make_youkon_modify(25);
  EXPECT_TRUE(test_support::MatchesGolden(DrawCorner(), "camp_captions_youkon.png", 8, 1.0 / 200));
}

}  // namespace
