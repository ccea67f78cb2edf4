// The widget menu: anchor and alignment, the height of the rows, two columns, deferred rows and
// scrolls, backtick segments, scripted and pad input.
#include <cmath>
#include <limits>

#include "core/graphic/matrices.h"
#include "device/input/input_state.h"
#include "gui/menu2/widgets/widgets.h"
#include "gui/widget/menu/widget_menu.h"
#include "gui/widget/widget_fixture.h"
#include "support/test_names.h"

namespace {

using tovrane::widget::menu::menu_t;
using widget_test::WidgetTest;

// NaN stands for "not given". As a coordinate it lets the menu choose its own anchor, and as a
// pending scroll it means that none is waiting.
constexpr float kMenuNaN = std::numeric_limits<float>::quiet_NaN();

tovrane::wstring_t W(const char16_t* text) { return tovrane::to_basic_string_t(text); }

class WidgetMenuTest : public WidgetTest {
 protected:
  // Builds a menu whose row i carries the payload i, so a test can tell from a payload which row
  // was meant. Without a position both coordinates are NaN, without an alignment both are 0, and
  // -1 rows shows all items.
  std::shared_ptr<menu_t> MakeMenu(const bool two_columns, const int items, const float* position = nullptr,
                                   const std::int32_t* align = nullptr, const float width = 200.0f,
                                   const std::int32_t rows = -1) {
    static const float kCentre[2] = {kMenuNaN, kMenuNaN};
    static const std::int32_t kCentred[2] = {0, 0};
    auto menu = std::make_shared<menu_t>(0, 20, two_columns, position ? position : kCentre, width, rows,
                                         align ? align : kCentred);
    for (int i = 0; i < items; ++i) {
      if (two_columns) {
        menu->add_item_pair(W(u"Item"), W(u"12"), any::CAny(i), 0xFFFFFFFF, 0, 0);
      } else {
        menu->add_item(W(u"Item"), any::CAny(i), 0xFFFFFFFF, 0);
      }
    }
    return menu;
  }
  // One input pass that accepts input.
  static bool InputPass(menu_t& menu) {
    tovrane::inputter::state_t state;
    state.accepts_input = true;
    menu.input(state);
    return state.accepts_input;
  }
};

struct anchor_case_t {
  const char* name;
  std::int32_t horizontal, vertical;
  float x, y;  // the control's position for a 200 x 120 menu anchored at (640, 360)
};

class WidgetMenuAnchorTest : public WidgetMenuTest, public testing::WithParamInterface<anchor_case_t> {};

// Five rows of 24 pixels make the menu 200 x 120. Alignment 0 moves it back by half its size, 640
// - 100 = 540 and 360 - 60 = 300. Alignment 1 moves it by the full size, to 440 and 240, and -1
// leaves it at the anchor. A vertical 2 gives the same 240 as a vertical 1.
TEST_P(WidgetMenuAnchorTest, TheMenuSitsAroundItsAnchorByItsAlignment) {
  const anchor_case_t& c = GetParam();
  const std::int32_t align[2] = {c.horizontal, c.vertical};
  auto menu = MakeMenu(false, 5, nullptr, align);
  menu->prepare(PlainState());
  EXPECT_EQ(menu->position().x, 640.0f);
  // The resolved anchor goes to position() and the request stays NaN. NaN never equals itself, so
  // this needs isnan.
  EXPECT_TRUE(std::isnan(menu->requested_position[0]));
  EXPECT_EQ(menu->control().position[0], c.x);
  EXPECT_EQ(menu->control().position[1], c.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidgetMenuAnchorTest,
                         testing::Values(anchor_case_t{"centred_0_0", 0, 0, 540, 300},
                                         anchor_case_t{"right_bottom_1_1", 1, 1, 440, 240},
                                         anchor_case_t{"bottom_2", -1, 2, 640, 240},
                                         anchor_case_t{"left_top_minus_1", -1, -1, 640, 360}),
                         test_support::ByName());

// A font size of 20 gives rows of 24 pixels: 5 x 24 = 120, and the caption adds one more row for
// 144. The second prepare is what brings the new height into the control.
TEST_F(WidgetMenuTest, AllRowsOfFiveItemsAre120PixelsHighAnd144WithCaptions) {
  auto menu = MakeMenu(false, 5);
  menu->prepare(PlainState());
  EXPECT_EQ(menu->pixel_font_size(), 20);
  EXPECT_EQ(menu->control().size[1], 120.0f);
  menu->add_caption(W(u"Caption"), 0xFFFFFFFF);
  menu->prepare(PlainState());
  EXPECT_EQ(menu->control().size[1], 144.0f);
}

TEST_F(WidgetMenuTest, AOneColumnCaptionGivenBeforeTheItemsIsShownAsOneGivenAfter) {
  auto menu = MakeMenu(false, 0);
  menu->add_caption(W(u"Caption"), 0xFFFFFFFF);
  for (int i = 0; i < 5; ++i) menu->add_item(W(u"Item"), any::CAny(i), 0xFFFFFFFF, 0);
  menu->prepare(PlainState());
  EXPECT_TRUE(menu->control().HasCaptions());
  EXPECT_EQ(menu->control().size[1], 144.0f);
}

// The test's own pointer keeps the control alive after the menu is gone. Callbacks that the menu
// had put into it must then do nothing.
TEST_F(WidgetMenuTest, AControlKeptPastItsMenuLeavesTheRegistryAndNeverCallsIntoTheMenu) {
  auto menu = MakeMenu(false, 5);
  menu->prepare(PlainState());
  const std::shared_ptr<menu2::CMenu2> kept = menu->control_ptr();
  menu.reset();
  EXPECT_LT(menu2::CWidgets::instance().IndexOf(kept.get()), 0);
  // Set by hand so that the inputs and the draw below meet a control marked as visible and active.
  kept->visible = 1;
  kept->active = 1;
  kept->ExecuteInput(menu2::Down, false, false);
  kept->ExecuteInput(menu2::Decide, false, false);
  Device()->BeginScene();
  kept->Draw(false);
  Device()->EndScene();
  // Down still moved the cursor from row 0 to row 1, so the control works on without its menu.
  EXPECT_EQ(kept->GetCursor().y, 1);
}

TEST_F(WidgetMenuTest, OneRowTurnsTheScrollBarsOff) {
  auto menu = MakeMenu(false, 5, nullptr, nullptr, 200.0f, 1);
  menu->prepare(PlainState());
  EXPECT_EQ(menu->control().scroll_bars_enabled, 0);
}

// Column 1 is the one the cursor may stand in. Left and right therefore have no column to go to
// and are mapped to page and end movements.
TEST_F(WidgetMenuTest, WithTwoColumnsLeftAndRightPageAndTheCursorStaysInTheRightColumn) {
  auto menu = MakeMenu(true, 12, nullptr, nullptr, 200.0f, 4);
  menu->prepare(PlainState());
  menu2::CMenu2& c = menu->control();
  EXPECT_EQ(c.GetCursor().x, 1);
  EXPECT_EQ(c.input_map(c, menu2::Right, false, false, false), menu2::PageDown);
  EXPECT_EQ(c.input_map(c, menu2::PageLeft, false, false, false), menu2::PageUp);
  EXPECT_EQ(c.input_map(c, menu2::Leftmost, false, false, false), menu2::Top);
  // The same Right with the last flag set is swallowed instead of paging.
  EXPECT_EQ(c.input_map(c, menu2::Right, false, false, true), menu2::None);
  // Column 0 is asked for and column 1 is given, while the requested row 2 is kept.
  c.SetCursorPos({0, 2}, true);
  EXPECT_EQ(c.GetCursor().x, 1);
  EXPECT_EQ(c.GetCursor().y, 2);
}

// A pending row is applied by the next prepare, and -1 counts from the end: row 9 of 10. The
// scroll of 48.4 comes out as 48, two rows of 24, and the pending value goes back to NaN once it
// is used.
TEST_F(WidgetMenuTest, APendingRowOfMinusOneSelectsTheLastRowAndAPendingScrollIsApplied) {
  auto menu = MakeMenu(false, 10, nullptr, nullptr, 200.0f, 4);
  menu->prepare(PlainState());
  menu->pending_row = -1;
  menu->prepare(PlainState());
  EXPECT_EQ(menu->control().GetCursor().y, 9);
  // Row 3 lies within the rows 2 to 5 that the scroll will show, so keeping the cursor visible
  // does not change the scroll.
  menu->pending_row = 3;
  menu->prepare(PlainState());
  menu->pending_scroll = 48.4f;  // rows 2 to 5 shown: the cursor stays visible
  menu->prepare(PlainState());
  EXPECT_EQ(menu->control().GetRequestedScroll()[1], 48.0f);
  EXPECT_TRUE(std::isnan(menu->pending_scroll));
}

// The cursor on row 11 is at 11 x 24 = 264, which is 24 below the scroll of 240 and inside the top
// quarter of 192 / 4 = 48. Half a view is 96, or four rows, so the scroll goes to 240 - 96 = 144.
TEST_F(WidgetMenuTest, ScrollModeTwoInTheTopQuarterScrollsHalfAViewInWholeRows) {
  auto menu = MakeMenu(false, 20, nullptr, nullptr, 200.0f, 8);  // rows of 24, a view of 192
  menu->prepare(PlainState());
  menu->control().SetCursorPos({0, 11}, false);  // 24 pixels below the view's top: in the top quarter
  menu->pending_scroll = 240.0f;                 // rows 10 to 17 shown
  menu->prepare(PlainState());
  // Mode 2 is judged from this starting scroll, so the test stops here if it was not reached.
  ASSERT_EQ(menu->control().GetRequestedScroll()[1], 240.0f);
  menu->scroll_mode = 2;
  menu->prepare(PlainState());
  EXPECT_EQ(menu->control().GetRequestedScroll()[1], 144.0f);
}

// The separator is put in front of each part after the first, and an empty part after the last
// backtick is left out.
TEST(BacktickSegments, LaterPartsFollowTheSeparatorAndAFinalBacktickAddsNothing) {
  using tovrane::widget::menu::backtick_segments;
  EXPECT_EQ(backtick_segments(u"a`b`c", u"  "), (std::vector<std::u16string>{u"a", u"  b", u"  c"}));
  EXPECT_EQ(backtick_segments(u"a`b`", u"  "), (std::vector<std::u16string>{u"a", u"  b"}));
  EXPECT_EQ(backtick_segments(u"plain", u"  "), (std::vector<std::u16string>{u"plain"}));
}

// Only the text with a backtick gets the flag bit 0x40000000. The payload is looked up by row, so
// row 1 gives 2.
TEST_F(WidgetMenuTest, AnItemWithABacktickIsMarkedForSegments) {
  auto menu = MakeMenu(false, 0);
  menu->add_item_ex(2, W(u"a`b"), any::CAny(1), 0xFFFFFFFF, 0);
  menu->add_item_ex(2, W(u"ab"), any::CAny(2), 0xFFFFFFFF, 0);
  EXPECT_NE(menu->control().GetItemAt(0, 0)->flags & 0x40000000u, 0u);
  EXPECT_EQ(menu->control().GetItemAt(0, 1)->flags & 0x40000000u, 0u);
  ASSERT_NE(menu->get_payload(1), nullptr);
  EXPECT_EQ(menu->get_payload(1)->integer(), 2);
}

TEST_F(WidgetMenuTest, PostDecideTakesThreeInputPassesAndDecidesRowZero) {
  auto menu = MakeMenu(false, 5);
  menu->prepare(PlainState());
  // The cursor starts away from row 0, so a decide that ignored the pending row would record 3.
  menu->control().SetCursorPos({0, 3}, false);
  std::vector<std::int64_t> decided;
  menu->on_decide = [&decided](const tovrane::inputter::state_t&, menu2::CMenu2Item*, const any::CAny* payload, bool) {
    // A missing payload is recorded as -1, which cannot be confused with row 0's payload of 0.
    decided.push_back(payload ? payload->integer() : -1);
    return true;
  };
  menu->post_decide();
  InputPass(*menu);  // row 0 becomes the pending row
  // The pending row reaches the cursor only in prepare, so this call has to stand between the
  // first and the second input pass.
  menu->prepare(PlainState());
  EXPECT_EQ(menu->control().GetCursor().y, 0);
  InputPass(*menu);  // Decide moves to the pending queue
  EXPECT_TRUE(decided.empty());
  EXPECT_FALSE(InputPass(*menu));  // executed, and the input is taken
  EXPECT_EQ(decided, (std::vector<std::int64_t>{0}));
}

// The same Decide is sent twice while the pad button is held. Without the pointer flag it is
// dropped and -1 is returned. With the flag it is queued and remembers where it came from.
TEST_F(WidgetMenuTest, InPadModeAHeldPadDecideIsDroppedAndAPointerDecideQueued) {
  auto menu = MakeMenu(false, 5);
  tovrane::DIApplication& input = Input();
  input.xinput = std::make_unique<tovrane::DIXInputRecord>();
  input.xinput->mode = 1;
  ASSERT_NE(input.GetPadMode(), 0);
  // 0x80 is the DirectInput bit for a pressed button.
  input.pad.joy.rgbButtons[3] = 0x80;
  menu2::CMenu2& c = menu->control();
  EXPECT_EQ(c.input_final(c, menu2::Decide, false, false, false), static_cast<menu2::Input_ID>(-1));
  EXPECT_TRUE(menu->pending_inputs().empty());
  c.input_final(c, menu2::Decide, false, true, false);
  ASSERT_EQ(menu->pending_inputs().size(), 1u);
  EXPECT_TRUE(menu->pending_inputs().front().by_pointer);
  // Removes the record again, so that the pad mode set up here ends with the test.
  input.xinput.reset();
}

// The queued Down is thrown away, not kept for a later pass that would accept it.
TEST_F(WidgetMenuTest, InputIsDroppedWhileTheStateAcceptsNone) {
  auto menu = MakeMenu(false, 5);
  menu2::CMenu2& c = menu->control();
  c.input_final(c, menu2::Down, false, false, false);
  tovrane::inputter::state_t state;
  state.accepts_input = false;
  menu->input(state);
  EXPECT_TRUE(menu->pending_inputs().empty());
}

}  // namespace
