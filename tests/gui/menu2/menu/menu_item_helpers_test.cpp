// The item helpers: an item made with its colours in one call, and the item under the cursor.
#include "gui/menu2/menu/menu_item_helpers.h"

#include "gui/menu2_fixture.h"

namespace {

// Each colour channel is halved by itself and the alpha is left alone: C0, 40, 20 become 60, 20,
// 10 under the same 80.
TEST(MenuItemConstruct, GivesTheColourTwiceAndItsHalfBrightFormWithTheAlphaKept) {
  const menu2::CMenu2Item item = menu2::menu_item_construct(0x10000u, u"Caption", 0x80C04020u, any::CAny(7));
  EXPECT_EQ(item.text, u"Caption");
  EXPECT_EQ(item.flags, 0x10000u);
  EXPECT_EQ(item.color_active, 0x80C04020u);
  EXPECT_EQ(item.color_inactive, 0x80C04020u);
  EXPECT_EQ(item.color_unfocused, 0x80602010u);
  EXPECT_EQ(item.data.kind(), any::CAny::kInt);
}

using MenuCurrentItemTest = menu2_test::Menu2Test;

TEST_F(MenuCurrentItemTest, IsTheItemUnderTheCursorOrNull) {
  StartDevice();
  const float position[2] = {100.0f, 100.0f}, size[2] = {300.0f, 200.0f};
  const menu2::menu2_ptr menu = menu2::make_menu2_ptr(position, size);
  // The menu has no group yet, so there is no list to look in, and the answer must be null.
  EXPECT_EQ(menu2::menu_current_item(*menu), nullptr);
  menu->SetGroupCount(1);
  menu->GetCurrentItems().push_back(menu2::menu_item_construct(0, u"one", 0xFFFFFFFF, {}));
  menu->GetCurrentItems().push_back(menu2::menu_item_construct(0, u"two", 0xFFFFFFFF, {}));
  menu->flags |= menu2::kRemeasure;
  // The pair is group, then row, so {0, 1} is the second item of the only group. A refused move
  // stops the test here, since the item found afterwards would prove nothing.
  ASSERT_TRUE(menu->SetCursorPos({0, 1}, false));
  const menu2::CMenu2Item* const current = menu2::menu_current_item(*menu);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->text, u"two");
}

}  // namespace
