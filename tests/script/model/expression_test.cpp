// Expressions: the three blends at full and half weight, and playing without an end.
#include <gtest/gtest.h>

#include "script/model/model_fixture.h"
#include "script/model/runtime/expression.h"
#include "script/model/runtime/motion_manager.h"

namespace tovrane::charmodel {
namespace {

// Parses the smile fixture into a new shared expression on each call, then checks what that
// expression does to a model. One parameterized test applies it directly at a given weight,
// bypassing the manager and its fades; the other hands it to a MotionManager and steps it for 100
// seconds.
std::shared_ptr<Expression> smile() {
  const std::string bytes = test::read_fixture("smile.expr.json");
  return std::make_shared<Expression>(read_expression_file(bytes.data(), bytes.size()));
}

struct BlendCase {
  const char* name;
  float weight;
  float open, eye, sway;  // Add 4 from 2; Multiply 0.5 from 1; Overwrite 0.25 from -0.75
};

class ExpressionBlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(ExpressionBlendTest, BlendsByItsKind) {
  const BlendCase& c = GetParam();
  auto model = test::fixture_model();
  model->set_parameter(get_id("ParamOpen"), 2.0f);
  model->set_parameter(get_id("ParamSway"), -0.75f);
  smile()->apply(*model, 0.0f, c.weight);
  EXPECT_NEAR(model->parameter_value(get_id("ParamOpen")), c.open, 1e-6f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamEyeLOpen")), c.eye, 1e-6f);
  EXPECT_NEAR(model->parameter_value(get_id("ParamSway")), c.sway, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Weights, ExpressionBlendTest,
                         ::testing::Values(BlendCase{"Full", 1.0f, 6.0f, 0.5f, 0.25f},
                                           BlendCase{"Half", 0.5f, 4.0f, 0.75f, -0.25f}),
                         [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST(ExpressionTest, PlaysWithoutEndWithTheFilesFadesAndDefaults) {
  const auto expression = smile();
  EXPECT_FLOAT_EQ(expression->fade_in_time(), 0.5f);
  EXPECT_FLOAT_EQ(expression->fade_out_time(), 1.0f);  // absent: one second
  auto model = test::fixture_model();
  MotionManager manager;
  manager.start(expression, false, 3);
  // One hundred one-second steps run far past both fades, so anything with an end would have
  // finished.
  for (int i = 0; i < 100; ++i) manager.update(*model, 1.0f);
  EXPECT_FALSE(manager.finished());
}

}  // namespace
}  // namespace tovrane::charmodel
