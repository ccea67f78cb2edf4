// Message boxes: the button sets, answers by cursor, hot key and Space, the rows of the text,
// the cancel sound, callbacks that open the next box, and the platform's box while the system
// menu is blocked.
#include "frontend/menus/message_box.h"

#include <memory>
#include <string>
#include <vector>

#include "app/shell_calls.h"
#include "frontend/menus/system_menu_fixture.h"
#include "platform/windows/message_box.h"
#include "script/state/scene_state.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;

// Opens boxes on the real menu stack and collects their answers in answers_. A test answers either
// straight through the widget's callback, with Choose and Cancel, or through simulated keys and
// frames, with Press; the second way also covers how keys are read.
class MessageBoxTest : public SystemMenuTest {
 protected:
  void TearDown() override {
    platform::test::ClearMessageBoxes();
    tovrane::SetShellCalls({});
    SystemMenuTest::TearDown();
  }

  // A box on the stack whose answers go to answers_.
  std::shared_ptr<messagebox_t> Open(const unsigned type, const char16_t* text = u"Question") {
    // The callback holds a bare pointer to the fixture, which outlives the boxes opened in a test
    // body.
    auto box = std::make_shared<messagebox_t>(false, text, nullptr, type, [this](const int r) { answers_.push_back(r); });
    open_toplevel_menu(box);
    return box;
  }
  // The widget's report, as the player's decision makes it.
  static void Choose(messagebox_t& box, const int row) {
    // Rows are counted from the top of the box, text included: with one line of text, row 0 is the
    // text and row 1 the first button.
    const menu2::GridT<int, int> position{0, row};
    box.menu->on_select(*box.menu, true, &position, false);
  }
  static void Cancel(messagebox_t& box) { box.menu->on_select(*box.menu, false, nullptr, false); }
  // A key that goes down in a frame of its own, after a frame up.
  void Press(const int vk) {
    // The frame with the key up comes first because a box answers to a key going down, not to one
    // already held.
    SetKey(vk, false);
    Frame();
    SetKey(vk, true);
    Frame();
    SetKey(vk, false);
  }
  static std::vector<int> Ids(messagebox_t& box) {
    std::vector<int> ids;
    // Rows without an integer id, such as the text rows, are listed as -1.
    for (const menu2::CMenu2Item& item : box.menu->GetCurrentItems())
      ids.push_back(item.data.is_integer() ? static_cast<int>(item.data.integer()) : -1);
    return ids;
  }

  std::vector<int> answers_;
};

// ---- The button sets -----------------------------------------------------------------------------

struct ButtonSetCase {
  const char* name;
  unsigned type;
  std::vector<std::u16string> labels;  // the buttons after the one text row
  std::vector<int> results;
  std::vector<int> cancel;  // what cancelling answers (empty: ignored)
};

class ButtonSetTest : public MessageBoxTest, public ::testing::WithParamInterface<ButtonSetCase> {};

TEST_P(ButtonSetTest, RowsResultsAndTheCancelAnswer) {
  const ButtonSetCase& c = GetParam();
  auto box = Open(c.type);
  // The expected ids start with the text row: type 1 gives -1, 1, 2.
  std::vector<int> ids{-1};
  ids.insert(ids.end(), c.results.begin(), c.results.end());
  EXPECT_EQ(Ids(*box), ids);
  for (std::size_t i = 0; i < c.labels.size(); ++i) EXPECT_EQ(box->menu->GetCurrentItems()[i + 1].text, c.labels[i]);
  for (std::size_t i = 0; i < c.results.size(); ++i) {
    // Each button gets a new box, since an answer closes the box it was given to. The first box
    // stays open for the cancel check below.
    auto chosen = Open(c.type);
    Choose(*chosen, static_cast<int>(i + 1));
  }
  EXPECT_EQ(answers_, c.results);
  answers_.clear();
  Cancel(*box);
  EXPECT_EQ(answers_, c.cancel);
}

// In "YesNoCancel" cancelling answers 7, the same as No, and not the 2 of its Cancel button.
// "AbortRetryIgnore" and the unknown set ignore cancelling, so their last list is empty.
INSTANTIATE_TEST_SUITE_P(
    MessageBox, ButtonSetTest,
    ::testing::Values(ButtonSetCase{"OkCancel", 1, {u"OK", u"Cancel"}, {1, 2}, {2}},
                      ButtonSetCase{"AbortRetryIgnore", 2, {u"Abort", u"Retry", u"Ignore"}, {3, 4, 5}, {}},
                      ButtonSetCase{"YesNoCancel", 3, {u"Yes", u"No", u"Cancel"}, {6, 7, 2}, {7}},
                      ButtonSetCase{"YesNo", 4, {u"Yes", u"No"}, {6, 7}, {7}},
                      ButtonSetCase{"RetryCancel", 5, {u"Retry", u"Cancel"}, {4, 2}, {2}},
                      ButtonSetCase{"CancelTryContinue", 6, {u"Cancel", u"Try again", u"Continue"}, {2, 10, 11}, {2}},
                      ButtonSetCase{"UnknownSetIsOk", 9, {u"OK"}, {1}, {}}),
    [](const ::testing::TestParamInfo<ButtonSetCase>& info) { return std::string(info.param.name); });

TEST_F(MessageBoxTest, ATextOnlyBoxHasNoButtonsAndAnswersOneEitherWay) {
  auto box = Open(0);
  EXPECT_TRUE(box->text_only);
  EXPECT_EQ(Ids(*box), std::vector<int>{-1});
  EXPECT_EQ(box->menu->decide_without_position, 1);
  EXPECT_EQ(box->menu->show_cursor, 0);
  EXPECT_EQ(box->menu->GetCurrentItems()[0].flags, kTextOnlyRowFlags);
  EXPECT_EQ(box->menu->GetCurrentItems()[0].color_active, kTextOnlyRowColour);
  Cancel(*box);
  auto second = Open(0);
  // Confirmed without a position, as there is no button to point at; decide_without_position lets
  // that through.
  second->menu->on_select(*second->menu, true, nullptr, false);
  EXPECT_EQ(answers_, (std::vector<int>{1, 1}));
}

TEST_F(MessageBoxTest, AConfirmationWithoutAPositionOrPastTheRowsIsIgnored) {
  auto box = Open(4);
  box->menu->on_select(*box->menu, true, nullptr, false);
  // The text is row 0, Yes row 1 and No row 2, so row 3 is just past the end.
  Choose(*box, 3);
  EXPECT_TRUE(answers_.empty());
  EXPECT_TRUE(message_box_open());
  Choose(*box, 0);
  EXPECT_EQ(answers_, std::vector<int>{0}) << "a text row carries no id";
}

TEST_F(MessageBoxTest, TheCursorStartsOnTheDefaultButtonWithinTheButtons) {
  EXPECT_EQ(Open(3)->menu->GetCursor().y, 1);
  EXPECT_EQ(Open(3 | 0x100)->menu->GetCursor().y, 2);
  EXPECT_EQ(Open(3 | 0x200)->menu->GetCursor().y, 3);
  // Row 1 plus two would be row 3, but a Yes/No box ends at row 2.
  EXPECT_EQ(Open(4 | 0x200)->menu->GetCursor().y, 2) << "past the last row: the last row";
}

// ---- Hot keys and Space ------------------------------------------------------------------------

TEST_F(MessageBoxTest, AbortRetryIgnoreAnswersItsHotKeys) {
  const int keys[] = {'A', 'R', 'I'};
  for (const int key : keys) {
    // Each box is answered by its key before the next one opens, so the answers come in the order
    // of the keys.
    Open(2);
    Press(key);
  }
  EXPECT_EQ(answers_, (std::vector<int>{3, 4, 5}));
  EXPECT_FALSE(message_box_open());
}

TEST_F(MessageBoxTest, AHotKeyWithoutItsButtonDoesNothing) {
  auto box = Open(1);
  // OK and Cancel are the only buttons here, so Y has nothing to choose.
  Press('Y');
  EXPECT_TRUE(answers_.empty());
  EXPECT_TRUE(message_box_open());
}

TEST_F(MessageBoxTest, AKeyHeldSinceBeforeTheBoxOpenedAnswersNothing) {
  // Down before the box exists, so the box never sees the key go down.
  SetKey('A', true);
  auto box = Open(2);
  Frame();
  Frame();
  EXPECT_TRUE(answers_.empty());
  // The state stays 1 while the key is still held from before and becomes 2 once a frame has seen
  // it up. Only after that does a press count.
  EXPECT_EQ(message_box_keys::state(1), 1);
  SetKey('A', false);
  Frame();
  EXPECT_EQ(message_box_keys::state(1), 2);
  SetKey('A', true);
  Frame();
  EXPECT_EQ(answers_, std::vector<int>{3});
}

TEST_F(MessageBoxTest, SpaceAnswersOnlyWhenReleasedOnTheRowItWentDownOn) {
  auto box = Open(4);
  ASSERT_EQ(box->menu->GetCursor().y, 1);
  SetKey(' ', false);
  Frame();
  SetKey(' ', true);
  Frame();
  // Going down only remembers the row; the answer waits for the release.
  EXPECT_EQ(box->pressed_row, 1);
  // The cursor leaves row 1 while Space is held, so the release on row 2 answers nothing and the
  // remembered row goes back to -1.
  box->menu->SetCursorPos({0, 2}, false);
  SetKey(' ', false);
  Frame();
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(box->pressed_row, -1);

  box->menu->SetCursorPos({0, 1}, false);
  // Down and up both happen on row 1 this time, so the answer is 6, Yes.
  SetKey(' ', true);
  Frame();
  SetKey(' ', false);
  Frame();
  EXPECT_EQ(answers_, std::vector<int>{6});
}

// ---- Rows ------------------------------------------------------------------------------------------

TEST_F(MessageBoxTest, LinesAreCutAtBreaksWithoutEmptyOnesAndAPlusBecomesAFlag) {
  // Three pieces, the middle one empty and dropped; with Yes and No that makes four rows. The plus
  // is taken out of the text and turned into kPlusRowFlag on its own row only.
  auto box = Open(4, u"+first\r\n\r\nthird");
  const auto& rows = box->menu->GetCurrentItems();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].text, u"first");
  EXPECT_EQ(rows[0].flags, kTextRowFlags | kPlusRowFlag);
  EXPECT_EQ(rows[1].text, u"third");
  EXPECT_EQ(rows[1].flags, kTextRowFlags);
  EXPECT_EQ(rows[1].color_active, kTextRowColour);
  EXPECT_EQ(rows[1].color_unfocused, 0xFF3F7A7Fu);
  EXPECT_EQ(box->menu->wrap_vertical, 1);
}

TEST_F(MessageBoxTest, ABoxWithoutTextHasOneBlankRow) {
  auto box = Open(1, nullptr);
  // A null text still gets a row, holding a single space.
  EXPECT_EQ(box->menu->GetCurrentItems()[0].text, u" ");
}

// ---- Sounds, callbacks, the platform's box ---------------------------------------------------------

TEST_F(MessageBoxTest, ASilentBoxAnsweringNoPlaysNoCancelSound) {
  auto silent = Open(4 | kMessageBoxSilent);
  // Row 2 is No. The silent box goes first, so no sound of the plain box can be mistaken for its
  // own.
  Choose(*silent, 2);
  EXPECT_TRUE(TakeSounds().empty());
  EXPECT_FALSE(Sounding());
  auto plain = Open(4);
  Choose(*plain, 2);
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"se002"});
  EXPECT_TRUE(Sounding());
  EXPECT_EQ(answers_, (std::vector<int>{7, 7}));
}

TEST_F(MessageBoxTest, ACallbackOpeningTheNextBoxKeepsOneRunOfMenus) {
  // Kept outside the callback so the test can close the second box itself.
  std::shared_ptr<messagebox_t> second;
  auto first = std::make_shared<messagebox_t>(false, u"first", nullptr, 4, [&second](int) {
    Events().push_back("answered");
    second = std::make_shared<messagebox_t>(false, u"second", nullptr, 0, nullptr);
    open_toplevel_menu(second);
  });
  open_toplevel_menu(first);
  // Gives up the test's share, so the first box lives only as long as the menus hold it.
  first.reset();
  // Drops what opening the first box recorded, leaving only what follows the key.
  Events().clear();
  Press('Y');
  // No "closed" event yet: the second box opened before the first was gone, so the run of menus
  // did not end. It ends once, when the second box closes.
  EXPECT_EQ(Events(), std::vector<std::string>{"answered"});
  ASSERT_TRUE(message_box_open());
  second->close(false);
  second.reset();
  EXPECT_EQ(Events(), (std::vector<std::string>{"answered", "closed:0:-"}));
}

TEST_F(MessageBoxTest, WhileTheSystemMenuIsBlockedThePlatformsBoxAnswersThroughItsMessage) {
  // Static, so the lambda below can reach it without a capture; cleared in case the test runs more
  // than once in a process.
  static std::vector<bool> modes;
  modes.clear();
  tovrane::ShellCallTable calls;
  calls.enable_dialog_box = [](const bool on) {
    modes.push_back(on);
    return S_OK;
  };
  tovrane::SetShellCalls(calls);
  // Set before Open, because the box decides while it is being opened whether to use the
  // platform's one.
  tovrane::script::scene_state().flags.DisableSystemMenu = 1;
  platform::test::ScriptMessageBox(6);
  auto box = Open(4, u"Quit?");
  EXPECT_TRUE(box->native);
  EXPECT_EQ(box->menu->ItemCount(), 0);
  EXPECT_EQ(box->menu->visible, 0);
  // Dialog boxes are switched on for the platform's box and off again after it.
  EXPECT_EQ(modes, (std::vector<bool>{true, false}));
  const auto shown = platform::test::MessageBoxCalls();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Quit?");
  EXPECT_EQ(shown[0].caption, u"Information");
  EXPECT_EQ(shown[0].type, 4u);
  // The platform's box has been answered, but the callback has not run; the 6 arrives with the
  // posted message, after the opening is over.
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(DeliverPosted(kNativeBoxAnsweredMessage), 1);
  EXPECT_EQ(answers_, std::vector<int>{6});
  EXPECT_FALSE(toplevel_menu_open());
}

TEST_F(MessageBoxTest, TheQuitBoxIsFoundByItsType) {
  auto plain = Open(4);
  EXPECT_TRUE(message_box_open());
  EXPECT_FALSE(quit_box_open());
  // Stacked on the plain box, which did not count as a quit box although both have the same
  // buttons.
  open_toplevel_menu(std::make_shared<end_messagebox_t>(false, u"Quit?", nullptr, 4, nullptr));
  EXPECT_TRUE(quit_box_open());
}

}  // namespace
}  // namespace toplevel_test
