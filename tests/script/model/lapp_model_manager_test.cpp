// The model manager's throttled step, the timer's speed, the release list and the printers.
#include "script/model/lapp_model_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lapp_model_fixture.h"
#include "platform/kernel/debug_output.h"
#include "tlib/sys/log.h"

namespace {

using namespace tovrane::script;

// Steps models through the shared manager and timer, and checks the elapsed time, the release
// list, the view's numbers and the printed text. Tests that need a moving model start a motion
// group first, because time does not advance before that. The timer's speed scales each frame, and
// frames that are too short are saved up in it for all models together.
class ModelManagerTest : public test::LAppModelTest {};

TEST_F(ModelManagerTest, ShortFramesAccumulateUntilTheShortestStep) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  LAppModelManager& manager = *LAppModelManager::GetInstance();
  manager.UpdateAllModels(0.0015);
  EXPECT_EQ(model->user_time(), 0.0f);
  // The two held frames reach the models as one step of 0.003. The third frame starts a new sum,
  // which is why 0.0015 is left at the end.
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
  // Ten frames of 0.05 at speed 2 give 10 x 0.05 x 2 = 1 second of model time.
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
  // Scheduling empties the update list at once, but the model stays readable until its entry goes.
  // The first tick leaves one frame and the second removes the entry, so the test does not touch
  // the model after that.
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
  // The width of 640 spans -2 to 2, or 4 / 640 units per pixel. At the same scale 360 pixels span
  // 2.25, hence 1.125 above and below the centre.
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

// The printers write while the log switch is on: one line each, cut to 65,531 characters.
TEST_F(ModelManagerTest, ThePrintersWriteLinesWhileTheLogSwitchIsOn) {
  platform::test::DebugOutputCapture output;
  LAppPrintf("[APP]motion[%s] is null ", "Tap");
  // In the wide format %s takes the UTF-16 text and %S the narrow one.
  LAppPrintfW(u"%s => [%S_%d]", u"m.json", "Idle", 2);
  EXPECT_EQ(output.Text(), u"[APP]motion[Tap] is null \r\nm.json => [Idle_2]\r\n");
  output.Clear();
  LAppPrintf("%s", std::string(70000, 'x').c_str());
  EXPECT_EQ(output.Text(), std::u16string(65531, u'x') + u"\r\n");
  output.Clear();
  SetLogSwitch(0);
  LAppPrintf("hidden");
  LAppPrintfW(u"hidden");
  // The switch is global and outlasts this test, so it is turned back on for the tests that
  // follow.
  SetLogSwitch(1);
  EXPECT_EQ(output.Text(), u"");
}

TEST_F(ModelManagerTest, ACopyOfAModelWithoutMotionsIsWarnedAbout) {
  // Capturing starts before the load, so the exact match also shows that loading prints nothing.
  platform::test::DebugOutputCapture output;
  LAppModel* model = Load();
  auto* copy = new LAppModel();
  ASSERT_TRUE(model->DuplicateInto(*copy));
  EXPECT_EQ(output.Text(), u"警告：複製したモデルにモーションがありません。model\\t\\t.model3.json\r\n");
  EXPECT_TRUE(copy->updating());  // still waiting for its first group
}

TEST_F(ModelManagerTest, ExpressionPartsOutsideTheirRangeMeanPartZero) {
  WriteModel(R"({"FileReferences": {"Moc": "t.mesh.json", "Motions": {"Still": [{"File": "motions/still.anim.json"}]},
    "Expressions": [{"Name": "far", "File": "blush.expr.json", "PartsNo": 2000000000},
                    {"Name": "below", "File": "smile.expr.json", "PartsNo": -4}]}})");
  LAppModel* model = Load();
  model->PlayMotionGroup("Still", kMotionChained);
  model->SetExpressionByName("far");
  model->SetPartExpression("below", -4);  // nothing
  Run(0.1);
  // A single entry shows that 2000000000 was not used as an index or a list size, and that the
  // call with -4 did not replace far in part 0.
  EXPECT_EQ(model->part_expressions(), std::vector<std::string>{"far"});
  EXPECT_FLOAT_EQ(Value(*model, "ParamCheek"), 1.0f);
  EXPECT_FLOAT_EQ(Value(*model, "ParamSmile"), 0.0f);
}

}  // namespace
