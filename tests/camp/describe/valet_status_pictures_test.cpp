// The valet status panel as a player sees it in the balloon, drawn by the software device: the
// fixture valet while two more levels are tried, with its level block underlined.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "camp/describe/valet_fixture.h"
#include "camp/describe/valet_status.h"
#include "core/draw/scene_draw.h"
#include "core/draw/screen_transform.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"

namespace valet_status_pictures_test {

// Compares a drawn cut of the screen with a stored picture. SetUp writes the frame image and the
// texts first, so that they exist when the test creates its screen and opens the camp; the test
// then builds the preview, advances it and draws. The results of show() and of the preview call
// are held in members until TearDown lets them go.
class ValetStatusPicture : public valet_test::ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // asked for here before anything is built on it.
    if (HasFatalFailure()) return;
    std::filesystem::create_directories(program() / "bmp");
    test_support::Picture frame{64, 64, {}};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        frame.pixels.push_back(x < 2 || y < 2 || x >= 62 || y >= 62 ? 0xff604830u : 0xf0f4ecd8u);
    ASSERT_TRUE(test_support::SavePicturePng((program() / "bmp" / "balloon.png").string(), frame));
    ASSERT_TRUE(GdiplusStartupShared());
    // Marks and grades are single glyphs in the game's texts.
    std::vector<std::pair<std::int32_t, std::string>> texts = PanelLabels();
    texts.insert(texts.end(), {{150, "*"}, {259, "A"}, {260, "B"}, {261, "C"}, {262, "d"}, {263, "e"}, {264, "-"}});
    for (auto& [id, variants] : names_)
      if (variants.size() == 3) variants[2].resize(1);  // the conditions' marks
    WriteTexts({}, texts);
  }
  void TearDown() override {
    // The held panel goes before the fixture under it, and the fonts are released before GDI+ is
    // shut down, since GDI+ objects must not outlive it.
    show_.reset();
    status_ = {};
    ValetTest::TearDown();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::core::test::ResetScreenTransform();
  }

  test_support::Picture Draw() { return DrawCampScreen(); }

  std::shared_ptr<void> show_;
  tovrane::camp::valet_status_t status_;
};

TEST_F(ValetStatusPicture, AValetTryingTwoMoreLevelsWithItsLevelBlockUnderlined) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  OpenValetCamp();
  if (HasFatalFailure()) return;
  show_ = balloon_->show();
  status_ = tovrane::camp::valet_status_level_preview(*balloon_, valet_test::kValet, 2, 0, 1, {});
  Advance(30);
  const test_support::Picture drawn = Draw();
  test_support::Picture area{928, 180, {}};
  // Cuts out columns 176 to 1103 and rows 540 to 719, the bottom of the 720-row screen. The first
  // pixel taken is at 540 * 1280 + 176 = 691376.
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x)
      area.pixels.push_back(drawn.pixels[static_cast<std::size_t>(540 + y) * drawn.width + 176 + x]);
  EXPECT_TRUE(test_support::MatchesGolden(area, "camp_valet_status.png", 8, 1.0 / 200));
}

}  // namespace valet_status_pictures_test
