// The youkon balloon as a player sees it: one category with a rising step over fixture texts,
// drawn by the software device with the shared font and a plain frame picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "camp/describe/valet_fixture.h"
#include "camp/panels/level_balloons.h"
#include "core/draw/screen_transform.h"
#include "data/progress/youkon.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/ui/balloon.h"
#include "support/golden_picture.h"
#include "support/picture_files.h"
#include "support/surface_picture.h"

namespace level_balloon_picture_test {

// Draws the youkon and skill balloons through the software device and compares each with a stored
// picture. SetUp has to supply what the drawing depends on before a balloon is made: the level
// texts, the labels, a frame picture on disk and GDI+. The tests then create the screen, build a
// balloon for the fixture's valet and pass it to DrawBalloon, which returns only the part inside
// the balloon's box. Frame path, fonts, GDI+ and screen transform are shared by the process, so
// TearDown puts them back.
class LevelBalloonPictures : public valet_test::ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    // The second text of each entry is the one a level line shows; the first stays empty. The ids
    // run from 0x2c010101 to 0x2c010105, one for each level of category 1.
    for (std::int32_t i = 1; i <= 5; ++i) names_.push_back({0x2c010100 + i, {"", "Str +" + std::to_string(i)}});
    general_texts_.push_back({61, {"Skills"}});
    auto labels = PanelLabels();
    labels.push_back({150, "Lv"});
    labels.push_back({156, "Youkon %s"});
    WriteTexts({}, labels);
    const std::filesystem::path frame = program() / "bmp" / "level_frame.png";
    std::filesystem::create_directories(frame.parent_path());
    // A 64 by 64 frame with a border two pixels wide, columns and rows 0, 1, 62 and 63, around a
    // slightly translucent fill. The outer loop runs over y because the pixels are stored row by
    // row.
    test_support::Picture picture{64, 64, {}};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        picture.pixels.push_back(x < 2 || y < 2 || x >= 62 || y >= 62 ? 0xff604830u : 0xf0f4ecd8u);
    ASSERT_TRUE(test_support::SavePicturePng(frame.string(), picture));
    CBalloon::SetFramePicturePath(test_support::U16Path(frame));
    ASSERT_TRUE(GdiplusStartupShared());
  }
  void TearDown() override {
    // The path is set for the class and not for one balloon, so it would otherwise still name this
    // fixture's file in later tests.
    CBalloon::SetFramePicturePath(u"");
    ValetTest::TearDown();
    // Fonts are released before GDI+ shuts down, since GDI+ objects must not outlive it.
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::core::test::ResetScreenTransform();
  }
};

// The balloon drawn alone over a blue-grey screen, cut to its box.
test_support::Picture DrawBalloon(CBalloon& balloon, IDirect3DDevice9Ex* device) {
  const test_support::Picture drawn = test_support::DrawnScreen(device, [&] { CBalloon::Draw(&balloon); });
  // The box is read after the drawing, so the cut follows the box as Draw leaves it.
  const RECT box = balloon.box;
  return test_support::PictureArea(drawn, box.left, box.top, box.right - box.left, box.bottom - box.top);
}

TEST_F(LevelBalloonPictures, OneCategoryWithARisingStep) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  ASSERT_EQ(tovrane::data::set_valet_youkon(valet_test::kValet, 1, 2), 2);
  // The slot number is the category: one pending point in category 1 lifts the valet from 2 to 3,
  // and the step of 1 marks level 3 as the one just gained.
  const tovrane::camp::youkon_pending pending{0, 1, 0, 0};
  std::shared_ptr<CBalloon> balloon = tovrane::camp::valet_youkon_balloon(valet_test::kValet, 1, &pending, 1);
  ASSERT_NE(balloon, nullptr);
  EXPECT_EQ(balloon->tail_hidden, 1);
  // Both bits of the mask must be set; other flags may have any value.
  EXPECT_EQ(balloon->flags & 0x4010000u, 0x4010000u);
  const test_support::Picture part = DrawBalloon(*balloon, Device());
  ASSERT_GT(part.width, 0);
  EXPECT_TRUE(test_support::MatchesGolden(part, "camp_youkon_balloon.png", 8, 1.0 / 200));
  // Kept only as an address to search for; it must not be dereferenced once the balloon is
  // released.
  const CBalloon* const made = balloon.get();
  balloon.reset();  // closes the balloon and frees its layout
  EXPECT_EQ(std::count(CBalloon::List().begin(), CBalloon::List().end(), made), 0);
}

TEST_F(LevelBalloonPictures, SkillsWithARankGained) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  // The gain of 1 counts one more rank as reached, which is drawn in the colour for new ranks.
  std::shared_ptr<CBalloon> balloon = tovrane::camp::valet_skill_balloon(valet_test::kValet, 1);
  ASSERT_NE(balloon, nullptr);
  const test_support::Picture part = DrawBalloon(*balloon, Device());
  ASSERT_GT(part.width, 0);
  EXPECT_TRUE(test_support::MatchesGolden(part, "camp_skill_balloon.png", 8, 1.0 / 200));
}

}  // namespace level_balloon_picture_test
