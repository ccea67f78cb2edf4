// The status panel as a player sees it, drawn by the software device through the camp core's
// draw list: the fixture character with an equipment preview and the second value highlighted.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camp/panels/balloon_fixture.h"
#include "camp/panels/status_viewer.h"
#include "camp/system/system.h"
#include "core/draw/scene_draw.h"
#include "core/draw/screen_transform.h"
#include "data/bridge/camp_io.h"
#include "data/state/tables/game_tables.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"

namespace {

// The camp's bridge, with a fixed change for every coloured preview.
class status_picture_io_t : public tovrane::camp::camp_io_t {
 public:
  // The base class fills the whole answer first, and the fixed differences are written over it
  // afterwards; the other way round they could be lost. They put a rise, a fall and an unchanged
  // value into one picture.
  tovrane::camp::equip_preview_t* equip_preview(tovrane::camp::equip_preview_t* out, std::int32_t character,
                                                const tovrane::data::item_t* item, bool equip,
                                                std::int32_t colour) override {
    tovrane::camp::camp_io_t::equip_preview(out, character, item, equip, colour);
    if (colour != 0) out->diff = {3, -2, 0, 5};
    return out;
  }
};

class StatusPictures : public camp_test::BalloonCampTest {
 protected:
  void SetUp() override {
    BalloonCampTest::SetUp();
    tovrane::data::reset_game_tables();
    WriteFramePictures();
    // A fatal failure inside a helper leaves just that helper, so SetUp has to check for it and
    // stop by itself.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(GdiplusStartupShared());
  }
  // The preview and the highlight go before their panel, and the panel before the base fixture
  // takes the camp down. The fonts are released before GDI+ is shut down, because GDI+ objects
  // must not be used or deleted after that.
  void TearDown() override {
    preview_.reset();
    highlight_.reset();
    panel_.reset();
    BalloonCampTest::TearDown();
    tovrane::data::reset_game_tables();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::core::test::ResetScreenTransform();
  }
  // Left to the tests because each needs its own screen size. The assertions inside return from
  // Open alone, so a caller checks HasFatalFailure before it draws.
  void Open(const UINT width, const UINT height) {
    tovrane::core::test::ResetScreenTransform();
    CreateScreen(width, height);
    ASSERT_EQ(tovrane::camp::start_camp_process(std::make_shared<status_picture_io_t>(),
                                                 std::make_shared<camp_test::balloon_facility_t>()),
              1);
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
    panel_ = tovrane::camp::make_status_viewer(*camp_);
    panel_->refresh();
    // Both handles are stored in members because the preview and the highlight last as long as
    // they are held; as temporaries they would be gone before the picture is drawn.
    preview_ = panel_->make_equipment_part(nullptr, true, 1);
    highlight_ = panel_->make_remarkable(1);
  }
  // The panel's part of the screen, scale times the logical rectangle (900, 190)-(1240, 510).
  test_support::Picture DrawPanel(const int scale_num, const int scale_den) {
    const test_support::Picture drawn = DrawCampScreen();
    // The scale is a fraction in whole numbers, multiplied before it is divided: 3 / 2 alone would
    // give 1. At 3 / 2 the area starts at (1350, 285) and measures 510 by 480.
    return test_support::PictureArea(drawn, 900 * scale_num / scale_den, 190 * scale_num / scale_den,
                                     340 * scale_num / scale_den, 320 * scale_num / scale_den);
  }

  std::shared_ptr<tovrane::camp::status_viewer_t> panel_;
  std::shared_ptr<tovrane::camp::status_viewer_t::equipment_t> preview_;
  std::shared_ptr<tovrane::camp::status_viewer_t::remarkable_t> highlight_;
};

TEST_F(StatusPictures, TheFixtureCharacterWithAPreviewAndTheSecondValueHighlighted) {
  Open(1280, 720);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(test_support::MatchesGolden(DrawPanel(1, 1), "camp_status_panel.png", 8, 1.0 / 200));
}

TEST_F(StatusPictures, TheSamePanelAtNineteenTwentyByTenEighty) {
  Open(1920, 1080);
  if (HasFatalFailure()) return;
  // 1920 / 1280 and 1080 / 720 are both 3 / 2. The cut-out is larger than at 1280 by 720, so it
  // has a golden picture of its own.
  EXPECT_TRUE(test_support::MatchesGolden(DrawPanel(3, 2), "camp_status_panel_scaled.png", 8, 1.0 / 200));
}

}  // namespace
