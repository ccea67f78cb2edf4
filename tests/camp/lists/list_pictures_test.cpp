// A packed list as a player sees it, drawn by the software device through the camp core's draw
// list at 1280 x 720: the second of three pages with its header, organize row, page caption,
// page buttons with their pictures, an equipment row with its wearer's icon and the close row.
#include <gtest/gtest.h>

#include <cmath>

#include "camp/lists/list_screen_fixture.h"
#include "gui/widget/menu/aux_button.h"

namespace {

using ListPictures = list_test::ListScreenTest;

TEST_F(ListPictures, APackedListOnTheSecondOfThreePages) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  OpenListCamp();
  if (HasFatalFailure()) return;
  std::vector<tovrane::data::item_t> records;
  for (int i = 0; i < 25; ++i) records.push_back(Item(i % 2 == 0 ? list_test::kHerb : list_test::kStone, 0, 1 + i % 4));
  records[11] = Worn(list_test::kSword, list_test::kHero);
  records[12] = Item(list_test::kArmour, 2);
  Carry(records);
  OpenBelongings<list_test::answering_plugin_t>([](auto& p) { p.header = tovrane::to_basic_string_t(u"Item"); });
  Turn(+1, false);
  ASSERT_EQ(list_test::Text(list_->widget->title_caption()), u"2/3");
  ASSERT_NE(list_->widget->left_button, nullptr);
  ASSERT_NE(list_->widget->right_button, nullptr);
  DrawScreen();  // the first frame lays the list out and moves its cursor
  const test_support::Picture drawn = DrawScreen();
  // Both page buttons show their resting pictures at the list's sides.
  for (const auto* button : {list_->widget->left_button.get(), list_->widget->right_button.get()}) {
    ASSERT_NE(button->current(), nullptr);
    EXPECT_EQ(button->state(), 0);
    EXPECT_FALSE(std::isnan(button->hit_rect().left));
  }
  EXPECT_EQ(list_->widget->left_button->current()->image_id, 1050);
  EXPECT_EQ(list_->widget->right_button->current()->image_id, 1053);
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_list_paged.png", 8, 0.002));
}

}  // namespace
