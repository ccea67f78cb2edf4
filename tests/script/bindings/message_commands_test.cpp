// The message window's commands through their bindings: `_text` queues in the current window
// (numbers as their text, nil as an empty line) and answers true; the draw time and point; the
// speaker name with its global word, the message lengths, and the message box with its snapshot
// request and backlog entry.
#include "script/bindings/message_commands.h"

#include <gtest/gtest.h>

#include "app/shell_state.h"
#include "gui/framed/framed_menu.h"
#include "script/message/message_log.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/scene/text/message_text_commands.h"
#include "script/scene/scene_hooks.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/variables/script_variables.h"
#include "script/script_test_fixture.h"

namespace message_commands_test {

using namespace tovrane::script;

namespace {

// Drives the message window's commands from Lua and reads the effect in the shared window, typing,
// timing and log state. Tests that substitute words set their script variables before running the
// command, and the MsgUpper flag decides which of the windows receives a text. All this state
// outlives a single test, so it is reset both before and after. Message boxes left open are
// deleted first in the clean-up.
class MessageCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetMessageWindows();
    tovrane::script::test::ResetMessageSystem();
    message_timing() = {};
  }
  void TearDown() override {
    // The pointers are copied into a vector first, so the loop does not walk the open list itself
    // while its menus are being destroyed.
    for (CMenu* const menu : std::vector<CMenu*>(CMenu::OpenMenus().begin(), CMenu::OpenMenus().end())) delete menu;
    tovrane::script::test::ResetMessageSystem();
    scene_hooks() = {};
    clear_script_vars();
    tovrane::script::test::ResetMessageWindows();
    tovrane::script::test::ResetSceneState();
    message_timing() = {};
    ScriptTest::TearDown();
  }
};

TEST_F(MessageCommandsTest, TextQueuesInCallOrderAndAnswersTrue) {
  StartEngine();
  // The three escaped bytes are the UTF-8 form of U+3042, so this also checks the conversion to
  // UTF-16.
  EXPECT_EQ(Evaluate("_text('\xE3\x81\x82 one')"), "true");
  EXPECT_EQ(Evaluate("_text(42)"), "true");
  ASSERT_TRUE(Run("_text(nil)"));
  EXPECT_EQ(message_windows()[0].text_queue, (std::vector<std::u16string>{u"\u3042 one", u"42", u""}));
  // With the flag at 1 the next text goes to window 1 instead of window 0.
  scene_state().flags.MsgUpper = 1;
  ASSERT_TRUE(Run("_text('upper')"));
  EXPECT_EQ(message_windows()[1].text_queue, std::vector<std::u16string>{u"upper"});
}

TEST_F(MessageCommandsTest, DrawTimeAndPoint) {
  StartEngine();
  // 300.9 is cut to 300, and -10001 is stored as the unset mark instead of as a position.
  ASSERT_TRUE(Run("_SetTextDrawTime(0.02); _SetTextDrawPoint(300.9, -10001)"));
  EXPECT_DOUBLE_EQ(message_typing_state().text_draw_time, 0.02);
  EXPECT_EQ(message_timing().draw_x, 300);
  EXPECT_EQ(message_timing().draw_y, kDrawPointUnset);
  // 1e300 is held at the largest 32-bit signed value. For the NaN given as x, the call only has to
  // succeed.
  ASSERT_TRUE(Run("_SetTextDrawPoint(0/0, 1e300)"));
  EXPECT_EQ(message_timing().draw_y, 2147483647);
}

TEST_F(MessageCommandsTest, NameTakesAGlobalWordOrNoneAndStartsAPage) {
  set_script_var("Result", 42);
  StartEngine();
  // Both counters start away from -1, so finding -1 afterwards proves that the command wrote them.
  message_windows()[0].page_counter = 3;
  message_windows()[0].lines_drawn = 4;
  // #0 is replaced by the variable Result, here 42.
  ASSERT_TRUE(Run("_name('#0')"));
  EXPECT_EQ(message_windows()[0].speaker_name, u"42");
  EXPECT_EQ(message_windows()[0].page_counter, -1);
  EXPECT_EQ(message_windows()[0].lines_drawn, -1) << "the next text starts a new page";
  // A leading star gives an empty name even when a word follows it.
  ASSERT_TRUE(Run("_name('*Aoi')"));
  EXPECT_EQ(message_windows()[0].speaker_name, u"");
  ASSERT_TRUE(Run("_name('Aoi')"));
  EXPECT_EQ(message_windows()[0].speaker_name, u"Aoi");
  ASSERT_TRUE(Run("_name('*')"));
  EXPECT_EQ(message_windows()[0].speaker_name, u"");
  ASSERT_TRUE(Run("_name('Aoi') _name(nil)"));
  EXPECT_EQ(message_windows()[0].speaker_name, u"") << "nil is the empty name";
}

TEST_F(MessageCommandsTest, LengthInGraphemesOrBytes) {
  set_script_var("Result", 123);
  StartEngine();
  // With Result at 123 the text counts 2 for ab, 3 for the number and 1 for the whole brace group,
  // which makes 6.
  EXPECT_EQ(Evaluate("_GetMsgLength('ab#0{c/d}', true)"), "6");
  // Two bytes encode this one accented letter, so counting graphemes gives 1.
  EXPECT_EQ(Evaluate("_GetMsgLength('\xC3\xA9', true)"), "1");
  EXPECT_EQ(Evaluate("_GetMsgLength('', false)"), "0");
}

TEST_F(MessageCommandsTest, MessageOpensABoxOfItsLinesAndRecordsThemOnce) {
  scene_state().snapshot_wanted = 0;
  set_script_var("Code", 9);
  // The box's y below depends on this height: 720 / 2 = 360.
  tovrane::SetClientSize(1280, 720);
  StartEngine();
  // The slash splits the text into two items. The leading plus and star are dropped from the shown
  // text and choose each item's flags and colour, and #1 becomes the value of Code, 9.
  ASSERT_TRUE(Run("_Message('+word #1/*second', false, 0.5)"));
  EXPECT_EQ(scene_state().snapshot_wanted, 1);
  CMenu* const box = CMenu::Current();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->y, 360) << "half the picture's height below its top";
  ASSERT_EQ(box->items.size(), 2u);
  EXPECT_EQ(box->items[0]->text, u"word 9");
  EXPECT_EQ(box->items[0]->flags, 6u);
  EXPECT_EQ(box->items[0]->word, 0xFFFFFFFFu);
  EXPECT_EQ(box->items[1]->text, u"second");
  EXPECT_EQ(box->items[1]->flags, 10u);
  EXPECT_EQ(box->items[1]->word, 0xFF0090FFu);
  const auto& log = message_system_instance().log;
  // Both lines share one backlog entry, which carries no speaker name.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.back().lines, (std::vector<std::u16string>{u"word 9", u"second"}));
  EXPECT_TRUE(log.back().name.empty());
}

TEST_F(MessageCommandsTest, DuringAReplayMessageShowsAndRecordsNothing) {
  // Otherwise the same kind of call would open a box, ask for a snapshot and add to the log; in
  // fast-forward all three must stay untouched.
  scene_state().fast_forward = true;
  scene_state().snapshot_wanted = 0;
  StartEngine();
  ASSERT_TRUE(Run("_Message('+word/*second', true, 0.5)"));
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  EXPECT_TRUE(message_system_instance().log.empty());
  EXPECT_EQ(scene_state().snapshot_wanted, 0);
}

}  // namespace

}  // namespace message_commands_test
