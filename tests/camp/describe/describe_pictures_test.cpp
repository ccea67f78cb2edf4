// Item descriptions as a player sees them in the balloon, drawn by the software device: a
// weapon with its value cell, price and a two-line passive summary, and a skill item stack with
// its effect marks, price and stack line.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camp/describe/describe_fixture.h"
#include "camp/describe/item_description.h"
#include "core/draw/scene_draw.h"
#include "core/draw/screen_transform.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"

namespace describe_pictures_test {

using describe_test::EffectRow;
using describe_test::ItemMaster;
using describe_test::PassiveRecord;

enum : std::int32_t { kPictureBlade = 800, kPictureScroll = 801 };

class DescribePictures : public describe_test::DescribeTest {
 protected:
  void SetUp() override {
    DescribeTest::SetUp();
    std::filesystem::create_directories(program() / "bmp");
    test_support::Picture frame{64, 64, {}};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        frame.pixels.push_back(x < 2 || y < 2 || x >= 62 || y >= 62 ? 0xff604830u : 0xf0f4ecd8u);
    ASSERT_TRUE(test_support::SavePicturePng((program() / "bmp" / "balloon.png").string(), frame));
    ASSERT_TRUE(GdiplusStartupShared());
    items_ = {{kPictureBlade, "Iron Sword"}, {kPictureScroll, "Fire Scroll"}};
    WriteTexts({}, {{213, "Attack "}, {211, "%d (%d %s%d)"}, {224, "Price"}, {222, ""}, {223, "/"},
                    {229, "Cuts through armour"}, {228, "Shines in the dark"}, {209, "Holds up to %d"},
                    {293, "HP"}, {294, "Damage"}});
    WriteMasters({ItemMaster(kPictureBlade, 7, 0, 1).Set(44, 40.0f).Set(20, 30),
                  ItemMaster(kPictureScroll, 10, 9, 1).Set(20, 8)});
    WritePassives({PassiveRecord(kPictureBlade, 21, 0), PassiveRecord(kPictureBlade, 20, 0)});
    WriteSkills({EffectRow(kPictureScroll, 2, 0x8, 0, 1.5f), EffectRow(kPictureScroll | 0x800000, 2, 0, 0, 1.0f, 10.0f)});
  }
  void TearDown() override {
    show_.reset();
    owner_.reset();
    DescribeTest::TearDown();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::core::test::ResetScreenTransform();
  }

  test_support::Picture Describe(std::int32_t id) {
    tovrane::core::test::ResetScreenTransform();
    CreateScreen(1280, 720);
    OpenCamp();
    if (HasFatalFailure()) return {};
    show_ = balloon_->show();
    tovrane::data::item_t item;
    tovrane::data::make_item_record(item, tovrane::info::unitinf_find(id), 0);
    if (!item.is_equipment()) item.set_stack(3);
    owner_ = tovrane::camp::build_item_description(*balloon_, item, 0, 0);
    Advance(30);
    const test_support::Picture drawn = DrawCampScreen();
    // The balloon's columns of the screen, from its top to the bottom edge: a summary of more
    // than one line runs on below the price row.
    return test_support::PictureArea(drawn, 192, 560, 896, 160);
  }

  std::shared_ptr<void> show_;
  std::shared_ptr<int> owner_;
};

TEST_F(DescribePictures, AWeaponWithItsValuePriceAndTwoSummaryLines) {
  const test_support::Picture area = Describe(kPictureBlade);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(test_support::MatchesGolden(area, "camp_describe_weapon.png", 8, 1.0 / 200));
}

TEST_F(DescribePictures, ASkillItemStackWithItsMarksPriceAndLimit) {
  const test_support::Picture area = Describe(kPictureScroll);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(test_support::MatchesGolden(area, "camp_describe_stack.png", 8, 1.0 / 200));
}

}  // namespace describe_pictures_test
