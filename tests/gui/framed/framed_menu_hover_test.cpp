// The main window's mouse moves over the framed menus: the menu under the pointer is told, takes
// the hovered line and becomes current; lower draw groups and hidden menus are passed over. The
// window's end lets every frame picture go.
#include <cstdint>

#include "gui/framed/framed_menu_fixture.h"

namespace framed_menu_hover_test {

using namespace framed_menu;

namespace {

using framed_test::FramedMenuTest;

class FramedHoverTest : public FramedMenuTest {
 protected:
  // A menu of four items placed at (x, y).
  CMenu* MenuAt(const int x, const int y, const std::uint32_t flags = kNoKeyWait) {
    CMenu* const menu = OpenMenu(4, flags);
    menu->x = x;
    menu->y = y;
    menu->Layout();
    return menu;
  }
  static std::intptr_t Packed(const int x, const int y) { return (x & 0xFFFF) | ((y & 0xFFFF) << 16); }
};

TEST_F(FramedHoverTest, TheMenuUnderThePointerTakesTheLineAndBecomesCurrent) {
  CMenu* const first = MenuAt(100, 100);
  CMenu* const second = MenuAt(600, 100);
  first->Activate();
  owner_.told.clear();
  const int x = second->client_rect.left + 10, y = second->client_rect.top + 2 * 30 + 5;
  CMenu::TrackHover(x, y);
  EXPECT_EQ(CMenu::Current(), second);
  EXPECT_EQ(second->current, 2);
  ASSERT_FALSE(owner_.told.empty());
  EXPECT_EQ(owner_.told.front().message, kPointerInside);
  EXPECT_EQ(owner_.told.front().argument, Packed(x, y));
  EXPECT_EQ(owner_.told.back().message, kFocus);
  EXPECT_EQ(owner_.told.back().argument, 2);
}

TEST_F(FramedHoverTest, AnUnselectableLineDoesNotTakeTheCursor) {
  CMenu* const menu = MenuAt(100, 100);
  menu->GetItem(1).flags |= kItemUnselectable;
  CMenu::TrackHover(menu->client_rect.left + 10, menu->client_rect.top + 30 + 5);
  EXPECT_EQ(CMenu::Current(), menu);
  EXPECT_EQ(menu->current, 0);
}

TEST_F(FramedHoverTest, HiddenMenusAndLowerDrawGroupsArePassedOver) {
  CMenu* const raised = MenuAt(100, 100);
  raised->draw_group = 2;
  raised->Activate();
  CMenu* const lower = MenuAt(600, 100);
  lower->draw_group = 1;
  CMenu* const idle = MenuAt(600, 400, kNoKeyWait | kIdle);
  CMenu::TrackHover(lower->client_rect.left + 5, lower->client_rect.top + 5);
  CMenu::TrackHover(idle->client_rect.left + 5, idle->client_rect.top + 5);
  EXPECT_EQ(CMenu::Current(), raised);
}

TEST_F(FramedHoverTest, TheWindowsEndLetsEveryFramePictureGo) {
  CMenu::SetDefaultFramePictures(u"frame.png");
  CMenu* const menu = OpenMenu(2);
  ASSERT_TRUE(menu->pictures[0]);
  CMenu::ReleaseFrameTextures();
  for (const menu2::texture_ptr& picture : menu->pictures) EXPECT_FALSE(picture);
  CMenu* const later = OpenMenu(2);
  for (const menu2::texture_ptr& picture : later->pictures) EXPECT_FALSE(picture);
}

}  // namespace

}  // namespace framed_menu_hover_test
