// The character model: loading, motion groups and their chaining, expressions by part, lip
// sync, hit areas and copies.
#include "script/model/lapp_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lapp_model_fixture.h"

namespace lapp_model_test {

using namespace tovrane::script;

namespace {

struct Start {
  std::string group;
  std::int32_t index;
  float time;
  // Equality leaves the time out, so expected lists can write 0 there. Tests that care about
  // timing compare the time field separately, with a tolerance.
  bool operator==(const Start& other) const { return group == other.group && index == other.index; }
};

class ModelMotionTest : public test::LAppModelTest {
 protected:
  // Steps the model frame by frame and writes down every motion start with its time.
  std::vector<Start> Record(LAppModel& model, double seconds) {
    std::vector<Start> starts;
    // The motion already playing on entry counts as seen, so a list begins with the next start,
    // not the current one.
    std::int32_t handle = Handle(model);
    // Starting half a step in keeps rounding in the repeated additions from gaining or losing a
    // step. For 7.0 seconds the loop makes 140 updates of 0.05 s.
    for (double t = 0.025; t < seconds; t += 0.05) {
      LAppModelManager::GetInstance()->UpdateAllModels(0.05);
      // A handle of 0 is the gap between motions. It is skipped without touching the remembered
      // handle, so a pause is never written down as a start.
      if (Handle(model) != 0 && Handle(model) != handle) {
        handle = Handle(model);
        // The time is read after the update that revealed the new handle, so it is only as fine as
        // the 0.05 s step.
        starts.push_back({model.last_group(), model.current_index(), model.user_time()});
      }
    }
    return starts;
  }
  // The newest playing motion's handle, 0 while none plays.
  static std::int32_t Handle(LAppModel& model) {
    const auto& entries = model.motion_manager().entries();
    return entries.empty() ? 0 : entries.back().handle;
  }
};

TEST_F(ModelMotionTest, LoadingListsTheModelAndWaitsForTheFirstGroup) {
  LAppModel* model = Load();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(LAppModelManager::GetInstance()->models(), std::vector<LAppModel*>{model});
  EXPECT_FALSE(model->initialized());
  EXPECT_TRUE(model->updating());
  ASSERT_NE(model->eye_blink(), nullptr);
  EXPECT_EQ(model->eye_blink()->ids.size(), 2u);
  EXPECT_GT(model->PlayMotionGroup("Idle", kMotionChained), 0);
  // Loading alone leaves the model uninitialized and updating. The first group played flips both
  // flags, which is why the later tests play one before they step the model.
  EXPECT_TRUE(model->initialized());
  EXPECT_FALSE(model->updating());
  EXPECT_EQ(model->GetMotionMemo(""), "standing");
  EXPECT_EQ(model->GetMotionMemo("Tap"), "");
}

TEST_F(ModelMotionTest, MissingFilesLeaveTheModelUnlisted) {
  auto* model = new LAppModel();
  EXPECT_FALSE(model->LoadModelFile(u"model\\none\\none.model3.json", 1));
  // A failed load does not list the model, so it still belongs to the caller and has to be deleted
  // here.
  delete model;
  WriteLoose("model/t/t.mesh.json", "{}");  // refused: no core model
  EXPECT_EQ(Load(), nullptr);
  EXPECT_TRUE(LAppModelManager::GetInstance()->models().empty());
}

TEST_F(ModelMotionTest, WithoutAnEyeBlinkGroupThereIsNoBlinkDriver) {
  WriteModel(R"({"FileReferences": {"Moc": "t.mesh.json"}, "Groups": [{"Name": "LipSync", "Ids": ["ParamMouthA"]}]})");
  LAppModel* model = Load();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->eye_blink(), nullptr);
  EXPECT_NE(model->breath(), nullptr);
}

TEST_F(ModelMotionTest, BaseGroupChainsAndWaitsAfterTheJump) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  const std::vector<Start> starts = Record(*model, 7.0);
  // Must stay an ASSERT: the next check forms begin() + 3, which is invalid on a shorter list.
  ASSERT_GE(starts.size(), 3u);
  EXPECT_EQ(std::vector<Start>(starts.begin(), starts.begin() + 3),
            (std::vector<Start>{{"Idle", 1, 0}, {"Idle", 2, 0}, {"Idle", 0, 0}}));
  EXPECT_NEAR(starts[1].time - starts[0].time, 1.05, 0.06);  // one second of motion
  // 2.55 is 1 s of motion, 1.5 s of waiting and one 0.05 s step. The gap before it, 1.05, is the
  // same sum without the wait.
  EXPECT_NEAR(starts[2].time - starts[1].time, 2.55, 0.06);  // and 1.5 s of waiting
}

TEST_F(ModelMotionTest, QueuedGroupPlaysThroughForwardAndHandsBack) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  model->PlayMotionGroup("Tap", kMotionQueued);
  EXPECT_EQ(model->scripted_motion_name(), "Tap");
  EXPECT_EQ(model->last_group(), "Tap");
  // Entry 1's jump back to 0 is ignored, so the queue ends.
  const std::vector<Start> starts = Record(*model, 3.5);
  // The whole list is compared, so the 3.5 s must end before "Idle" chains on to entry 1. Entry 0
  // of "Tap" is missing because it was already playing when recording began.
  EXPECT_EQ(starts, (std::vector<Start>{{"Tap", 1, 0}, {"Tap", 2, 0}, {"Idle", 0, 0}}));
  EXPECT_EQ(model->scripted_motion_name(), "");
  EXPECT_FLOAT_EQ(Value(*model, "ParamX"), 1.0f);
}

TEST_F(ModelMotionTest, NegativeEndDelayKeepsTheModelStill) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Still", kMotionChained);
  EXPECT_TRUE(Record(*model, 5.0).empty());
  // An empty list could also mean one long motion still playing; this check rules that out.
  EXPECT_TRUE(model->motion_manager().finished());
}

TEST_F(ModelMotionTest, RestartingTheFinishedMotionFadesInAtOnce) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  model->PlayMotionGroup("Eyes", kMotionChained);
  EXPECT_FLOAT_EQ(model->motion_manager().entries().back().motion->fade_in_time(), 0.5f);
  // Twelve seconds hold exactly one restart, so the entry read at the end is the restarted motion
  // and its fade can be compared with the 0.5 s of the first run.
  const std::vector<Start> starts = Record(*model, 12.0);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], (Start{"Eyes", 0, 0}));
  EXPECT_FLOAT_EQ(model->motion_manager().entries().back().motion->fade_in_time(), 0.0f);
}

TEST_F(ModelMotionTest, IndexOutsideItsGroupStartsNothing) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  // "Idle" has entries 0 to 2, so 3 is the first index past the end. BeginMotion answers 0 for a
  // motion that does not exist and -1 for one refused by priority.
  EXPECT_EQ(model->BeginMotion("Idle", 3, 3), 0);
  EXPECT_EQ(model->BeginMotion("Idle", -1, 3), 0);
  EXPECT_EQ(model->BeginMotion("Nothing", 0, 3), 0);
  EXPECT_EQ(model->current_index(), 0);
  EXPECT_EQ(model->BeginRandomMotion("Nothing", 1), -1);
  EXPECT_EQ(model->BeginMotion("Idle", 1, 1), -1);  // refused below the playing priority
}

TEST_F(ModelMotionTest, ExpressionsPlayInTheirParts) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Still", kMotionChained);
  model->SetExpressionByName("smile");
  Run(0.2);
  EXPECT_FLOAT_EQ(Value(*model, "ParamSmile"), 1.0f);
  EXPECT_FLOAT_EQ(Value(*model, "ParamCheek"), 0.0f);
  model->SetExpressionByName("blush");
  // Aimed at part 1, where "blush" sits, so a wrong replacement would show in ParamCheek and in
  // the list of parts.
  model->SetPartExpression("unknown", 1);  // not loaded: nothing changes
  Run(0.2);
  EXPECT_FLOAT_EQ(Value(*model, "ParamSmile"), 1.0f);  // part 0 stays
  EXPECT_FLOAT_EQ(Value(*model, "ParamCheek"), 1.0f);
  EXPECT_EQ(model->part_expressions(), (std::vector<std::string>{"smile", "blush"}));
}

TEST_F(ModelMotionTest, LipTimersMoveTheMouthToTheNextId) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Talk", kMotionChained);
  model->set_lip_value(0.8f);
  EXPECT_TRUE(model->lip_sync_enabled());
  Run(0.5);
  EXPECT_FLOAT_EQ(Value(*model, "ParamMouthA"), 0.8f);
  EXPECT_FLOAT_EQ(Value(*model, "ParamMouthB"), 0.0f);
  // Now 1.5 s in. The same lip value has moved to the second id, and the first has gone back to 0
  // instead of keeping its last value.
  Run(1.0);
  EXPECT_FLOAT_EQ(Value(*model, "ParamMouthA"), 0.0f);
  EXPECT_FLOAT_EQ(Value(*model, "ParamMouthB"), 0.8f);
}

TEST_F(ModelMotionTest, HitAreasFollowThePlacementAndNeedFullOpacity) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Still", kMotionChained);
  model->placement.x = 640.0f;
  model->placement.y = 360.0f;
  Run(0.1);
  EXPECT_TRUE(model->HitAreaTest("Head", 0.0f, 0.0f));
  EXPECT_TRUE(model->HitAreaTest("Head", 0.45f, -0.45f));
  EXPECT_FALSE(model->HitAreaTest("Head", 0.6f, 0.0f));
  EXPECT_FALSE(model->HitAreaTest("Body", 0.0f, 0.0f));
  // The head reaches 0.5 view units from its centre, so 0.45 hits and 0.6 misses. Doubling the
  // scale stretches that to 1.0, and 0.9 hits without another update.
  model->placement.scale_x = 2.0f;
  EXPECT_TRUE(model->HitAreaTest("Head", 0.9f, 0.0f));
  for (const float factor : {0.0f, 0.5f}) {
    model->opacity_factor = factor;
    Run(0.1);
    EXPECT_FALSE(model->HitAreaTest("Head", 0.0f, 0.0f)) << factor;
  }
}

TEST_F(ModelMotionTest, ACopyTakesPlacementMotionsAndExpressions) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  model->PlayMotionGroup("Tap", kMotionQueued);
  model->SetExpressionByName("blush");
  // Every field gets a different value, so two swapped in copying would show. The sixth is scale_y
  // and the last is rotation.
  model->placement = {1, 2, 3, 4, 5, 6, 0.5f};
  model->opacity_factor = 0.25f;
  model->set_look_weight(0.4f);
  auto* copy = new LAppModel();
  ASSERT_TRUE(model->DuplicateInto(*copy));
  EXPECT_EQ(LAppModelManager::GetInstance()->models().back(), copy);
  EXPECT_TRUE(copy->initialized());
  // The original has "Tap" queued over "Idle". The copy takes the group being played as its base
  // and has no queue, so it does not hand back to "Idle".
  EXPECT_EQ(copy->base_group(), "Tap");
  EXPECT_EQ(copy->queued_group(), "");
  EXPECT_EQ(copy->last_group(), "Tap");
  EXPECT_EQ(copy->current_index(), 0);
  EXPECT_FLOAT_EQ(copy->placement.rotation, 0.5f);
  EXPECT_FLOAT_EQ(copy->placement.scale_y, 6.0f);
  EXPECT_FLOAT_EQ(copy->opacity_factor, 0.25f);
  EXPECT_FLOAT_EQ(copy->look_weight(), 0.4f);
  EXPECT_EQ(copy->part_expressions(), (std::vector<std::string>{"", "blush"}));
}

TEST_F(ModelMotionTest, StopAllSetsThePendingFlagWithTheRestartSwitch) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Idle", kMotionChained);
  model->StopAllMotions();
  EXPECT_TRUE(model->motion_manager().finished());
  EXPECT_FALSE(model->stop_pending);
  model->stop_on_restart = true;
  // Nothing is playing any more, yet the flag is still set: it depends on the switch, not on a
  // motion having been stopped.
  model->StopAllMotions();
  EXPECT_TRUE(model->stop_pending);
}

TEST_F(ModelMotionTest, LookWeightScalesTheMouseFollow) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Quiet", kMotionChained);  // no breathing on the angles
  model->set_drag_target(1.0f, 0.0f);
  model->set_look_weight(0.5f);
  Run(3.0);
  // The weight leaves the stored target at 1.0 and acts on the way to the parameters: 1.0 times
  // 0.5 gives the eyeball 0.5.
  EXPECT_NEAR(model->drag_target_x(), 1.0f, 1e-3f);
  EXPECT_NEAR(Value(*model, "ParamAngleX"), 15.0f, 0.05f);
  EXPECT_NEAR(Value(*model, "ParamEyeBallX"), 0.5f, 0.01f);
}

}  // namespace

}  // namespace lapp_model_test
