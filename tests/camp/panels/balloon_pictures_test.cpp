// The description balloon as a player sees it, drawn by the software device through the camp
// core's draw list: a title line, a split text of two lines, a mark ending at column 89 and one
// underline, at 1280 x 720 and at window scale 1.5, and under a sheer of 0.5 with its backdrop.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camp/panels/balloon_fixture.h"
#include "core/draw/scene_draw.h"
#include "core/draw/screen_transform.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/widget/frame_boxes.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"

namespace {

using tovrane::camp::balloon_viewer_t;

class BalloonPictures : public camp_test::BalloonCampTest {
 protected:
  void SetUp() override {
    BalloonCampTest::SetUp();
    std::filesystem::create_directories(program() / "bmp");
    WriteBalloonFrame(program() / "bmp" / "balloon.png");
    ASSERT_TRUE(GdiplusStartupShared());
  }
  void TearDown() override {
    show_.reset();
    BalloonCampTest::TearDown();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::core::test::ResetScreenTransform();
  }

  // A light frame picture with a dark two-pixel rim.
  static void WriteBalloonFrame(const std::filesystem::path& path) {
    test_support::Picture frame{64, 64, {}};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool rim = x < 2 || y < 2 || x >= 62 || y >= 62;
        frame.pixels.push_back(rim ? 0xff604830u : 0xf0f4ecd8u);
      }
    ASSERT_TRUE(test_support::SavePicturePng(path.string(), frame));
  }

  // Opens the camp at the window size and fills the balloon.
  void Open(const UINT width, const UINT height) {
    tovrane::core::test::ResetScreenTransform();
    CreateScreen(width, height);
    OpenCamp();
    if (HasFatalFailure()) return;
    show_ = balloon_->show();
    entry_ = balloon_->new_entry();
    const auto text = [](const char16_t* s) { return tovrane::to_basic_string_t(std::u16string_view(s)); };
    std::int32_t row = balloon_->add_text_left(entry_, 0, text(u"Iron Sword"), false, 0, 2.0);
    balloon_->add_under_line(entry_, 0, 1.5f, 2.0, 30.0);
    balloon_->add_text_right(entry_, 0, text(u"E"), false, 89.0);
    row = balloon_->add_text_left(entry_, row + 1, text(u"A plain blade./Sharp enough."), true, 0, 4.0);
  }
  // Runs the balloon for half a second of active frames (the build and the underline's fade).
  void Settle() { Advance(30); }
  test_support::Picture Draw() { return DrawCampScreen(); }
  // The balloon's area of the screen, which is all the picture shows.
  static test_support::Picture Area(const test_support::Picture& drawn, const double scale) {
    return test_support::PictureArea(drawn, static_cast<int>(192 * scale), static_cast<int>(560 * scale),
                                     static_cast<int>(896 * scale), static_cast<int>(144 * scale));
  }

  std::shared_ptr<void> show_;
  balloon_viewer_t::entry_handle entry_;
};

TEST_F(BalloonPictures, ATitleASplitTextAMarkAndAnUnderline) {
  Open(1280, 720);
  if (HasFatalFailure()) return;
  Settle();
  EXPECT_TRUE(test_support::MatchesGolden(Area(Draw(), 1.0), "camp_balloon_lines.png", 8, 1.0 / 200));
}

TEST_F(BalloonPictures, AtWindowScaleOneAndAHalfTheBalloonKeepsItsPlaces) {
  Open(1920, 1080);
  if (HasFatalFailure()) return;
  Settle();
  EXPECT_EQ(balloon_->box->rect().left, static_cast<float>(4.0 / 1.5));
  EXPECT_TRUE(test_support::MatchesGolden(Area(Draw(), 1.5), "camp_balloon_lines_scaled.png", 8, 1.0 / 200));
}

TEST_F(BalloonPictures, UnderASheerOfAHalfWithTheBackdrop) {
  Open(1280, 720);
  if (HasFatalFailure()) return;
  const auto parts = balloon_->make_parts(1);
  Settle();
  EXPECT_EQ(balloon_->box->alpha(), 0.5);
  EXPECT_TRUE(balloon_->box->backdrop());
  EXPECT_TRUE(test_support::MatchesGolden(Area(Draw(), 1.0), "camp_balloon_sheer.png", 8, 1.0 / 200));
}

}  // namespace
