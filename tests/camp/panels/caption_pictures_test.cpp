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
    IDirect3DDevice9Ex* const device = Device();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xff305070, 1.0f, 0);
    device->BeginScene();
    tovrane::core::draw_2d_scene(camp_->draw_list());
    device->EndScene();
    IDirect3DSurface9* target = nullptr;
    EXPECT_EQ(device->GetRenderTarget(0, &target), S_OK);
    const test_support::Picture drawn = test_support::RenderTargetPicture(device, target);
    if (target) target->Release();
    constexpr int left = 800, top = 10, width = 480, height = 90;
    test_support::Picture corner{width, height, {}};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        corner.pixels.push_back(drawn.pixels[static_cast<std::size_t>(top + y) * drawn.width + left + x]);
    return corner;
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
