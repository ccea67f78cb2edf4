// The framed menu's model: metrics and layout, opening and ending, the current role, the cursor's
// moves and the four operations other screens call (font, callback, item, item rectangle).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/framed/framed_menu_fixture.h"

namespace framed_menu_test {

using namespace framed_menu;

namespace {

using framed_test::FramedMenuTest;

// Checks the framed menu's model on real menus with 30-pixel lines, mostly without drawing or
// advancing a frame. Tests that need frame pictures set them before OpenMenu, since the margins
// are read from the opened menu; those that change fixed_width or fixed_height call Layout again
// before reading rectangles or scrolling. Menus report to the one owner_, so told holds the
// messages of several menus in the order they were sent, and it is cleared after the preparation
// where a test counts them. WriteMetrics makes the metrics file of a chosen size for the margin
// cases.
void WriteMetrics(const std::filesystem::path& path, const std::size_t size, const std::int32_t corner) {
  std::vector<char> bytes(size, 0);
  // Only the first two 32-bit values are set and the rest stays zero. The size check keeps a very
  // short file from being written past its end.
  for (std::size_t i = 0; i < 2 && 4 * i + 4 <= size; ++i) {
    const auto v = static_cast<std::uint32_t>(corner);
    // Low byte first: 20 becomes the bytes 20, 0, 0, 0. The unsigned copy keeps the shifts well
    // defined for a negative corner too.
    for (int b = 0; b < 4; ++b) bytes[4 * i + static_cast<std::size_t>(b)] = static_cast<char>((v >> (8 * b)) & 0xFF);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ---- Metrics and layout ------------------------------------------------------------------------

struct metrics_case_t {
  const char* name;
  std::size_t size;
  std::int32_t expected_margin;  // 20 from the file, 8 (half the 16-pixel pictures) without it
};

class FramedMetricsTest : public FramedMenuTest, public testing::WithParamInterface<metrics_case_t> {};

TEST_P(FramedMetricsTest, OnlyASixtyFourByteFileSetsTheMargins) {
  // The file has to be in place before the pictures are set and the menu opens. At 63 or 65 bytes
  // its 20 is ignored as a whole, not read in part.
  WriteMetrics(program() / "data" / "mainFrame.dat", GetParam().size, 20);
  CMenu::SetDefaultFramePictures(u"frame.png");
  CMenu* const menu = OpenMenu(3);
  EXPECT_EQ(menu->margin_left, GetParam().expected_margin);
  EXPECT_EQ(menu->margin_right, GetParam().expected_margin);
  EXPECT_EQ(menu->margin_top, GetParam().expected_margin);
  EXPECT_EQ(menu->frame_rect.left, menu->client_rect.left - GetParam().expected_margin);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FramedMetricsTest,
                         testing::Values(metrics_case_t{"ShortBy1", 63, 8}, metrics_case_t{"Exact", 64, 20},
                                         metrics_case_t{"LongBy1", 65, 8}),
                         [](const testing::TestParamInfo<metrics_case_t>& info) { return info.param.name; });

TEST_F(FramedMenuTest, WithoutCornerPicturesTheRightMarginIsZero) {
  // Only picture 3 goes. Picture 1 still loads and the left margin stays 8, while the right and
  // bottom margins drop to 0 instead of borrowing a size from another picture.
  std::filesystem::remove(program() / "bmp" / "frame3.png");
  CMenu::SetDefaultFramePictures(u"frame.png");
  CMenu* const menu = OpenMenu(3);
  ASSERT_TRUE(menu->pictures[1]);
  EXPECT_FALSE(menu->pictures[3]);
  EXPECT_EQ(menu->margin_left, 8);
  EXPECT_EQ(menu->margin_right, 0);
  EXPECT_EQ(menu->margin_bottom, 0);
}

TEST_F(FramedMenuTest, AMenuWiderThanTheScreenStartsItsFrameAtTheLeftEdge) {
  CMenu::SetDefaultFramePictures(u"frame.png");
  CMenu* const menu = OpenMenu(3);
  menu->fixed_width = 1400;
  menu->Layout();
  // The frame is held at x = 0 and the client area keeps its full 1400 pixels, so whatever does
  // not fit runs off the right side, not the left.
  EXPECT_EQ(menu->frame_rect.left, 0);
  EXPECT_EQ(menu->client_rect.left, menu->margin_left);
  EXPECT_EQ(menu->client_rect.right - menu->client_rect.left, 1400);
}

TEST_F(FramedMenuTest, ItemsAreMeasuredAndAMultiLineItemIsTaller) {
  CMenu* const menu = OpenMenu(0);
  CMenu::ItemDesc one;
  one.text = u"One line";
  CMenu::ItemDesc three;
  three.text = u"First\nSecond\nThird";
  three.help = u"Help";
  EXPECT_EQ(menu->AddItem(one), 0);
  EXPECT_EQ(menu->AddItem(three), 1);
  EXPECT_GT(menu->GetItem(0).text_rect.right, 0);
  EXPECT_EQ(menu->GetItem(0).text_rect.bottom, 30);
  // Three lines take 3.8 line heights, about 114 pixels instead of 90, so a multi-line item is
  // more than its lines stacked.
  EXPECT_EQ(menu->GetItem(1).text_rect.bottom, static_cast<LONG>(3.8 * 30));
  // Here lines is 3, which is neither the number of items (2) nor the sum of their text lines (4).
  EXPECT_EQ(menu->lines, 3);
  EXPECT_EQ(menu->content_height, 30 + static_cast<int>(3.8 * 30));
  EXPECT_EQ(*menu->GetItem(1).help, u"Help");
  // An item whose description names no value gets -1, not 0.
  EXPECT_EQ(menu->GetItem(1).value, -1);
}

// ---- Opening, ending and the current role ------------------------------------------------------

TEST_F(FramedMenuTest, AnOwnerRefusingTheOpeningGetsNoMenu) {
  // A nonzero answer to kOpened refuses the menu. Open then destroys the menu itself, as the
  // single kDestroyed shows, so the caller gets null and has nothing to delete.
  owner_.answer = [](CMenu*, const int message, std::intptr_t) { return message == kOpened ? 1 : 0; };
  CMenu* const menu = CMenu::Open(new CMenu, 100, 30, framed_test::owner_t::Callback, &owner_, 0);
  EXPECT_EQ(menu, nullptr);
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  EXPECT_EQ(owner_.Count(kDestroyed), 1);
}

TEST_F(FramedMenuTest, ADestroyedCurrentMenuPassesTheRoleToTheNewestEligibleMenu) {
  // The oldest menu is the only one that qualifies. The four opened after it are idle, without a
  // cursor, inactive or empty, so a search from the newest has to pass over each of them.
  CMenu* const eligible = OpenMenu(2);
  OpenMenu(2, kNoKeyWait | kIdle);
  OpenMenu(2, kNoKeyWait | kNoCursor);
  OpenMenu(2, kNoKeyWait | kInactive);
  OpenMenu(0);  // no items
  CMenu* const current = OpenMenu(2);
  current->Activate();
  owner_.told.clear();
  delete current;
  EXPECT_EQ(CMenu::Current(), eligible);
  // A dying menu is not asked to give the role up: kGiveFocus is absent, and the new menu's two
  // messages follow kDestroyed.
  ASSERT_EQ(owner_.told.size(), 3u);
  EXPECT_EQ(owner_.told[0].message, kDestroyed);
  EXPECT_EQ(owner_.told[1].message, kTakeFocus);
  EXPECT_EQ(owner_.told[2].message, kFocus);
}

TEST_F(FramedMenuTest, ActivationAsksTheOldMenuAndTellsBoth) {
  CMenu* const first = OpenMenu(2);
  CMenu* const second = OpenMenu(3);
  first->Activate();
  owner_.told.clear();
  second->Activate();
  ASSERT_EQ(owner_.told.size(), 4u);
  EXPECT_EQ(owner_.told[0].message, kGiveFocus);
  // The old menu's owner learns which menu wants the role, as a pointer in the argument.
  EXPECT_EQ(owner_.told[0].argument, reinterpret_cast<std::intptr_t>(second));
  EXPECT_EQ(owner_.told[1].message, kFocus);
  // For kFocus, -1 tells the old menu that it lost the role; a menu that gains it is sent its
  // current item's index instead.
  EXPECT_EQ(owner_.told[1].argument, -1);
  EXPECT_EQ(owner_.told[2].message, kTakeFocus);
  EXPECT_EQ(owner_.told[3].message, kFocus);
  EXPECT_EQ(CMenu::Current(), second);
  EXPECT_NE(second->flags & kPlacePointer, 0u);
}

TEST_F(FramedMenuTest, AllIdleAsksEveryOpenMenu) {
  // With no menu open the answer is true, and one menu without kIdle is enough to make it false.
  EXPECT_TRUE(CMenu::AllIdle());
  CMenu* const menu = OpenMenu(1, kNoKeyWait | kIdle);
  EXPECT_TRUE(CMenu::AllIdle());
  OpenMenu(1);
  EXPECT_FALSE(CMenu::AllIdle());
  delete menu;
}

// ---- Cursor moves ------------------------------------------------------------------------------

TEST_F(FramedMenuTest, WrappingDownPastAnUnselectableLastItemReachesTheFirst) {
  CMenu* const menu = OpenMenu(3, kNoKeyWait | kWrap);
  menu->GetItem(2).flags |= kItemUnselectable;
  menu->current = 1;
  // From item 1 the step lands on item 2, which cannot be selected, so the search goes on in the
  // same direction and wraps to item 0.
  EXPECT_TRUE(menu->MoveCursor(1));
  EXPECT_EQ(menu->current, 0);
  ASSERT_FALSE(owner_.told.empty());
  EXPECT_EQ(owner_.told.back().message, kFocus);
  EXPECT_EQ(owner_.told.back().argument, 0);
}

TEST_F(FramedMenuTest, WithoutWrapTheSearchTurnsAtTheEnd) {
  CMenu* const menu = OpenMenu(4);
  menu->GetItem(3).flags |= kItemUnselectable;
  menu->current = 1;
  // From 1 a move by 2 lands on item 3, which is unselectable and last. With no wrap there is
  // nothing beyond it, so the search turns back and stops at 2.
  menu->MoveCursor(2);
  EXPECT_EQ(menu->current, 2);
}

TEST_F(FramedMenuTest, AFixedCursorDoesNotMove) {
  CMenu* const menu = OpenMenu(3, kNoKeyWait | kNoCursor);
  EXPECT_FALSE(menu->MoveCursor(1));
  EXPECT_EQ(menu->current, 0);
}

TEST_F(FramedMenuTest, AMoveBringsTheItemIntoView) {
  CMenu* const menu = OpenMenu(20);
  menu->fixed_height = 5 * 30;
  menu->Layout();
  menu->MoveCursor(7);
  EXPECT_EQ(menu->current, 7);
  // Item 7 ends at 8 * 30 = 240 and the view is 150 high, so scrolling by 90 just shows its bottom
  // edge.
  EXPECT_EQ(menu->scroll, 8 * 30 - 5 * 30);
  menu->MoveCursor(-6);
  // Going up, the item's top edge counts: item 1 starts at 30, so the scroll becomes 30.
  EXPECT_EQ(menu->scroll, 30);
}

// ---- The four operations other screens call ----------------------------------------------------

TEST_F(FramedMenuTest, SetFontMakesTheMenusOwnFont) {
  CMenu* const menu = OpenMenu(1);
  FontDescription d = CMenu::InterfaceFont();
  d.logfont.lfHeight = 40;
  menu->SetFont(d);
  ASSERT_TRUE(menu->font);
  EXPECT_EQ(menu->font_description.logfont.lfHeight, 40);
}

TEST_F(FramedMenuTest, CallCallbackAnswersZeroWithoutACallback) {
  CMenu menu;
  EXPECT_EQ(menu.CallCallback(kDecided, 0), 0);
  CMenu* const owned = OpenMenu(1);
  owner_.answer = [](CMenu*, int, std::intptr_t argument) { return static_cast<int>(argument) + 1; };
  // The owner's answer comes back unchanged: 41 + 1 = 42.
  EXPECT_EQ(owned->CallCallback(kLeft, 41), 42);
}

TEST_F(FramedMenuTest, GetItemTakesANegativeIndexAsTheCurrentItem) {
  CMenu* const menu = OpenMenu(3);
  menu->current = 2;
  EXPECT_EQ(&menu->GetItem(-1), &menu->GetItem(2));
  try {
    // Index 3 is one past the last item. It must throw, and with exactly this text.
    menu->GetItem(3);
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector subscript");
  }
}

TEST_F(FramedMenuTest, GetItemRectCutsAnItemToTheClientArea) {
  CMenu* const menu = OpenMenu(10);
  menu->fixed_height = 3 * 30;
  menu->Layout();
  menu->scroll = 4 * 30;
  const RECT& client = menu->client_rect;
  RECT r{};
  // Item 1 covers 30 to 60 of the content, which the scroll of 120 puts above the view. Both edges
  // are cut to the client's top, giving an empty rectangle, yet the call still returns 1.
  ASSERT_EQ(menu->GetItemRect(&r, 1), 1);
  EXPECT_EQ(r.top, client.top);
  EXPECT_EQ(r.bottom, client.top);
  ASSERT_EQ(menu->GetItemRect(&r, 5), 1);
  // Item 5 starts at 150, and 150 - 120 = 30 below the client's top.
  EXPECT_EQ(r.top, client.top + 30);
  EXPECT_EQ(r.bottom, client.top + 60);
  EXPECT_EQ(r.left, client.left);
  EXPECT_EQ(r.right, client.right);
  menu->current = 7;
  ASSERT_EQ(menu->GetItemRect(&r, -1), 1);
  // Index -1 means current item 7, at 210 - 120 = 90, exactly the view's height. It is just below
  // the view, so the result is empty at the bottom edge.
  EXPECT_EQ(r.top, client.top + 90);
  EXPECT_EQ(r.bottom, client.bottom);
  // Only an index with no item returns 0; an item out of view does not.
  EXPECT_EQ(menu->GetItemRect(&r, 10), 0);
}

}  // namespace

}  // namespace framed_menu_test
