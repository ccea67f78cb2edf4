// Character models as scene objects: the project's model loaded as a stand, its motions started
// the way the scene starts them and chained by the scene's frames, copies by "#" name, the
// members the story scene drives, and the test double that replaces loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "script/model/lapp_model_manager.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"

namespace model_objects_test {

using namespace tovrane::script;

namespace {

// Works with the model runtime but without a drawing device: motions move on through
// update_scene_objects alone, and results are read from the model's own state.
class ModelObjectTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneObjects();
    const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data" / "model";
    std::filesystem::copy(shipped, program() / "model", std::filesystem::copy_options::recursive);
    StartModelRuntime(1280.0f, 720.0f);
  }
  void TearDown() override {
    // The double is taken out first, so that it cannot reach another test. The scene objects are
    // cleared while the runtime still exists.
    tovrane::script::test::SetModelDouble(nullptr);
    tovrane::script::test::ResetSceneObjects();
    ShutdownModelRuntime();
    ScriptTest::TearDown();
  }
  // Scene frames of 1/60 s.
  static void Frames(double seconds) {
    // Starting half a frame in keeps rounding from adding or losing a frame: 0.5 s gives 30 steps,
    // as t ends near 0.492 and the next value, near 0.508, is past the limit.
    for (double t = 1.0 / 120.0; t < seconds; t += 1.0 / 60.0) update_scene_objects(1.0 / 60.0);
  }
};

// A queued motion interrupts the chained idle one, and the idle motion returns by itself once it
// ends.
TEST_F(ModelObjectTest, TheProjectsModelTapsAndReturnsToIdle) {
  CL2DModel* model = create_model_object(u"lorvane", OBJECT_KIND_L2D_STAND, u"lorvane\\lorvane", 5);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(find_l2d_model(u"lorvane")->model, model);
  // The manager lists the new model last.
  EXPECT_EQ(LAppModelManager::GetInstance()->models().back(), model);
  model->start_motion(u"Idle", kMotionChained);
  Frames(0.5);
  model->start_motion(u"Tap", kMotionQueued);
  EXPECT_EQ(model->last_group(), "Tap");
  EXPECT_EQ(model->scripted_motion_name(), "Tap");
  EXPECT_EQ(model->GetMotionMemo(""), "surprised by a touch");
  // The tap still plays after 1.0 s and has ended by 1.5 s, so the test brackets its length
  // without fixing the exact frame.
  Frames(1.0);
  EXPECT_EQ(model->scripted_motion_name(), "Tap");
  Frames(0.5);
  EXPECT_EQ(model->scripted_motion_name(), "");
  EXPECT_EQ(model->last_group(), "Idle");
  EXPECT_EQ(model->current_index(), 0);
  // An empty name asks for the memo of the motion now playing, which is why the same call gave the
  // tap's text before.
  EXPECT_EQ(model->GetMotionMemo(""), "standing at rest");
}

// The copy is a model of its own that takes over the pose, the base motion group and the
// expressions as they are at that moment.
TEST_F(ModelObjectTest, AHashNameCopiesTheModelWithItsPlacementAndMotions) {
  CL2DModel* model = create_model_object(u"lorvane", OBJECT_KIND_L2D_STAND, u"lorvane\\lorvane", 5);
  ASSERT_NE(model, nullptr);
  model->start_motion(u"Idle", kMotionChained);
  model->SetExpressionByName("smile");
  ModelPose pose = model->pose();
  pose.x = 400.0f;
  pose.scale_x = pose.scale_y = 0.5f;
  pose.opacity = 0.75f;
  model->set_pose(pose);
  CL2DModel* copy = create_model_object(u"twin", OBJECT_KIND_L2D_STAND, u"#lorvane", 6);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, model);
  EXPECT_FLOAT_EQ(copy->pose().x, 400.0f);
  EXPECT_FLOAT_EQ(copy->pose().scale_y, 0.5f);
  EXPECT_FLOAT_EQ(copy->pose().opacity, 0.75f);
  EXPECT_EQ(copy->base_group(), "Idle");
  EXPECT_EQ(copy->last_group(), "Idle");
  EXPECT_EQ(copy->part_expressions(), std::vector<std::string>{"smile"});
  EXPECT_EQ(create_model_object(u"none", OBJECT_KIND_L2D_STAND, u"#nobody", 6), nullptr);
  // The original and its twin; the failed copy of "nobody" must not leave a third model behind.
  EXPECT_EQ(LAppModelManager::GetInstance()->models().size(), 2u);
}

TEST_F(ModelObjectTest, StopAllAndTheLookWeightOnTheProjectsModel) {
  CL2DModel* model = create_model_object(u"lorvane", OBJECT_KIND_L2D_STAND, u"lorvane\\lorvane", 5);
  ASSERT_NE(model, nullptr);
  model->start_motion(u"Idle", kMotionChained);
  model->set_drag_target(1.0f, 0.0f);
  // The target is fully to one side, so only the weight of 0 can keep the eyes at rest.
  model->set_look_weight(0.0f);
  const tovrane::charmodel::Id* eye_ball = tovrane::charmodel::get_id("ParamEyeBallX");
  Frames(0.9);  // the first idle motion sways the head and leaves the eyes alone
  EXPECT_FLOAT_EQ(model->model()->parameter_value(eye_ball), 0.0f);
  model->set_look_weight(0.4f);
  // A weight of 0.4 on a full deflection of 1 gives 0.4. The tolerance leaves room for the target
  // being approached smoothly.
  Frames(0.1);
  EXPECT_NEAR(model->model()->parameter_value(eye_ball), 0.4f, 0.01f);
  // Set before the call, after which stop_pending is expected along with the finished motions.
  model->stop_on_restart = true;
  model->StopAllMotions();
  EXPECT_TRUE(model->motion_manager().finished());
  EXPECT_TRUE(model->stop_pending);
}

TEST_F(ModelObjectTest, TheModelLayerCommandCopiesTheBackgroundModelOntoItself) {
  StartEngine();
  ASSERT_TRUE(Run("_l2d_layer('lorvane', '', 3)"));
  const SceneObject* entry = find_l2d_model(u"BG");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->kind, OBJECT_KIND_L2D_LAYER);
  EXPECT_EQ(entry->priority, 3);
  // Kept only to compare addresses: the command below replaces this model, so the pointer must not
  // be followed afterwards.
  const CL2DModel* const first = entry->model;
  // Source and target are both "BG". The new model is made while the old one still exists, so the
  // two addresses must differ; the priority of -1 becomes the background's 0.
  ASSERT_TRUE(Run("_l2d_layer('#', '', -1)"));
  entry = find_l2d_model(u"BG");
  ASSERT_NE(entry, nullptr) << "copied before the old \"BG\" went";
  EXPECT_NE(entry->model, first);
  EXPECT_EQ(entry->priority, 0);
  EXPECT_EQ(scene_object_list().size(), 1u);
  EXPECT_EQ(current_object_name(), u"BG");
  // The old "BG" is removed even though nothing takes its place, so a script that names a wrong
  // source loses its background model.
  ASSERT_TRUE(Run("_l2d_layer('#nobody', 'BG', -1)"));
  EXPECT_EQ(find_l2d_model(u"BG"), nullptr) << "a failed copy leaves no entry of its name";
}

TEST_F(ModelObjectTest, AMissingModelFileMakesNoObject) {
  EXPECT_EQ(create_model_object(u"m", OBJECT_KIND_L2D_STAND, u"nobody", 0), nullptr);
  EXPECT_TRUE(scene_object_list().empty());
}

TEST_F(ModelObjectTest, TheTestDoubleReplacesLoading) {
  ShutdownModelRuntime();  // the double needs no runtime
  // Static because the double is a lambda without captures and can reach no ordinary local
  // variable.
  static std::u16string asked;
  tovrane::script::test::SetModelDouble([](const std::u16string& path, int load_mode) -> CL2DModel* {
    // Records the path and the load mode as one digit. The expected "anything 1" shows a mode of 1
    // for a layer; the 2 passed below is the priority and does not appear.
    asked = path + u" " + std::u16string(1, static_cast<char16_t>(u'0' + load_mode));
    return new CL2DModel();
  });
  CL2DModel* model = create_model_object(u"", OBJECT_KIND_L2D_LAYER, u"anything", 2);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(asked, u"anything 1");
  EXPECT_EQ(find_l2d_model(u"BG")->model, model);
  // The entry has to leave the list before the model is deleted, or the scene would hold a pointer
  // to freed memory.
  clear_objects(nullptr);
  delete model;  // a double is the test's own
  // Started again because TearDown shuts the runtime down and expects it to be running.
  StartModelRuntime(1280.0f, 720.0f);
}

}  // namespace

}  // namespace model_objects_test
