// The eye blink and the breathing on a loaded model.
#include "script/model/parameter_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "lapp_model_fixture.h"

namespace parameter_drivers_test {

using namespace tovrane::script;

namespace {

// Loads a model, plays a motion group on it, advances time and compares the blink and breath
// drivers' own fields with the parameters they write. The blink stays off while a motion plays and
// takes over once the motion manager has finished. Breathing is held back in the same period and
// then fades in, while the angle sway runs on. References to the drivers are taken after loading
// and belong to that model.
class DriverTest : public test::LAppModelTest {};

TEST_F(DriverTest, TheBlinkWaitsForTheMotionAndBlinksFromTheRestingValue) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Eyes", kMotionChained);  // left eye at 0.6, then ten seconds idle
  EyeBlinkEx& blink = *model->eye_blink();
  Run(0.5);
  EXPECT_FALSE(blink.switched_on);
  EXPECT_EQ(blink.user_time, 0.0f);  // nothing while the motion plays
  Run(0.65);
  ASSERT_TRUE(model->motion_manager().finished());
  EXPECT_TRUE(blink.switched_on);
  // The weights are captured as the blink switches on: 0.6 is the value the motion left on the
  // left eye, and 1 is that of the other eye.
  EXPECT_EQ(blink.weights, (std::vector<float>{0.6f, 1.0f}));
  // The starting values are the opposite extremes, so the first sample replaces them. The loop
  // covers 8 seconds, more than the 7.05 that the wait formula in the next test gives for a draw
  // equal to its divisor, so a blink has time to close.
  float lowest = 1.0f, highest = 0.0f;
  for (int frame = 0; frame < 160; ++frame) {
    LAppModelManager::GetInstance()->UpdateAllModels(0.05);
    lowest = std::min(lowest, Value(*model, "ParamEyeLOpen"));
    highest = std::max(highest, Value(*model, "ParamEyeLOpen"));
  }
  // The eye reopens to its captured 0.6 and not to 1, because the blink scales the resting value.
  EXPECT_FLOAT_EQ(highest, 0.6f);
  EXPECT_FLOAT_EQ(lowest, 0.0f);
}

TEST_F(DriverTest, TheFirstIdleUpdateRestartsTheBlinkWithANewWait) {
  LAppModel* model = Load();
  EyeBlinkEx& blink = *model->eye_blink();
  // A state in mid-blink and an old time are planted here, so that the restart leaves a visible
  // change.
  blink.state = EyeBlinkEx::kClosed;
  blink.user_time = 5.0f;
  model->PlayMotionGroup("Still", kMotionChained);
  // The loop stops on the very frame that switches the blink on, before later frames can move its
  // state along. The limit of 40 frames is 2 seconds.
  for (int frame = 0; frame < 40 && !blink.switched_on; ++frame) LAppModelManager::GetInstance()->UpdateAllModels(0.05);
  ASSERT_TRUE(model->motion_manager().finished());
  EXPECT_EQ(blink.state, EyeBlinkEx::kInterval);
  // The first draw of the generator seeded with 1 is 41.
  EXPECT_NEAR(blink.next_blink_time, 0.05f + 7.0f * 41.0f / 32767.0f, 1e-4f);
}

TEST_F(DriverTest, BreathFadesInAfterAMotionWhileTheAnglesKeepTheirWeight) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Still", kMotionChained);
  BreathEx& breath = *model->breath();
  // Both helpers read the driver's current time when called, so they follow the clock instead of
  // fixing one moment. The angle swings between -7.5 and 7.5, and the breathing value between 0
  // and 1 before its weight of 0.5.
  const auto angle = [&] { return 0.5f * 15.0f * std::sin(breath.current_time * 2.0f * 3.14159f / 6.5345f); };
  const auto breathing = [&] { return 0.5f + 0.5f * std::sin(breath.current_time * 2.0f * 3.14159f / 3.2345f); };
  Run(0.5);
  EXPECT_FLOAT_EQ(Value(*model, "ParamBreath"), 0.0f);  // held out while the motion plays
  EXPECT_NEAR(Value(*model, "ParamAngleX"), angle(), 1e-4f);
  Run(0.65);
  ASSERT_TRUE(breath.fade_on);
  Run(0.5);
  // The fade's progress is taken from the driver, as the frame on which it began is not known
  // exactly. The bounds then make sure the check happens in mid-fade, where a missing fade would
  // show.
  const float part = breath.elapsed_fade_time / breath.fade_duration;
  EXPECT_GT(part, 0.3f);
  EXPECT_LT(part, 0.7f);
  EXPECT_NEAR(Value(*model, "ParamBreath"), part * 0.5f * breathing(), 1e-4f);
  EXPECT_NEAR(Value(*model, "ParamAngleX"), angle(), 1e-4f);
  Run(1.0);
  EXPECT_NEAR(Value(*model, "ParamBreath"), 0.5f * breathing(), 1e-4f);
}

// Here the angle stays at 0 as well, unlike in the previous test, so the motion's weight governs
// both outputs. Asserting on each of the 60 frames stops at the first failure and names its frame.
TEST_F(DriverTest, ABreathWeightOfZeroSilencesBreathing) {
  LAppModel* model = Load();
  model->PlayMotionGroup("Quiet", kMotionChained);
  for (int frame = 0; frame < 60; ++frame) {
    LAppModelManager::GetInstance()->UpdateAllModels(0.05);
    ASSERT_EQ(Value(*model, "ParamBreath"), 0.0f) << frame;
    ASSERT_EQ(Value(*model, "ParamAngleX"), 0.0f) << frame;
  }
}

}  // namespace

}  // namespace parameter_drivers_test
