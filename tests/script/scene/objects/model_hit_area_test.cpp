// Clicks on the project's character model as the scene places it on the software device: a click
// inside the rectangle of its "Head" hit area plays the touch record's voice and motion group, a
// click beside it or while a scripted motion plays starts nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "script/model/model_draw_fixture.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/model_reactions.h"
#include "script/scene/objects/object_commands.h"
#include "script/scene/objects/object_list.h"
#include "script/sound/voice_fixture.h"

namespace model_hit_area_test {

using namespace tovrane::script;

namespace {

// The input doubles are lambdas without captures, so the pointer's place and the click reach them
// through these globals.
float g_hit_x = 0.0f, g_hit_y = 0.0f;
bool g_hit_clicked = false;

// Joins real voices, a real model on the device and a faked pointer. A test sets up the model with
// StandingModel, asks it for the head's rectangle and clicks relative to that, so no screen
// position is written down here.
class ModelHitAreaTest : public voice_test::VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    ReadSwitches();
    const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data" / "model";
    // The model is copied into the test's own program directory, and this has to happen before the
    // model is created from there.
    std::filesystem::copy(shipped, program() / "model", std::filesystem::copy_options::recursive);
    Voice("mir_001");
    ASSERT_TRUE(test::StartModelsOnDevice());
    tovrane::GetD3DApplication()->view_rect = {0, 0, 1280, 720};
    tovrane::GetD3DApplication()->Draw2DScale = 1.0;
    test::ResetSceneObjects();
    test::ResetObjectCommands();
    g_hit_clicked = false;
    auto& doubles = test::reaction_input_doubles();
    doubles.pointer = [](float* x, float* y) {
      *x = g_hit_x;
      *y = g_hit_y;
      return true;
    };
    doubles.clicked = [] { return g_hit_clicked; };
    // Never busy, so that a refused click can only come from the model's own state.
    doubles.busy = [] { return false; };
  }
  void TearDown() override {
    stop_all_voices();
    // Empties the doubles, which are shared state and would otherwise keep feeding this test's
    // pointer to later ones. The scene objects go before the model runtime they were made with.
    test::reaction_input_doubles() = {};
    test::ResetObjectCommands();
    test::ResetSceneObjects();
    test::StopModelsOnDevice();
    VoiceTest::TearDown();
  }

  // The project's model standing in the middle of the screen, at rest, touchable on its head.
  static CL2DModel* StandingModel() {
    CL2DModel* const model = create_model_object(u"s_lorvane", OBJECT_KIND_L2D_STAND, u"lorvane\\lorvane", 5);
    if (!model) return nullptr;
    ModelPose pose = model->pose();
    pose.x = 640.0f;
    pose.y = 360.0f;
    pose.scale_x = pose.scale_y = 0.5f;
    model->set_pose(pose);
    model->start_motion(u"Idle", kMotionChained);
    // One scene frame and one model update run before a caller asks for the hit rectangle, so that
    // it belongs to the pose and the motion set above.
    update_scene_objects(1.0 / 60.0);
    LAppModelManager::GetInstance()->UpdateAllModels(0.1);
    l2d_touch_command("Head", "Tap", u"mir_001", u"s_lorvane");
    return model;
  }
  // The click is reported during a single reaction step and withdrawn at once; one call therefore
  // never counts as two clicks.
  static void ClickAt(const float x, const float y) {
    g_hit_x = x;
    g_hit_y = y;
    g_hit_clicked = true;
    model_reaction_step(1.0 / 60.0);
    g_hit_clicked = false;
  }
};

TEST_F(ModelHitAreaTest, AClickOnTheHeadPlaysTheVoiceAndTheTouchMotion) {
  CL2DModel* const model = StandingModel();
  ASSERT_NE(model, nullptr);
  float left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(model->GetHitAreaRect("Head", left, top, right, bottom));
  // An empty rectangle would make its middle a meaningless target, so both extents are checked
  // before clicking.
  ASSERT_LT(left, right);
  ASSERT_LT(top, bottom);

  // Two pixels past the right edge but at half the height, so the click misses in one direction
  // only.
  ClickAt(right + 2.0f, (top + bottom) / 2.0f);
  EXPECT_EQ(model->motion_group, "") << "beside the head";
  EXPECT_TRUE(voice_list().empty());

  // Set by hand so that the 0 checked below shows the reaction clearing it.
  model->reaction_pending = 1;
  ClickAt((left + right) / 2.0f, (top + bottom) / 2.0f);
  EXPECT_EQ(model->motion_group, "Tap");
  EXPECT_EQ(model->last_group(), "Tap") << "a motion of the touch group plays";
  EXPECT_EQ(model->reaction_pending, 0);
  ASSERT_EQ(voice_list().size(), 1u);
  ASSERT_NE(voice_list().front()->name(), nullptr);
  EXPECT_EQ(*voice_list().front()->name(), u"mir_001");
}

TEST_F(ModelHitAreaTest, AClickDuringAScriptedMotionStartsNothing) {
  CL2DModel* const model = StandingModel();
  ASSERT_NE(model, nullptr);
  float left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(model->GetHitAreaRect("Head", left, top, right, bottom));
  // Puts the model into a scripted motion; the next assertion makes sure it really plays, as the
  // rest would prove nothing without it.
  l2d_motion_command(u"Tap", u"s_lorvane", kMotionQueued);
  ASSERT_EQ(model->scripted_motion_name(), "Tap");
  // Emptied after the command, so that any group found below could only come from the click.
  model->motion_group.clear();
  ClickAt((left + right) / 2.0f, (top + bottom) / 2.0f);
  EXPECT_EQ(model->motion_group, "");
  EXPECT_TRUE(voice_list().empty());
}

}  // namespace

}  // namespace model_hit_area_test
