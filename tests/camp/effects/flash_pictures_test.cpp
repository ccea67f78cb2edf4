// The screen flash as a player sees it: the camp's screen with its status panel under a flash a quarter of a second
// old, drawn by the software device through the top-level draw list after everything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/top_level_draw.h"
#include "camp/effects/solid_flash.h"
#include "camp/panels/balloon_fixture.h"
#include "camp/panels/status_viewer.h"
#include "camp/system/system.h"
#include "core/draw/scene_draw.h"
#include "core/draw/screen_transform.h"
#include "data/state/tables/game_tables.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"

namespace flash_picture_test {

class FlashPictures : public camp_test::BalloonCampTest {
 protected:
  void SetUp() override {
    BalloonCampTest::SetUp();
    tovrane::data::reset_game_tables();
    WriteFramePictures();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(GdiplusStartupShared());
  }
  void TearDown() override {
    panel_.reset();
    camp_.reset();
    BalloonCampTest::TearDown();
    tovrane::data::reset_game_tables();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::core::test::ResetScreenTransform();
  }
  std::shared_ptr<tovrane::camp::status_viewer_t> panel_;
  // Draws the camp and then the top-level list; the whole screen, read back.
  test_support::Picture DrawScreen() {
    return test_support::DrawnScreen(Device(), [&] {
      tovrane::core::draw_2d_scene(camp_->draw_list());
      tovrane::DrawTopLevelList();
    });
  }
  static tovrane::advancer::state_t Running(double seconds) {
    tovrane::advancer::state_t state;
    state.running = true;
    state.active = true;
    state.frame_time = seconds;
    state.delta = seconds;
    return state;
  }
};

TEST_F(FlashPictures, CampScreenUnderAQuarterSecondFlash) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(320, 180);
  OpenCamp();
  if (HasFatalFailure()) return;
  panel_ = tovrane::camp::make_status_viewer(*camp_);  // a panel under the flash
  panel_->refresh();
  tovrane::camp::make_solid_flash(*camp_);
  camp_->advance_list().advance(Running(0.25));
  const test_support::Picture drawn = DrawScreen();
  ASSERT_EQ(drawn.pixels.size(), 320u * 180u);
  // White at alpha 127 over the cleared blue-grey: each channel about half way to white.
  const std::uint32_t corner = drawn.pixels[0];
  EXPECT_NEAR(static_cast<int>((corner >> 16) & 0xff), 0x30 + (0xff - 0x30) * 127 / 255, 2);
  EXPECT_NEAR(static_cast<int>(corner & 0xff), 0x70 + (0xff - 0x70) * 127 / 255, 2);
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_flash_quarter.png", 8, 1.0 / 200));
  // The frame that reaches half a second ends the flash before the next draw.
  camp_->advance_list().advance(Running(0.25));
  EXPECT_EQ(DrawScreen().pixels[0] & 0xffffff, 0x305070u);
}

}  // namespace flash_picture_test
