// The model manager's throttled step, the timer's speed, the release list and the printers.
#include "script/model/lapp_model_manager.h"

#include <gtest/gtest.h>

#include "lapp_model_fixture.h"

namespace {

using namespace tovrane::script;

class ModelManagerTest : public test::LAppModelTest {};

TEST_F(ModelManagerTest, ShortFramesAccumulateUntilTheShortestStep) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  LAppModelManager& manager = *LAppModelManager::GetInstance();
  manager.UpdateAllModels(0.0015);
  EXPECT_EQ(model->user_time(), 0.0f);
  manager.UpdateAllModels(0.0015);
  EXPECT_FLOAT_EQ(model->user_time(), 0.003f);
  EXPECT_DOUBLE_EQ(model_step(), 0.003);
  manager.UpdateAllModels(0.0015);
  EXPECT_FLOAT_EQ(model->user_time(), 0.003f);
  manager.UpdateAllModels(0.0);  // a zero frame changes nothing
  EXPECT_DOUBLE_EQ(model_timer()->accumulated, 0.0015);
}

TEST_F(ModelManagerTest, SpeedZeroFreezesTheModels) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  model_timer()->speed = 0.0;
  Run(1.0);
  EXPECT_EQ(model->user_time(), 0.0f);
  model_timer()->speed = 2.0;
  Run(0.5);
  EXPECT_NEAR(model->user_time(), 1.0f, 1e-4f);
}

TEST_F(ModelManagerTest, ModelsBeforeTheirFirstGroupAreNotUpdated) {
  LAppModel* model = Load();
  Run(0.5);
  EXPECT_EQ(model->user_time(), 0.0f);
}

TEST_F(ModelManagerTest, ReleasedModelsStopAndGoAtTheSecondTick) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  LAppModelManager& manager = *LAppModelManager::GetInstance();
  manager.ScheduleReleaseAll();
  EXPECT_TRUE(manager.models().empty());
  EXPECT_TRUE(model->release_mark);
  Run(0.5);
  EXPECT_EQ(model->user_time(), 0.0f);
  manager.TickReleaseList();
  ASSERT_EQ(manager.release_list().size(), 1u);
  EXPECT_EQ(manager.release_list()[0].frames_left, 1);
  manager.TickReleaseList();
  EXPECT_TRUE(manager.release_list().empty());
}

TEST_F(ModelManagerTest, TheStoryRestartReleasesModelsAndResetsTheTimer) {
  Load()->PlayMotionGroup("Idle", kMotionChained);
  model_timer()->speed = 3.0;
  RestartModelRuntime();
  EXPECT_EQ(model_timer()->speed, 1.0);
  EXPECT_TRUE(LAppModelManager::GetInstance()->models().empty());
  EXPECT_EQ(LAppModelManager::GetInstance()->release_list().size(), 1u);
}

TEST_F(ModelManagerTest, TheViewFollowsTheViewport) {
  InitializeModelView(640.0f, 360.0f, 1280.0f, 720.0f);
  const LAppView& view = *GetLAppAllocator().view;
  EXPECT_FLOAT_EQ(view.view_matrix.screen_right(), 2.0f);
  EXPECT_FLOAT_EQ(view.view_matrix.screen_bottom(), -1.125f);
  EXPECT_FLOAT_EQ(view.view_matrix.max_scale(), 4.0f);
  float x = 0.0f, y = 0.0f;
  view.device_to_screen.transform_point(640.0f, 0.0f, x, y);
  EXPECT_FLOAT_EQ(x, 2.0f);    // (640 - 320) x 4 / 640
  EXPECT_FLOAT_EQ(y, 1.125f);  // (0 - 180) x -4 / 640
}

}  // namespace
