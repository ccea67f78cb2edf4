// Motions: the curve shapes, looping, the fade weights, the caller's fade times, events and the
// model curves on the effect ids.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/model/model_fixture.h"
#include "script/model/runtime/motion.h"
#include "script/model/runtime/motion_manager.h"
#include "script/model/runtime/user_model.h"

namespace tovrane::charmodel {
namespace {

using test::fixture_model;

// Parses an inline motion text for tests that examine motions at three levels. Curve shapes are
// read straight from the parsed data, without a model. Fades and looping go through a manager
// whose step reloads the saved parameters, updates and reads one value. Effect ids and the wave
// fixture call apply() with an explicit time and weight, while the event test needs a whole user
// model, because that is where fired events arrive.
std::shared_ptr<Motion> motion_of(const std::string& text) {
  return std::make_shared<Motion>(read_motion_file(text.data(), text.size()));
}

float ease(float progress) { return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * progress); }

// The keys are a JSON array pasted into the curve's text, so each row can bring its own shape.
struct CurveCase {
  const char* name;
  const char* keys;
  float time;
  float value;
};

class CurveShapeTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveShapeTest, GivesTheKnownValue) {
  const CurveCase& c = GetParam();
  const auto motion = motion_of(std::string(R"({"Duration": 4, "Curves": [{"Target": "Parameter", "Id": "ParamOpen", "Keys": )") +
                                c.keys + "}]}");
  // Asking the curve itself leaves out fades, looping and the model, so a failure here points at
  // the interpolation.
  EXPECT_NEAR(motion->data().curves[0].value_at(c.time), c.value, 1e-4f);
}

// At 2.5 seconds three quarters of the way from key 1 to key 3 has passed: 2 + 4 x 0.75 = 5.
constexpr const char* kLinear = R"([{"Time": 1, "Value": 2}, {"Time": 3, "Value": 6}])";
// The curve name on a key shapes the stretch from that key to the next one, so the last key needs
// none.
constexpr const char* kStep = R"([{"Time": 1, "Value": 2, "Curve": "Step"}, {"Time": 3, "Value": 6}])";
constexpr const char* kInverseStep = R"([{"Time": 1, "Value": 2, "Curve": "InverseStep"}, {"Time": 3, "Value": 6}])";
// Handles a third and two thirds of the way in time: the time is the curve parameter itself.
constexpr const char* kBezier =
    R"([{"Time": 0, "Value": 0, "Curve": "Bezier", "Handles": [0.33333333, 1, 0.66666667, 1]}, {"Time": 1, "Value": 0}])";

// Outside the keys the nearest key's value is held. For the Bezier both end values are 0 and both
// handles 1, so the curve reduces to 3t(1 - t): 0.75 at one half and 0.5625 at one quarter.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CurveShapeTest,
    ::testing::Values(CurveCase{"LinearBeforeTheFirstKey", kLinear, 0.0f, 2.0f},
                      CurveCase{"LinearAtTheFirstKey", kLinear, 1.0f, 2.0f},
                      CurveCase{"LinearBetween", kLinear, 2.5f, 5.0f},
                      CurveCase{"LinearAfterTheLastKey", kLinear, 3.5f, 6.0f},
                      CurveCase{"StepKeepsTheEarlierValue", kStep, 2.9f, 2.0f},
                      CurveCase{"StepReachesTheLaterAtItsKey", kStep, 3.0f, 6.0f},
                      CurveCase{"InverseStepTakesTheLaterValue", kInverseStep, 1.1f, 6.0f},
                      CurveCase{"BezierAtItsMidpoint", kBezier, 0.5f, 0.75f},
                      CurveCase{"BezierAtAQuarter", kBezier, 0.25f, 0.5625f}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

class MotionTest : public ::testing::Test {
 protected:
  // Taken while the model is at its defaults, so each later load starts from them.
  void SetUp() override { model->save_parameters(); }
  // One manager step from the saved defaults, as the model's frame does it.
  float step(float dt, const char* parameter = "ParamOpen") {
    // Restoring first keeps the weights readable: a weight of 0.5 on the value 10 gives 5 only
    // when the blend starts from 0.
    model->load_parameters();
    manager.update(*model, dt);
    return model->parameter_value(get_id(parameter));
  }
  std::unique_ptr<Model> model = fixture_model();
  MotionManager manager;
};

// A constant 10 on "ParamOpen" (which rests at 0): the value shows the weight.
std::shared_ptr<Motion> constant_motion(float duration, float fade_in, float fade_out, bool loop = false) {
  // The loop flag is written out as a word because std::to_string on a bool would give 1 or 0,
  // which are JSON numbers and not booleans.
  return motion_of(R"({"Duration": )" + std::to_string(duration) + R"(, "Loop": )" + (loop ? "true" : "false") +
                   R"(, "FadeInTime": )" + std::to_string(fade_in) + R"(, "FadeOutTime": )" + std::to_string(fade_out) +
                   R"(, "Curves": [{"Target": "Parameter", "Id": "ParamOpen", "Keys": [{"Time": 0, "Value": 10}]}]})");
}

// The step of zero length starts the motion's clock at weight 0. The following quarter seconds
// then fall on progress 0.25, 0.5, 0.75 and 1 of the one-second fade.
TEST_F(MotionTest, FadeInWeightsAtQuarterPoints) {
  manager.start(constant_motion(10, 1, 0), false, 1);
  EXPECT_NEAR(step(0.0f), 0.0f, 1e-4f);
  EXPECT_NEAR(step(0.25f), 10 * ease(0.25f), 1e-4f);
  EXPECT_NEAR(step(0.25f), 5.0f, 1e-4f);
  EXPECT_NEAR(step(0.25f), 10 * ease(0.75f), 1e-4f);
  EXPECT_NEAR(step(0.25f), 10.0f, 1e-4f);
}

// The weight follows the time left: at 3.25 of 4 seconds, 0.75 of the fade remains, giving about
// 8.54. The motion is still listed at 3.75 seconds and finishes on reaching 4.
TEST_F(MotionTest, FadeOutCountsDownOverTheLastFadeOutTime) {
  manager.start(constant_motion(4, 0, 1), false, 1);
  EXPECT_NEAR(step(0.0f), 10.0f, 1e-4f);
  EXPECT_NEAR(step(3.0f), 10.0f, 1e-4f);
  EXPECT_NEAR(step(0.25f), 10 * ease(0.75f), 1e-4f);
  EXPECT_NEAR(step(0.25f), 5.0f, 1e-4f);
  EXPECT_NEAR(step(0.25f), 10 * ease(0.25f), 1e-4f);
  EXPECT_FALSE(manager.finished());
  step(0.25f);
  EXPECT_TRUE(manager.finished());
}

// The file asks for one second each way. With the fade-in replaced by 2, half a second is progress
// 0.25 instead of 0.5. At 3.9 seconds the file's fade-out would have left about 0.25, but with the
// time set to 0 the value stays at 10.
TEST_F(MotionTest, FadeTimesSetByTheCallerReplaceTheFiles) {
  const auto motion = constant_motion(4, 1, 1);
  motion->set_fade_in_time(2.0f);
  motion->set_fade_out_time(0.0f);
  manager.start(motion, false, 1);
  step(0.0f);
  EXPECT_NEAR(step(0.5f), 10 * ease(0.25f), 1e-4f);
  EXPECT_NEAR(step(1.5f), 10.0f, 1e-4f);
  EXPECT_NEAR(step(1.9f), 10.0f, 1e-4f);  // no fade-out before the end
}

// The curve rises by 4 a second. The last step reaches 6.75 seconds, which is 0.75 into a turn and
// gives 3; a step may therefore jump over more than one whole turn.
TEST_F(MotionTest, LoopingWrapsTheMotionTime) {
  const auto motion = motion_of(R"({"Duration": 2, "Loop": true, "FadeInTime": 0, "FadeOutTime": 0,
      "Curves": [{"Target": "Parameter", "Id": "ParamOpen", "Keys": [{"Time": 0, "Value": 0}, {"Time": 2, "Value": 8}]}]})");
  manager.start(motion, false, 1);
  EXPECT_NEAR(step(0.0f), 0.0f, 1e-4f);
  EXPECT_NEAR(step(1.0f), 4.0f, 1e-4f);
  EXPECT_NEAR(step(1.5f), 2.0f, 1e-4f);  // 2.5 s is 0.5 s into the second turn
  EXPECT_NEAR(step(4.25f), 3.0f, 1e-4f);
  EXPECT_FALSE(manager.finished());
}

TEST_F(MotionTest, WaveFixtureMovesParametersAndPartOpacity) {
  const std::string bytes = test::read_fixture("wave.anim.json");
  const auto motion = std::make_shared<Motion>(read_motion_file(bytes.data(), bytes.size()));
  // The time is passed in directly and goes back from 1.5 to 1.0 further down, so the result
  // depends on the given time and not on the order of calls.
  motion->apply(*model, 0.5f, 1.0f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamSway")), 0.0f, 1e-5f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamOpen")), 0.0f, 1e-5f);  // a step
  motion->apply(*model, 1.5f, 1.0f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamSway")), 0.5f, 1e-5f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamOpen")), 10.0f, 1e-5f);
  // Handles (0.5, 1) and (1.5, 0) on the way from 1 to 0 over two seconds: the curve's middle
  // falls at one second, at 0.5.
  motion->apply(*model, 1.0f, 1.0f);
  EXPECT_NEAR(model->part_opacity(get_id("PartHair")), 0.5f, 1e-4f);
  // The reload brings the opacity back to 1, and half weight then lands midway between 1 and 0.5,
  // at 0.75. Without it the blend would start from 0.5 and stay there.
  model->load_parameters();
  motion->apply(*model, 1.0f, 0.5f);
  EXPECT_NEAR(model->part_opacity(get_id("PartHair")), 0.75f, 1e-3f);
}

// Records the text of each event in arrival order, so tests can check both how often an event
// fires and what it says.
class EventModel : public UserModel {
 public:
  void motion_event_fired(const std::string& text) override { fired.push_back(text); }
  std::vector<std::string> fired;
};

TEST(MotionEventTest, AnEventFiresOnceWhenAnUpdatePassesIt) {
  EventModel owner;
  const std::string mesh = test::read_fixture("fixture.mesh.json");
  owner.load_model(mesh.data(), mesh.size());
  const std::string bytes = test::read_fixture("wave.anim.json");
  owner.motion_manager().start(owner.load_motion(bytes.data(), bytes.size(), "wave"), true, 1);
  // These steps add up to 1.4 seconds, still short of the event; the first one, of zero length,
  // starts the clock.
  for (const float dt : {0.0f, 1.0f, 0.4f}) owner.motion_manager().update(*owner.model(), dt);
  EXPECT_TRUE(owner.fired.empty());
  owner.motion_manager().update(*owner.model(), 0.2f);  // 1.6 s
  ASSERT_EQ(owner.fired.size(), 1u);
  EXPECT_EQ(owner.fired[0], "wave ends");
  // The time moves on to 2.3 seconds, well past the event, to show that it is not repeated on
  // later updates.
  owner.motion_manager().update(*owner.model(), 0.2f);
  owner.motion_manager().update(*owner.model(), 0.5f);
  EXPECT_EQ(owner.fired.size(), 1u);
}

// The two model curves combine differently with the parameter: the eye blink value multiplies it,
// the lip sync value is added. The effect ids name the receiving parameters, eyes first and lips
// second, and must be set before applying. At weight 0.5 each ends halfway: 1 towards 0.5 is 0.75,
// and 0 towards 0.6 is 0.3.
TEST_F(MotionTest, ModelCurvesReachTheEffectIds) {
  const auto motion = motion_of(R"({"Duration": 1, "Curves": [
      {"Target": "Model", "Id": "EyeBlink", "Keys": [{"Time": 0, "Value": 0.5}]},
      {"Target": "Model", "Id": "LipSync", "Keys": [{"Time": 0, "Value": 0.6}]}]})");
  motion->set_effect_ids({get_id("ParamEyeLOpen")}, {get_id("ParamMouthOpenY")});
  motion->apply(*model, 0.0f, 1.0f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamEyeLOpen")), 0.5f, 1e-6f);   // 1 x 0.5
  EXPECT_NEAR(model->parameter_value(get_id("ParamMouthOpenY")), 0.6f, 1e-6f);  // 0 + 0.6
  model->load_parameters();
  motion->apply(*model, 0.0f, 0.5f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamEyeLOpen")), 0.75f, 1e-6f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamMouthOpenY")), 0.3f, 1e-6f);
}

}  // namespace
}  // namespace tovrane::charmodel
