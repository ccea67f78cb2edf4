// The notice and query boxes in the presentation rig, answered through the input object's key
// states as a player's keys reach them (the menu registry's events, the scene's input pass, the
// query's Y and N shortcuts): their rows, sounds and callbacks, the empty notice, the offset,
// the starting cursor, a core teardown and their picture over the floor.
#include "battle/hud/boxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/hud/hud_rig_fixture.h"
#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "presentation_rig/plays.h"
#include "support/golden_picture.h"

namespace hud_box_test {

namespace ui = tovrane::Interface;

// Converts a UTF-16 literal into the program's own string type, so the tests can write line breaks
// and the plus mark inline.
tovrane::wstring_t BoxText(const char16_t* text) { return tovrane::to_basic_string_t(text); }

// The names come in the order the sounds were played, so comparing with a one-element vector
// checks both which sound played and that no other followed it.
std::vector<std::u16string> Sounds(const presentation_rig::rig_t& rig) {
  std::vector<std::u16string> names;
  for (const auto& play : rig.sounds.plays) names.push_back(play.name);
  return names;
}

using BoxTest = hud_rig_fixture::HudRigTest;

// ---- Notices ----------------------------------------------------------------------------------

TEST_F(BoxTest, ANoticeShowsOneTextRowAndOneChoosableItemWithoutThePlus) {
  // The text splits at the line break. The leading plus makes its line the choosable item and is
  // itself taken off, and each row is padded with two spaces on both sides, so "+b" becomes "  b
  // ".
  const std::weak_ptr<ui::notice_msgbox_t> box = ui::show_notice(Core(), BoxText(u"a\r\n+b"), {});
  ASSERT_FALSE(box.expired());
  // The temporary from lock() dies with this statement. The reference stays valid because the box
  // is owned elsewhere and no frame runs that could close it.
  tovrane::widget::menu::menu_t& menu = *box.lock()->menu;
  ASSERT_EQ(menu.item_count(), 2);
  const menu2::CMenu2Item& text_row = *menu.control().GetItemAt(0, 0);
  const menu2::CMenu2Item& choosable = *menu.control().GetItemAt(0, 1);
  EXPECT_EQ(text_row.text, u"  a  ");
  EXPECT_EQ(text_row.flags, 0x1001Au);
  EXPECT_EQ(choosable.text, u"  b  ");
  // Differs from the text row's 0x1001A only in the bit 0x400.
  EXPECT_EQ(choosable.flags, 0x1041Au);
  EXPECT_EQ(static_cast<tovrane::draw::node_t&>(menu).priority(), 0x7FFFFF83);
  EXPECT_EQ(menu.control().show_cursor, 0) << "no cursor";
  EXPECT_FALSE(menu.control().frame_appearance) << "no frame";
  // The same token must be gone once a notice has closed, which the key tests below check.
  EXPECT_TRUE(tovrane::widget::menu::raise_token_alive()) << "attached to the registry";
}

// A bare line feed separates rows just as "\r\n" does. The text has two line feeds but only two
// rows, since the one at the end opens no third, empty row.
TEST_F(BoxTest, ATrailingLineFeedAddsNoRow) {
  const std::weak_ptr<ui::notice_msgbox_t> box = ui::show_notice(Core(), BoxText(u"one\ntwo\n"), {});
  ASSERT_FALSE(box.expired());
  EXPECT_EQ(box.lock()->menu->item_count(), 2);
}

// The name becomes the suffix of the generated test, so it has to be unique and made of letters,
// digits and underscores only.
struct notice_close_case_t {
  const char* name;
  int key;
  std::u16string sound;
};

class NoticeClose : public BoxTest, public testing::WithParamInterface<notice_close_case_t> {};

// The box is held only by a weak pointer, so expired() reports that the notice has really been let
// go. The counter would show a callback that ran twice as well as one that never ran.
TEST_P(NoticeClose, TheKeyClosesTheNoticeWithItsSoundAndCallsBackOnce) {
  const notice_close_case_t& c = GetParam();
  int called = 0;
  const std::weak_ptr<ui::notice_msgbox_t> box = ui::show_notice(Core(), BoxText(u"a\r\n+b"), [&called] { ++called; });
  Frames(2);
  Press(c.key);
  Frames(3);
  EXPECT_TRUE(box.expired());
  EXPECT_EQ(called, 1);
  EXPECT_EQ(Sounds(*rig_), std::vector<std::u16string>{c.sound});
  EXPECT_FALSE(tovrane::widget::menu::raise_token_alive()) << "its menu has gone with it";
}

// Deciding and cancelling differ only in their sound here: both close the notice and both run its
// callback, because a notice has no answer to report.
INSTANTIATE_TEST_SUITE_P(Keys, NoticeClose,
                         testing::Values(notice_close_case_t{"enter_decides", VK_RETURN, u"se001"},
                                         notice_close_case_t{"escape_cancels", VK_ESCAPE, u"se002"}),
                         [](const testing::TestParamInfo<notice_close_case_t>& info) { return info.param.name; });

TEST_F(BoxTest, ANoticeClosesByAClickAnywhereOnIt) {
  int called = 0;
  const std::weak_ptr<ui::notice_msgbox_t> box = ui::show_notice(Core(), BoxText(u"+Take it"), [&called] { ++called; });
  Frames(2);
  // The click is in device pixels. At the rig's scale of 0.5 it lies at (640, 360) in layout
  // units.
  ClickAt(320, 180);  // the middle of the screen, over the notice
  Frames(3);
  EXPECT_TRUE(box.expired());
  EXPECT_EQ(called, 1);
  EXPECT_EQ(Sounds(*rig_), std::vector<std::u16string>{u"se001"});
}

TEST_F(BoxTest, AnEmptyNoticeIsExpiredAtOnceAndNeverCallsBack) {
  int called = 0;
  // Counted before the call, so the comparison below shows that the empty notice left nothing
  // behind in the core's list.
  const std::size_t holders = Core().holder_list().size();
  const std::weak_ptr<ui::notice_msgbox_t> box = ui::show_notice(Core(), tovrane::wstring_t(), [&called] { ++called; });
  EXPECT_TRUE(box.expired());
  EXPECT_EQ(Core().holder_list().size(), holders);
  Frames(2);
  // An open notice would close on this key with a sound and a callback, so the silence afterwards
  // shows that none is there to receive it.
  Press(VK_RETURN);
  Frames(2);
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(rig_->sounds.plays.empty());
}

// The offset counts in half screen widths from the middle: 640 + 0.5 * 640 = 960. The height is
// unaffected and stays at 360.
TEST_F(BoxTest, ANoticeWithOffsetOneHalfIsCentredAtX960) {
  const std::weak_ptr<ui::notice_msgbox_t> box = ui::show_notice(Core(), BoxText(u"Over there"), {}, 0.5f);
  Frames(1);
  tovrane::widget::menu::menu_t& menu = *box.lock()->menu;
  EXPECT_EQ(menu.position().x, 960.0f);
  EXPECT_EQ(menu.position().y, 360.0f);
  const menu2::CMenu2& control = menu.control();
  // The centre is the left edge plus half the width, compared with 960 * 0.5 = 480 device pixels.
  // The tolerance of one pixel leaves room for rounding.
  EXPECT_NEAR(control.position[0] + control.size[0] / 2.0f, 960.0f * 0.5f, 1.0f) << "in device pixels at scale 0.5";
}

TEST_F(BoxTest, TheBattleTextFormShowsTheTextOfCategoryZero) {
  const std::weak_ptr<ui::notice_msgbox_t> box = ui::show_notice(Core(), 19, {});
  ASSERT_FALSE(box.expired());
  // The placeholder %d is shown as it stands: this form fills in no arguments.
  EXPECT_EQ(box.lock()->menu->control().GetItemAt(0, 0)->text, u"  Battle log (%d)  ");
  EXPECT_TRUE(ui::show_notice(Core(), 77, {}).expired()) << "a missing text is empty: nothing opens";
}

// ---- Queries ----------------------------------------------------------------------------------

struct query_case_t {
  // The default sets the item the cursor starts on, while the answer is what the callback must
  // receive.
  const char* name;
  bool default_yes;
  int key;
  bool answer;
  std::u16string sound;
};

class QueryAnswer : public BoxTest, public testing::WithParamInterface<query_case_t> {};

// The answers are collected in a vector rather than a single flag, so a missing call, a second
// call and a wrong value all fail the same comparison.
TEST_P(QueryAnswer, TheKeyAnswersWithItsSoundOnce) {
  const query_case_t& c = GetParam();
  std::vector<bool> answers;
  const std::weak_ptr<ui::query_msgbox_t> box = ui::show_query(
      Core(), BoxText(u"Go down?"), [&answers](const bool yes) { answers.push_back(yes); }, c.default_yes);
  Frames(2);
  Press(c.key);
  Frames(4);
  EXPECT_TRUE(box.expired());
  EXPECT_EQ(answers, std::vector<bool>{c.answer});
  EXPECT_EQ(Sounds(*rig_), std::vector<std::u16string>{c.sound});
}

// Y starts from a default of no, and N and Escape from a default of yes, so their answers can't
// come from the cursor. Enter takes the item under the cursor, and its sound follows the answer:
// on the no item it plays se002, the same as a cancel.
INSTANTIATE_TEST_SUITE_P(
    Keys, QueryAnswer,
    testing::Values(query_case_t{"y_answers_yes", false, 'Y', true, u"se001"},
                    query_case_t{"n_answers_no", true, 'N', false, u"se002"},
                    query_case_t{"escape_answers_no", true, VK_ESCAPE, false, u"se002"},
                    query_case_t{"enter_on_yes", true, VK_RETURN, true, u"se001"},
                    query_case_t{"enter_on_no", false, VK_RETURN, false, u"se002"}),
    [](const testing::TestParamInfo<query_case_t>& info) { return info.param.name; });

// The question is the caption of the item group and not a row, so the count is 2: yes is row 0 and
// no is row 1.
TEST_F(BoxTest, AQueryShowsItsQuestionAndTheStandardAnswersAndStartsOnItsDefault) {
  const std::weak_ptr<ui::query_msgbox_t> box = ui::show_query(Core(), BoxText(u"Go down?"), {}, false);
  Frames(1);
  tovrane::widget::menu::menu_t& menu = *box.lock()->menu;
  ASSERT_EQ(menu.item_count(), 2);
  EXPECT_EQ(menu.control().GetItemAt(0, 0)->text, u"  Yes  ");
  EXPECT_EQ(menu.control().GetItemAt(0, 1)->text, u"  No  ");
  EXPECT_EQ(menu.control().groups[0].caption.text, u"  Go down?  ");
  EXPECT_EQ(menu.control().GetCursor().y, 1) << "default yes false: on the no item";
  EXPECT_TRUE(menu.control().frame_appearance) << "the query keeps its frame";
  // The form with a second text replaces the label of the yes item. This query opens while the
  // first is still up, and each keeps its own menu and cursor.
  const std::weak_ptr<ui::query_msgbox_t> own = ui::show_query(Core(), BoxText(u"Sure?"), BoxText(u"Sure"), {}, true);
  Frames(1);
  EXPECT_EQ(own.lock()->menu->control().GetItemAt(0, 0)->text, u"  Sure  ");
  EXPECT_EQ(own.lock()->menu->control().GetCursor().y, 0);
}

TEST_F(BoxTest, AClickOnAnAnswerAnswersWithIt) {
  // The cursor starts on yes, row 0. Clicking row 1 first shows that the clicked row decides and
  // not the cursor's starting place.
  for (const int row : {1, 0}) {
    std::vector<bool> answers;
    const std::weak_ptr<ui::query_msgbox_t> box = ui::show_query(
        Core(), BoxText(u"Go down?"), [&answers](const bool yes) { answers.push_back(yes); }, true);
    Frames(2);
    // The rectangle is read after the two frames and clicked at its centre, for example x = (left
    // + right) / 2.
    const menu2::rect_f cell = box.lock()->menu->control().GetCellRect({0, row});
    ClickAt(static_cast<int>((cell.left + cell.right) / 2.0f), static_cast<int>((cell.top + cell.bottom) / 2.0f));
    Frames(3);
    EXPECT_TRUE(box.expired()) << row;
    EXPECT_EQ(answers, std::vector<bool>{row == 0}) << row;
  }
  // Both rounds share one rig, so the sounds add up: no from row 1 comes first, then yes from row
  // 0.
  EXPECT_EQ(Sounds(*rig_), (std::vector<std::u16string>{u"se002", u"se001"}));
}

// Both queries default to no and write to the same vector, so a single true can only mean that Y
// reached one of them. The lower query is still open when the body ends, and its callback refers
// to the local vector, so this relies on a teardown ending boxes without calling back.
TEST_F(BoxTest, YActsOnceOnTheQueryInFrontWhenTwoAreOpen) {
  std::vector<bool> answers;
  const std::weak_ptr<ui::query_msgbox_t> under = ui::show_query(
      Core(), BoxText(u"First?"), [&answers](const bool yes) { answers.push_back(yes); }, false);
  const std::weak_ptr<ui::query_msgbox_t> over = ui::show_query(
      Core(), BoxText(u"Second?"), [&answers](const bool yes) { answers.push_back(yes); }, false);
  Frames(2);
  Press('Y');
  Frames(4);
  EXPECT_TRUE(over.expired());
  EXPECT_FALSE(under.expired()) << "the key acted once, on the query in front";
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(BoxTest, ACoreTeardownEndsOpenBoxesSilently) {
  int notices = 0;
  std::vector<bool> answers;
  const auto notice = ui::show_notice(Core(), BoxText(u"Wait"), [&notices] { ++notices; });
  const auto query = ui::show_query(Core(), BoxText(u"Go?"), [&answers](const bool yes) { answers.push_back(yes); }, true);
  Frames(1);
  // Empties the core's holder list directly, without a key or click. Both boxes must go, but a
  // teardown is no answer, so neither callback nor sound may follow.
  tovrane::suicider::release_all(Core().holder_list());
  EXPECT_TRUE(notice.expired());
  EXPECT_TRUE(query.expired());
  EXPECT_EQ(notices, 0);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(rig_->sounds.plays.empty());
}

// ---- The picture ------------------------------------------------------------------------------

TEST_F(BoxTest, TheNoticeAndTheQueryOverTheFloor) {
  // The fixed seed builds the same floor on each run, without which the stored picture could not
  // match.
  ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
  D3DXVECTOR3 middle;
  ASSERT_TRUE(presentation_rig::look_at_largest_room(*rig_, middle));
  // The returned weak pointer is dropped, since the core keeps the notice open. The offset of -0.5
  // centres it at x = 640 - 320 = 320, left of the query that opens later.
  ui::show_notice(Core(), BoxText(u"A chest stands here.\r\n+Open it"), {}, -0.5f);
  Frames(3);
  // Taken before the query opens, so that the notice is also seen alone. Both shots are stacked
  // into one picture for a single comparison.
  const test_support::Picture notice = Shot();
  ui::show_query(Core(), BoxText(u"Go down the stairs?"), {}, true);
  Frames(3);
  const test_support::Picture both = Shot();  // the notice behind the query in front
  EXPECT_TRUE(test_support::MatchesGolden(Stacked(notice, both), "hud_notice_query.png", 8, 1.0 / 200));
}

}  // namespace hud_box_test
