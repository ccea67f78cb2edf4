// The character-model commands through their bindings on the project's model: motions started by
// mode (3 a random motion of the group, one draw of the run-time's generator per call) and seen for
// the title's collection, the speed of the run-time or of one model, the motions' memos, and
// `_l2d_stand` taking every model stand away; an empty or nil model name is the current object.
#include "script/bindings/model_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "script/model/lapp_model_manager.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/scene_hooks.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"
#include "tlib/sys/random.h"

namespace model_commands_test {

using namespace tovrane::script;

namespace {

// Plays, slows and removes character models through Lua, using the real model files copied into
// the test's program folder. The names reported to the scene's hook are gathered in this list, so
// a test can check what was marked as seen and in which order. SetUp copies the files before it
// starts the model run-time, and the engine comes last. TearDown removes the scene's objects while
// the run-time still exists and only then shuts it down.
std::vector<std::string> g_seen;

class ModelCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    tovrane::Settings() = {};
    const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data" / "model";
    std::filesystem::copy(shipped, program() / "model", std::filesystem::copy_options::recursive);
    StartModelRuntime(1280.0f, 720.0f);
    g_seen.clear();
    // The hook is replaced by one that only notes the name. TearDown clears it, so nothing is
    // added to the list after the test.
    scene_hooks().set_me_flag = [](const std::string& name) { g_seen.push_back(name); };
    StartEngine();
  }
  void TearDown() override {
    scene_hooks().set_me_flag = nullptr;
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    ShutdownModelRuntime();
    tovrane::Settings() = {};
    ScriptTest::TearDown();
  }
  // Makes a stand directly, without a script command, so each test starts from a model it holds a
  // pointer to. The result may be null, and callers check it first.
  static CL2DModel* Stand(const std::u16string& name) {
    return create_model_object(name, OBJECT_KIND_L2D_STAND, u"lorvane\\lorvane", 5);
  }
};

TEST_F(ModelCommandsTest, ModeThreeStartsARandomMotionOfTheGroup) {
  CL2DModel* const model = Stand(u"s_lorvane");
  ASSERT_NE(model, nullptr);
  // The run-time's generator: seed 1 draws 41 (41 % 3 = 2), seed 2 draws 45 (45 % 3 = 0).
  crt_srand(1);
  ASSERT_TRUE(Run("_l2d_motion('Idle', 's_lorvane', 3)"));
  EXPECT_EQ(model->current_index(), 2);
  EXPECT_EQ(model->chain_mode(), 3);
  crt_srand(2);
  ASSERT_TRUE(Run("_l2d_motion('Idle', 's_lorvane', 3)"));
  EXPECT_EQ(model->current_index(), 0);
  // The noted name is the model's name, an underscore and the group. Starting the same group twice
  // is reported twice.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"s_lorvane_Idle", "s_lorvane_Idle"}));
}

TEST_F(ModelCommandsTest, ModeOnePlaysOnceAndOtherModesLoopWithTheirMode) {
  CL2DModel* const model = Stand(u"s_lorvane");
  ASSERT_NE(model, nullptr);
  // An empty or nil model name in the calls below resolves to this object.
  current_object_name() = u"s_lorvane";
  ASSERT_TRUE(Run("_l2d_motion('Idle', '', 2)"));
  EXPECT_EQ(model->base_group(), "Idle");
  EXPECT_EQ(model->current_index(), 0);
  // Mode 1 plays Tap over the looping motion instead of replacing it, so the base group is still
  // Idle afterwards.
  ASSERT_TRUE(Run("_l2d_motion('Tap', nil, 1)"));
  EXPECT_EQ(model->scripted_motion_name(), "Tap");
  EXPECT_EQ(model->base_group(), "Idle") << "the looping motion stays";
  // An empty group reads the memo of the motion now playing, here Tap, which is why this comes
  // after the call that started it.
  EXPECT_EQ(Evaluate("_l2d_motion_memo('', 's_lorvane')"), "surprised by a touch");
  EXPECT_EQ(Evaluate("_l2d_motion_memo('Idle', nil)"), "standing at rest");
  ASSERT_TRUE(Run("_l2d_motion('Idle', 'nobody', 2)"));
  EXPECT_EQ(g_seen, (std::vector<std::string>{"s_lorvane_Idle", "s_lorvane_Tap"})) << "no model, nothing seen";
}

TEST_F(ModelCommandsTest, AMissingModelOrMemoIsTheEmptyText) {
  // A stand exists, so the second lookup fails for its group and not for want of a model.
  ASSERT_NE(Stand(u"s_lorvane"), nullptr);
  EXPECT_EQ(Evaluate("_l2d_motion_memo('Idle', 'nobody')"), "");
  EXPECT_EQ(Evaluate("_l2d_motion_memo('NoSuchGroup', 's_lorvane')"), "");
  // Even with both names nil the script gets a string back, so it can use the answer without
  // testing for nil.
  EXPECT_EQ(Evaluate("type(_l2d_motion_memo(nil, nil))"), "string");
}

TEST_F(ModelCommandsTest, TheStarSpeedIsTheRunTimesAndANameOnlyThatModels) {
  CL2DModel* const first = Stand(u"s_first");
  CL2DModel* const second = Stand(u"s_second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(model_timer(), nullptr);
  // The star changes only the shared timer; the models' own speeds stay at 1.0.
  ASSERT_TRUE(Run("_l2d_speed(2, '*')"));
  EXPECT_DOUBLE_EQ(model_timer()->speed, 2.0);
  EXPECT_DOUBLE_EQ(first->speed, 1.0);
  EXPECT_DOUBLE_EQ(second->speed, 1.0);
  ASSERT_TRUE(Run("_l2d_speed(0.5, 's_second')"));
  EXPECT_DOUBLE_EQ(second->speed, 0.5);
  EXPECT_DOUBLE_EQ(first->speed, 1.0);
  EXPECT_DOUBLE_EQ(model_timer()->speed, 2.0);
  current_object_name() = u"s_first";
  // nil picks the current object, s_first, and leaves the other speeds as they were.
  ASSERT_TRUE(Run("_l2d_speed(0.25, nil)"));
  EXPECT_DOUBLE_EQ(first->speed, 0.25);
  ASSERT_TRUE(Run("_l2d_speed(1, '*')"));
}

TEST_F(ModelCommandsTest, AnEmptyStandAtIndexOneTakesEveryModelStandAway) {
  ASSERT_NE(Stand(u"s_first"), nullptr);
  ASSERT_NE(Stand(u"s_second"), nullptr);
  // The third model comes from the same files but is registered as a layer, which makes its kind
  // the only thing that can spare it.
  ASSERT_NE(create_model_object(u"scenery", OBJECT_KIND_L2D_LAYER, u"lorvane\\lorvane", 2), nullptr);
  ASSERT_TRUE(Run("_l2d_stand('', 1, -1, 0)"));
  EXPECT_EQ(find_l2d_model(u"s_first"), nullptr);
  EXPECT_EQ(find_l2d_model(u"s_second"), nullptr);
  EXPECT_NE(find_l2d_model(u"scenery"), nullptr) << "a model shown as a layer is not a stand";
  // No stand is left by now, so this also covers removing from an empty set, with NaN as the third
  // argument.
  ASSERT_TRUE(Run("_l2d_stand(nil, 1, 0/0, 0)")) << "nil is the empty name";
}

}  // namespace

}  // namespace model_commands_test
