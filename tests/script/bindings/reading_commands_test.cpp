// The enter cursor's switches and the save snapshot commands through their bindings: the three
// switches, the flag of both snapshot commands (nil reads as false), and arguments of the wrong type
// refused as script errors.
#include "script/bindings/reading_commands.h"

#include <gtest/gtest.h>

#include "script/scene/draw/enter_cursor.h"
#include "script/scene/draw/save_snapshot.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"

namespace reading_commands_test {

using namespace tovrane::script;

namespace {

class ReadingCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    test::ResetSceneState();
    test::ResetEnterCursor();
    test::ResetSaveSnapshot();
  }
  void TearDown() override {
    test::ResetSaveSnapshot();
    test::ResetEnterCursor();
    test::ResetSceneState();
    ScriptTest::TearDown();
  }
};

TEST_F(ReadingCommandsTest, SetEnterCursorTakesItsThreeSwitches) {
  StartEngine();
  ASSERT_TRUE(Run("_SetEnterCursor(false, true, true)"));
  const EnterCursorSwitches s = enter_cursor_switches();
  EXPECT_FALSE(s.enabled);
  EXPECT_TRUE(s.follows_text_end);
  EXPECT_TRUE(s.text_instead_of_sprite);
  EXPECT_FALSE(Run("_SetEnterCursor('yes', {}, 3)"));
  EXPECT_FALSE(enter_cursor_switches().enabled);
}

TEST_F(ReadingCommandsTest, TheSnapshotRequestFollowsTheGateUnlessForced) {
  StartEngine();
  scene_state().flags.DisableSavePoint = 1;
  scene_state().snapshot_gate = 0;
  ASSERT_TRUE(Run("_request_snapshot_for_save(false)"));
  EXPECT_EQ(scene_state().snapshot_wanted, 0);
  ASSERT_TRUE(Run("_request_snapshot_for_save(true)"));
  EXPECT_EQ(scene_state().snapshot_wanted, 1);
  EXPECT_EQ(scene_state().snapshot_gate, 1);
  scene_state().page_text = u"quay";
  ASSERT_TRUE(Run("_snapshot_for_save(nil)"));
  EXPECT_EQ(scene_state().snapshot_wanted, 0);
  EXPECT_EQ(save_snapshot().caption, u"quay");
  EXPECT_FALSE(Run("_snapshot_for_save('x')"));
}

}  // namespace

}  // namespace reading_commands_test
