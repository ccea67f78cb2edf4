// The page, wait, skip and frame commands through their bindings: `_page` counts the page and sets
// its wait, `_wait` answers 0 without an object and waits its seconds, `_skip` passes the scene and
// the process below it over a span (only counting it in a replay), `_frame` takes its names; odd
// numbers (NaN, huge) give clear values instead of undefined ones.
#include "script/bindings/page_wait_commands.h"

#include <gtest/gtest.h>

#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "script/message/message_window.h"
#include "script/protocol/script_process.h"
#include "script/scene/frame/scene_frame.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/model_reactions.h"
#include "script/scene/objects/object_commands.h"
#include "script/scene/objects/object_list.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/script_test_fixture.h"

namespace page_wait_commands_test {

using namespace tovrane::script;

namespace {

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

// The process below the script, counting the time it is advanced by.
class TimedProcess : public tovrane::CProcess {
 public:
  TimedProcess() : CProcess("Field") {}
  int advance(const double seconds) override {
    advanced += seconds;
    return 1;
  }
  double advanced = 0.0;
};

TEST_F(PageWaitCommandsTest, SkipPassesTheSceneOverTheSpan) {
  StartEngine();
  test::ResetSceneObjects();
  test::ResetObjectCommands();
  test::SetModelDouble([](const std::u16string&, int) -> CL2DModel* { return new CL2DModel(); });
  auto& input = test::reaction_input_doubles();
  input.pointer = [](float* x, float* y) { return *x = *y = 0.0f, true; };
  input.clicked = input.busy = [] { return false; };
  CL2DModel* const model = create_model_object(u"s_a", OBJECT_KIND_L2D_STAND, u"double", 0);
  ASSERT_NE(model, nullptr);
  l2d_free_command(0.5, "Idle", u"", u"s_a");
  {
    TimedProcess below;
    const tovrane::CProcess script(CScriptProcess::kName);  // passed over
    ASSERT_TRUE(Run("_skip(0.25)"));
    EXPECT_EQ(model->motion_group, "") << "a quarter of the idle interval";
    EXPECT_DOUBLE_EQ(below.advanced, 0.25);
    ASSERT_TRUE(Run("_skip(0.25)"));
    EXPECT_EQ(model->motion_group, "Idle") << "the models' reactions count the skipped span";
    EXPECT_DOUBLE_EQ(below.advanced, 0.5) << "the process below the script passes over it too";

    model->motion_group.clear();
    scene_state().fast_forward = true;
    ASSERT_TRUE(Run("_skip(2)"));
    ASSERT_TRUE(Run("_skip(0/0)"));
    EXPECT_DOUBLE_EQ(scene_state().wait_total, 2.0) << "a replay only counts the span";
    EXPECT_EQ(model->motion_group, "");
    EXPECT_DOUBLE_EQ(below.advanced, 0.5);
    scene_state().fast_forward = false;
    ASSERT_TRUE(Run("_skip(-1)"));
    ASSERT_TRUE(Run("_skip(1e300)"));
  }
  input = {};
  clear_objects(nullptr);
  delete model;
  test::SetModelDouble(nullptr);
  test::ResetObjectCommands();
  test::ResetSceneObjects();
}

TEST_F(PageWaitCommandsTest, FrameTakesBothNames) {
  StartEngine();
  ASSERT_TRUE(Run("_frame('plain', 'Back.png', false)"));
  EXPECT_EQ(current_message_window().frame_name, u"plain");
  EXPECT_EQ(current_message_window().background_name, u"Back.png");
}

TEST_F(PageWaitCommandsTest, FrameWithTheSameNamesChangesNothingUnlessForced) {
  StartEngine();
  ASSERT_TRUE(Run("_frame('plain', 'Back.png', false)"));
  current_message_window().explicit_x = 40;
  ASSERT_TRUE(Run("_frame('plain', 'Back.png', false)"));
  EXPECT_EQ(current_message_window().explicit_x, 40);
  ASSERT_TRUE(Run("_frame('plain', 'Back.png', true)"));
  EXPECT_EQ(current_message_window().explicit_x, -1) << "forced: the window is placed and built again";
}

}  // namespace

}  // namespace page_wait_commands_test
