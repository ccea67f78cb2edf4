// The message window's commands through their bindings: `_text` queues in the current window
// (numbers as their text, nil as an empty line) and answers true; the draw time and point.
#include "script/bindings/message_commands.h"

#include <gtest/gtest.h>

#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/scene/scene_state.h"
#include "script/script_test_fixture.h"

namespace {

using namespace tovrane::script;

class MessageCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetMessageWindows();
    message_timing() = {};
  }
  void TearDown() override {
    tovrane::script::test::ResetMessageWindows();
    tovrane::script::test::ResetSceneState();
    message_timing() = {};
    ScriptTest::TearDown();
  }
};

TEST_F(MessageCommandsTest, TextQueuesInCallOrderAndAnswersTrue) {
  StartEngine();
  EXPECT_EQ(Evaluate("_text('\xE3\x81\x82 one')"), "true");
  EXPECT_EQ(Evaluate("_text(42)"), "true");
  ASSERT_TRUE(Run("_text(nil)"));
  EXPECT_EQ(message_windows()[0].text_queue, (std::vector<std::u16string>{u"\u3042 one", u"42", u""}));
  scene_state().flags.MsgUpper = 1;
  ASSERT_TRUE(Run("_text('upper')"));
  EXPECT_EQ(message_windows()[1].text_queue, std::vector<std::u16string>{u"upper"});
}

TEST_F(MessageCommandsTest, DrawTimeAndPoint) {
  StartEngine();
  ASSERT_TRUE(Run("_SetTextDrawTime(0.02); _SetTextDrawPoint(300.9, -10001)"));
  EXPECT_DOUBLE_EQ(scene_state().text_draw_time, 0.02);
  EXPECT_EQ(message_timing().draw_x, 300);
  EXPECT_EQ(message_timing().draw_y, kDrawPointUnset);
  ASSERT_TRUE(Run("_SetTextDrawPoint(0/0, 1e300)"));
  EXPECT_EQ(message_timing().draw_y, 2147483647);
}

}  // namespace
