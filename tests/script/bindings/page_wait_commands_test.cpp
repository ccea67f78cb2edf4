// The page, wait and frame commands through their bindings: `_page` counts the page and sets its
// wait, `_wait` answers 0 without an object and waits its seconds, `_frame` takes its names; odd
// numbers (NaN, huge) give clear values instead of undefined ones.
#include "script/bindings/page_wait_commands.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "script/message/message_window.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/script_test_fixture.h"

namespace {

using namespace tovrane::script;

class PageWaitCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::Settings() = {};
    test::ResetSceneState();
    test::ResetSceneFrame();
    test::ResetMessageWindows();
  }
  void TearDown() override {
    test::ResetMessageWindows();
    test::ResetSceneFrame();
    test::ResetSceneState();
    tovrane::Settings() = {};
    ScriptTest::TearDown();
  }
};

TEST_F(PageWaitCommandsTest, PageCountsAndWaits) {
  StartEngine();
  tovrane::Settings().TextSpeed = 12;
  ASSERT_TRUE(Run("_page(3, 1.25, false)"));
  EXPECT_EQ(scene_state().page_count, 1);
  EXPECT_EQ(scene_waits().page_wait, 1);
  EXPECT_EQ(scene_waits().wait_ms, 1250u);
  ASSERT_TRUE(Run("_page(0/0, 1e300, false)"));
  EXPECT_EQ(scene_state().page_count, 2);
  EXPECT_EQ(scene_waits().wait_ms, 4294967295u);
  ASSERT_TRUE(Run("_page(4, 0/0, false)"));
  EXPECT_EQ(scene_waits().wait_ms, 0u);
}

TEST_F(PageWaitCommandsTest, WaitAnswersAndWaits) {
  StartEngine();
  EXPECT_EQ(Evaluate("_wait('', 0.25, false)"), "0");
  EXPECT_EQ(scene_waits().wait_ms, 250u);
  EXPECT_EQ(Evaluate("_wait('nothing', 2, false)"), "0");
  EXPECT_EQ(Evaluate("_wait('', 0/0, true)"), "0");
  EXPECT_EQ(scene_waits().wait_ms, 0u);
  EXPECT_EQ(scene_state().snapshot_wait_marker, 1);
}

TEST_F(PageWaitCommandsTest, FrameTakesBothNames) {
  StartEngine();
  ASSERT_TRUE(Run("_frame('plain', 'Back.png', false)"));
  EXPECT_EQ(current_message_window().frame_name, u"plain");
  EXPECT_EQ(current_message_window().background_name, u"Back.png");
}

}  // namespace
