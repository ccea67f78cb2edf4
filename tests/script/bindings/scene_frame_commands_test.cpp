// The scene frame's commands through the script module: the cancel label and input of the topmost
// "Script" process, the restart request, and the argument errors of the bindings.
#include <gtest/gtest.h>

#include <string>

#include "script/protocol/script_process.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/script_test_fixture.h"

namespace {

using tovrane::script::CScriptProcess;

// Scripts run here against CScriptProcess objects that the tests create themselves, and the
// results are read from the process fields, the scene waits or the script's own answers. The
// process created last is the topmost one, and the cancel commands act on it alone. Scene state is
// reset before the engine starts and again after each test, so a restart request does not carry
// over.
class SceneFrameCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneState();
    StartEngine();
  }
  void TearDown() override {
    tovrane::script::test::ResetSceneState();
    ScriptTest::TearDown();
  }
};

TEST_F(SceneFrameCommandsTest, TheCancelLabelAndInputBelongToTheTopmostScriptProcess) {
  EXPECT_EQ(Evaluate("_GetCancelLabel()"), "nil") << "no Script process";
  EXPECT_EQ(Evaluate("_IsCancelInput()"), "false");
  auto* lower = new CScriptProcess();
  auto* upper = new CScriptProcess();
  ASSERT_TRUE(Run("_SetCancelLabel('on_cancel')"));
  EXPECT_EQ(upper->cancel_label, "on_cancel");
  EXPECT_TRUE(lower->cancel_label.empty());
  EXPECT_EQ(Evaluate("_GetCancelLabel()"), "on_cancel");
  // Set from C++, since the command only reports the flag.
  upper->cancel_input = true;
  EXPECT_EQ(Evaluate("_IsCancelInput()"), "true");
}

TEST_F(SceneFrameCommandsTest, FromStartScriptAsksForARestart) {
  ASSERT_TRUE(Run("_FromStartScript()"));
  EXPECT_TRUE(tovrane::script::scene_waits().restart_request);
}

TEST_F(SceneFrameCommandsTest, ArgumentsOfTheWrongKindAreErrors) {
  // With a process present, the failures below can come only from the arguments.
  new CScriptProcess();
  std::string error;
  EXPECT_FALSE(Run("_SetCancelLabel({})", &error));
  EXPECT_NE(error.find("_SetCancelLabel"), std::string::npos) << error;
  EXPECT_FALSE(Run("_SetCancelLabel()", &error));
  // Only the length is compared afterwards, to show that a very long label is kept uncut.
  EXPECT_TRUE(Run("_SetCancelLabel(string.rep('x', 1000000))"));
  EXPECT_EQ(Evaluate("#_GetCancelLabel()"), "1000000");
}

}  // namespace
