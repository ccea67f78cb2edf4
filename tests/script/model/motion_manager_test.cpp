// The motion manager: priorities and reservations, fading out on a new start, handles, freeing
// auto-delete motions, finishing and stopping.
#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "script/model/model_fixture.h"
#include "script/model/runtime/motion.h"
#include "script/model/runtime/motion_manager.h"

namespace tovrane::charmodel {
namespace {

using test::fixture_model;

// Builds a motion that holds one parameter at a fixed value, so that the parameter shows directly
// how strongly the motion manager applies it. Tests start such motions at chosen priorities,
// advance the manager by time steps and watch its entries, handles and priorities. The fade-in
// time is 0, which gives full weight from the first update. Each step reloads the saved parameters
// before updating, so a value reflects the motions alone and not earlier frames.
std::shared_ptr<Motion> constant(const char* parameter, float value, float duration, float fade_out) {
  const std::string text = std::string(R"({"Duration": )") + std::to_string(duration) +
                           R"(, "FadeInTime": 0, "FadeOutTime": )" + std::to_string(fade_out) +
                           R"(, "Curves": [{"Target": "Parameter", "Id": ")" + parameter +
                           R"(", "Keys": [{"Time": 0, "Value": )" + std::to_string(value) + "}]}]}";
  return std::make_shared<Motion>(read_motion_file(text.data(), text.size()));
}

class MotionManagerTest : public ::testing::Test {
 protected:
  // The snapshot has to exist before the first step loads it; here it holds the model's defaults.
  void SetUp() override { model->save_parameters(); }
  float step(float dt, const char* parameter) {
    // The load must come before the update. Without it a fading motion would blend into its own
    // previous result, and the expected weights would no longer hold.
    model->load_parameters();
    manager.update(*model, dt);
    return model->parameter_value(get_id(parameter));
  }
  std::unique_ptr<Model> model = fixture_model();
  MotionManager manager;
};

// A new reservation has to be above both the playing and the reserved priority. After the start at
// 2, asking for 2 or 1 fails and 3 succeeds.
TEST_F(MotionManagerTest, AReservationAtOrBelowTheCurrentPriorityIsRefused) {
  EXPECT_TRUE(manager.reserve(1));
  EXPECT_FALSE(manager.reserve(1));  // not above the reserved one
  manager.start(constant("ParamOpen", 1, 5, 0), false, 2);
  EXPECT_EQ(manager.current_priority(), 2);
  EXPECT_FALSE(manager.reserve(2));
  EXPECT_FALSE(manager.reserve(1));
  EXPECT_TRUE(manager.reserve(3));
  EXPECT_EQ(manager.reserve_priority(), 3);
  manager.start(constant("ParamOpen", 1, 5, 0), false, 3);  // the reserved start clears it
  EXPECT_EQ(manager.reserve_priority(), 0);
  // Setting the reservation directly skips that comparison: 3 is accepted here although a motion
  // of priority 3 is current.
  manager.set_reserve_priority(3);
  EXPECT_EQ(manager.reserve_priority(), 3);
}

// The old motion leaves over its own fade-out time of 1 second, not the 0.5 of the motion that
// replaces it.
TEST_F(MotionManagerTest, AStartFadesTheRunningMotionOutOverItsFadeOutTime) {
  manager.start(constant("ParamOpen", 10, 60, 1.0f), false, 1);
  EXPECT_NEAR(step(0.0f, "ParamOpen"), 10.0f, 1e-4f);
  manager.start(constant("ParamSway", 1, 60, 0.5f), false, 2);
  // After 0.25 of 1 second, 0.75 of the fade is left, and the half-cosine gives a weight of about
  // 0.854. At 0.5 seconds the weight is one half, hence the 5 below.
  const float quarter = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * 0.75f);
  EXPECT_NEAR(step(0.25f, "ParamOpen"), 10.0f * quarter, 1e-4f);
  EXPECT_NEAR(step(0.25f, "ParamOpen"), 5.0f, 1e-4f);
  EXPECT_EQ(manager.entries().size(), 2u);
  step(0.5f, "ParamOpen");
  ASSERT_EQ(manager.entries().size(), 1u);  // gone at the end of its fade
  EXPECT_NEAR(step(0.1f, "ParamOpen"), 0.0f, 1e-6f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamSway")), 1.0f, 1e-6f);
}

// Equal priorities do not stop a start: start() hands out the next handle each time. The last
// motion counts as playing even before an update.
TEST_F(MotionManagerTest, HandlesCountFromOne) {
  EXPECT_EQ(manager.start(constant("ParamOpen", 1, 1, 0), false, 1), 1);
  EXPECT_EQ(manager.start(constant("ParamOpen", 1, 1, 0), false, 1), 2);
  EXPECT_EQ(manager.start(constant("ParamOpen", 1, 1, 0), true, 1), 3);
  EXPECT_TRUE(manager.is_playing(3));
}

TEST_F(MotionManagerTest, AnAutoDeleteMotionIsFreedAtItsEndAndTheManagerFinishes) {
  // A weak pointer observes the motion without keeping it alive. The inner block and the move
  // leave the manager as the owner that decides its lifetime.
  std::weak_ptr<Motion> watched;
  {
    auto motion = constant("ParamOpen", 3, 1.0f, 0.0f);
    watched = motion;
    manager.start(std::move(motion), true, 2);
  }
  bool finished_called = false;
  // The locked pointer is a temporary that ends with this statement, so it does not delay the
  // release checked below.
  watched.lock()->set_finished_handler([&](MotionBase&) { finished_called = true; });
  EXPECT_TRUE(manager.update(*model, 0.0f));
  EXPECT_TRUE(manager.update(*model, 0.5f));
  EXPECT_FALSE(watched.expired());
  EXPECT_FALSE(manager.finished());
  // The motion has reached 1.1 of its 1 second and ends in this update, which still returns true.
  // False comes with the next one, when the list is already empty.
  EXPECT_TRUE(manager.update(*model, 0.6f));
  EXPECT_TRUE(watched.expired());
  EXPECT_TRUE(finished_called);
  EXPECT_TRUE(manager.finished());
  EXPECT_EQ(manager.current_priority(), 0);
  EXPECT_FALSE(manager.update(*model, 0.1f));  // nothing left to apply
}

// Stopping skips the fade and drops both motions, whether or not they were started as auto-delete,
// and the priority falls back to 0.
TEST_F(MotionManagerTest, StopAllEndsEveryMotion) {
  manager.start(constant("ParamOpen", 1, 5, 0), true, 1);
  manager.start(constant("ParamSway", 1, 5, 0), false, 2);
  manager.update(*model, 0.1f);
  manager.stop_all();
  EXPECT_TRUE(manager.finished());
  EXPECT_EQ(manager.current_priority(), 0);
  EXPECT_FALSE(manager.is_playing(1));
}

}  // namespace
}  // namespace tovrane::charmodel
