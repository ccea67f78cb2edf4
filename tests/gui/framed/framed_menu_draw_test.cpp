// Drawing the framed menus: the messages of a draw, the scroll parts' rules, the depth order,
// and golden pictures of a five-item menu with its highlight, scroll arrows and help balloon at
// item heights 30 (scale 1) and 45.
#include <cstdint>
#include <string>

#include "device/fonts/d3d_font.h"
#include "device/ui/balloon.h"
#include "gui/framed/framed_menu_fixture.h"
#include "support/picture_files.h"

namespace framed_menu_draw_test {

using namespace framed_menu;

namespace {

using framed_test::FramedMenuTest;

class FramedDrawTest : public FramedMenuTest {
 protected:
  void SetUp() override {
    FramedMenuTest::SetUp();
    CBalloon::SetFramePicturePath(test_support::U16Path(program() / "bmp" / "frame0.png"));
    CMenu::SetDefaultFramePictures(u"frame.png");
  }
  void TearDown() override {
    CBalloon::SetFramePicturePath(u"");
    FramedMenuTest::TearDown();
  }
  // Menus and balloons go into one scene, the balloons last. Direct3D wants all drawing between
  // BeginScene and EndScene.
  void DrawFrame() {
    Device()->BeginScene();
    CMenu::DrawAll();
    CBalloon::DrawAll();
    Device()->EndScene();
  }
  // Five items, three shown after scrolling by one, the lowest shown one current with a help text.
  CMenu* GoldenMenu(const std::int32_t item_height) {
    // With no waiting time, the advance of zero seconds at the end is enough to bring up the help
    // balloon.
    tovrane::Settings().BalloonTime = 0;
    CMenu* const menu = CMenu::Open(new CMenu, 180, item_height, framed_test::owner_t::Callback, &owner_, kNoKeyWait);
    const char16_t* const names[] = {u"Continue", u"New game", u"Options", u"Gallery", u"Quit"};
    for (int i = 0; i < 5; ++i) {
      CMenu::ItemDesc desc;
      desc.text = names[i];
      if (i == 3) desc.help = u"Pictures seen so far";
      menu->AddItem(desc);
    }
    menu->fixed_width = 320;
    menu->fixed_height = 3 * item_height;
    menu->Layout();
    menu->Activate();
    menu->MoveCursor(3);
    // Set after the cursor has moved, so the move cannot change it. One row is scrolled away and
    // three fit, so items 1 to 3 are shown and the current item 3, the only one with a help text,
    // is the lowest.
    menu->scroll = item_height;
    CMenu::AdvanceCurrent(0.0);
    return menu;
  }
};

TEST_F(FramedDrawTest, AFramedMenuAtScaleOne) {
  GoldenMenu(30);
  // Colour and depth are both cleared, so the picture does not depend on what an earlier frame
  // left behind.
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304050, 1.0f, 0);
  DrawFrame();
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "framed_menu_scale1.png", 8, 1.0 / 500));
}

TEST_F(FramedDrawTest, AFramedMenuAtItemHeight45) {
  GoldenMenu(45);
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304050, 1.0f, 0);
  DrawFrame();
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "framed_menu_item45.png", 8, 1.0 / 500));
}

TEST_F(FramedDrawTest, ADrawTellsTheOwnerAndShowsOnlyTheArrowsThatLeadSomewhere) {
  CMenu* const menu = GoldenMenu(30);
  owner_.told.clear();
  DrawFrame();
  EXPECT_EQ(owner_.Count(kBeforeDraw), 1);
  // Of the five items only the three in sight are asked about.
  EXPECT_EQ(owner_.Count(kDrawItem), 3);
  EXPECT_EQ(owner_.Count(kAfterDraw), 1);
  EXPECT_EQ(owner_.Count(kAllDrawn), 1);
  EXPECT_NE(menu->flags & kDrawn, 0u);
  // The draw has used up the request to place the pointer.
  EXPECT_EQ(menu->flags & kPlacePointer, 0u);
  EXPECT_GT(menu->up_arrow.right, menu->up_arrow.left);
  EXPECT_EQ(menu->up_arrow.bottom, menu->client_rect.top);
  EXPECT_GT(menu->down_arrow.right, menu->down_arrow.left);
  EXPECT_GT(menu->thumb.bottom, menu->thumb.top);
  // At the top there is nothing above to scroll to, so the up arrow's rectangle must become empty,
  // while the down arrow stays.
  menu->scroll = 0;
  menu->current = 0;
  DrawFrame();
  EXPECT_EQ(menu->up_arrow.right, menu->up_arrow.left);
  EXPECT_GT(menu->down_arrow.right, menu->down_arrow.left);
  // kInactive and kNoCursor are taken out of the mask so that the menu is still drawn as an active
  // one. An inactive menu would skip its draw, and the arrow's rectangle would then prove nothing.
  menu->flags |= kArrowsHidden & ~kInactive & ~kNoCursor;
  DrawFrame();
  EXPECT_EQ(menu->down_arrow.right, menu->down_arrow.left);
}

// Two menus on the same place, tinted apart: the current one is in front, whichever it is.
TEST_F(FramedDrawTest, TheCurrentMenuIsDrawnInFrontOfTheOthers) {
  CMenu* const first = OpenMenu(3);
  CMenu* const second = OpenMenu(3);
  // Both get the same width and so cover the same place; without that the pixel compared might
  // belong to only one of them.
  for (CMenu* const menu : {first, second}) {
    menu->fixed_width = 300;
    menu->Layout();
  }
  first->tint = 0xFFFF8080;
  second->tint = 0xFF80FF80;
  // Right of the second row's text, away from the highlight of the first row.
  const int x = first->client_rect.right - 20, y = first->client_rect.top + 45;
  const auto drawn = [&]() {
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    CMenu::AdvanceCurrent(0.0);  // a new frame: no menu is drawn yet
    DrawFrame();
    const test_support::Picture picture = Frame();
    // Pixels are stored row by row, so the index is y * width + x.
    return picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
  };
  // Gives the pixel of one menu with the other kept out by kIdle, as a reference for the draws
  // with both. The flag is taken off again so that the hidden menu can take part later.
  const auto alone = [&](CMenu* const shown, CMenu* const hidden) {
    hidden->flags |= kIdle;
    shown->Activate();
    const std::uint32_t pixel = drawn();
    hidden->flags &= ~kIdle;
    return pixel;
  };
  const std::uint32_t first_alone = alone(first, second), second_alone = alone(second, first);
  // If the two tints gave the same pixel, the comparisons below would hold whichever menu was in
  // front.
  ASSERT_NE(first_alone, second_alone);
  // Each menu is made current in turn, so the order in which they were opened cannot be what
  // decides.
  second->Activate();
  EXPECT_EQ(drawn(), second_alone);
  first->Activate();
  EXPECT_EQ(drawn(), first_alone);
}

TEST_F(FramedDrawTest, ItemsInATintLeaveTheSharedFontsColourAsItWas) {
  CMenu* const menu = GoldenMenu(30);
  ASSERT_TRUE(menu->font);
  // The colour is a value in the font itself, so a tint left in it would show in whatever else
  // draws with that font.
  const std::uint32_t before = menu->font->default_colour;
  menu->tint = 0xFF40C040;
  DrawFrame();
  EXPECT_EQ(menu->font->default_colour, before);
}

TEST_F(FramedDrawTest, AnOwnerDrawnItemIsNotDrawnAgainAndASkippedMenuDrawsNothing) {
  CMenu* const menu = OpenMenu(3);
  menu->Activate();
  // Answering kBeforeDraw with 1 stops the rest of the draw: no item is asked about and kAfterDraw
  // is not sent.
  owner_.answer = [](CMenu*, const int message, std::intptr_t) { return message == kBeforeDraw ? 1 : 0; };
  owner_.told.clear();
  DrawFrame();
  EXPECT_EQ(owner_.Count(kDrawItem), 0);
  EXPECT_EQ(owner_.Count(kAfterDraw), 0);
  menu->flags |= kIdle;
  owner_.told.clear();
  DrawFrame();
  // An idle menu is passed over before its owner is asked, so even kBeforeDraw is missing.
  EXPECT_TRUE(owner_.told.empty());
}

TEST_F(FramedDrawTest, AnInactiveMenuOnlyForgetsThePointerPlacement) {
  CMenu* const menu = OpenMenu(3, kInactive);
  owner_.told.clear();
  DrawFrame();
  // The pointer request is dropped although nothing is drawn, so it cannot take effect later when
  // the menu becomes active.
  EXPECT_EQ(menu->flags & kPlacePointer, 0u);
  EXPECT_EQ(owner_.Count(kBeforeDraw), 0);
}

}  // namespace

}  // namespace framed_menu_draw_test
