// The core model: deformation by parameter keys, opacities, draw order, parameter arithmetic
// and the saved state.
#include <gtest/gtest.h>

#include "script/model/runtime/model.h"
#include "script/model/model_fixture.h"

namespace tovrane::charmodel {
namespace {

using test::fixture_model;

// Sets parameters on a fresh fixture model, updates it where deformation is needed, and compares
// the resulting vertices, opacities and order with worked-out numbers. Changed parameters show in
// the vertices and render opacities after update(), whereas parameter values can be read back at
// once. Each row of this table gives two parameter inputs and the expected state of one drawable.
// The remaining tests cover weighted writes, unknown ids, saving and loading, shared ids and the
// mesh data kept from the file.
struct DeformCase {
  const char* name;
  float sway, open;
  float x0, y0, x2, y2;  // vertices 0 and 2 of "Face"
  float opacity;
};

class DeformTest : public ::testing::TestWithParam<DeformCase> {};

// Positions are x and y pairs, so three vertices make six floats and vertex 2 sits at indices 4
// and 5.
TEST_P(DeformTest, FaceFollowsBothKeys) {
  const DeformCase& c = GetParam();
  auto model = fixture_model();
  model->set_parameter(get_id("ParamSway"), c.sway);
  model->set_parameter(get_id("ParamOpen"), c.open);
  model->update();
  const std::int32_t face = model->drawable_index(get_id("Face"));
  ASSERT_EQ(face, 0);
  const auto positions = model->vertex_positions(face);
  ASSERT_EQ(positions.size(), 6u);
  EXPECT_NEAR(positions[0], c.x0, 1e-5f);
  EXPECT_NEAR(positions[1], c.y0, 1e-5f);
  EXPECT_NEAR(positions[4], c.x2, 1e-5f);
  EXPECT_NEAR(positions[5], c.y2, 1e-5f);
  // 0.5 (its own) x 0.8 (its owning part's) x the keys' opacities
  EXPECT_NEAR(model->render_opacity(face), c.opacity, 1e-5f);
}

// Sway -1 halves the opacity, so 0.5 x 0.8 x 0.5 = 0.2; halfway to it the key opacity is 0.75,
// giving 0.3. Opening fully moves the y of vertex 2 by 20 and also halves the opacity. With both
// at their last values that y is 10 + 2 + 20 = 32. Sway 3 and open -4 give the same result as 1
// and 0, as inputs beyond the keys are clamped.
INSTANTIATE_TEST_SUITE_P(
    Keys, DeformTest,
    ::testing::Values(DeformCase{"AtRest", 0, 0, 0, 0, 0, 10, 0.4f},
                      DeformCase{"AtTheLastSwayValue", 1, 0, 10, 2, 10, 12, 0.4f},
                      DeformCase{"AtTheFirstSwayValue", -1, 0, -10, 0, -10, 10, 0.2f},
                      DeformCase{"BetweenSwayValues", -0.5f, 0, -5, 0, -5, 10, 0.3f},
                      DeformCase{"BetweenUpperSwayValues", 0.5f, 0, 5, 1, 5, 11, 0.4f},
                      DeformCase{"BeyondTheRangeClamped", 3, -4, 10, 2, 10, 12, 0.4f},
                      DeformCase{"HalfOpen", 0, 5, 0, 0, 0, 20, 0.3f},
                      DeformCase{"BothKeysAdd", 1, 10, 10, 2, 10, 32, 0.2f}),
    [](const ::testing::TestParamInfo<DeformCase>& info) { return std::string(info.param.name); });

TEST(ModelTest, PartOpacityMultipliesIntoTheDrawables) {
  auto model = fixture_model();
  model->set_part_opacity(get_id("PartBody"), 0.5f);
  model->set_parameter(get_id("ParamSway"), -1.0f);
  model->update();
  EXPECT_NEAR(model->render_opacity(0), 0.5f * 0.5f * 0.5f, 1e-6f);
  EXPECT_NEAR(model->render_opacity(model->drawable_index(get_id("Back"))), 1.0f, 1e-6f);  // no part
}

// The list holds drawable indices, not ids. "Face" has index 0 yet comes after "Back", so the draw
// order takes precedence over the index.
TEST(ModelTest, DrawOrderFollowsOrderWithTiesInFileOrder) {
  auto model = fixture_model();
  const auto order = model->render_order();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], model->drawable_index(get_id("Back")));
  EXPECT_EQ(order[1], model->drawable_index(get_id("Face")));
  EXPECT_EQ(order[2], model->drawable_index(get_id("Hair")));
}

// A weighted set blends from the current value: 0.8 x 0.5 + 0.4 x 0.5 = 0.6. A weighted add scales
// just the added amount: 0 + 4 x 0.5 = 2.
TEST(ModelTest, ParametersSetWithWeightsAndAdd) {
  auto model = fixture_model();
  const Id* sway = get_id("ParamSway");
  model->set_parameter(sway, 0.8f, 1.0f);
  EXPECT_FLOAT_EQ(model->parameter_value(sway), 0.8f);
  model->set_parameter(sway, 0.4f, 0.5f);
  EXPECT_FLOAT_EQ(model->parameter_value(sway), 0.6f);
  const Id* open = get_id("ParamOpen");
  model->add_parameter(open, 4.0f, 0.5f);
  EXPECT_FLOAT_EQ(model->parameter_value(open), 2.0f);
  EXPECT_FLOAT_EQ(model->parameter_value(get_id("ParamEyeLOpen")), 1.0f);  // its default
}

// Writes to an id the model lacks are dropped without an error, and reads give 0, or -1 for an
// index.
TEST(ModelTest, UnknownIdsReadZeroAndAreIgnored) {
  auto model = fixture_model();
  const Id* unknown = get_id("ParamNobodyHas");
  model->set_parameter(unknown, 5.0f);
  model->add_parameter(unknown, 5.0f);
  model->multiply_parameter(unknown, 5.0f);
  model->set_part_opacity(unknown, 0.5f);
  EXPECT_EQ(model->parameter_value(unknown), 0.0f);
  EXPECT_EQ(model->part_opacity(unknown), 0.0f);
  EXPECT_EQ(model->drawable_index(unknown), -1);
  // Comparing the whole parameter list with its defaults shows that none of the ignored writes
  // landed on a neighbouring parameter.
  for (std::int32_t i = 0; i < model->parameter_count(); ++i)
    EXPECT_EQ(model->parameter_value(i), model->parameter_info(i).default_value);
}

// The saved values differ both from the defaults and from the later writes, so the final reads can
// match only if the load brings back the snapshot. Part opacity belongs to that snapshot along
// with the parameters.
TEST(ModelTest, LoadRestoresTheLastSavedValuesAndPartOpacities) {
  auto model = fixture_model();
  const Id* sway = get_id("ParamSway");
  const Id* body = get_id("PartBody");
  model->set_parameter(sway, 0.3f);
  model->set_part_opacity(body, 0.1f);
  model->save_parameters();
  model->set_parameter(sway, -0.9f);
  model->set_part_opacity(body, 0.7f);
  model->load_parameters();
  EXPECT_FLOAT_EQ(model->parameter_value(sway), 0.3f);
  EXPECT_FLOAT_EQ(model->part_opacity(body), 0.1f);
}

// Ids are compared by address, so one name must give one pointer. The second name is put together
// at run time, which rules out a match that rests on both calls sharing a string literal.
TEST(ModelTest, OneIdANameForTheWholeProcess) {
  EXPECT_EQ(get_id("ParamSway"), get_id(std::string("Param") + "Sway"));
  EXPECT_NE(get_id("ParamSway"), get_id("ParamOpen"));
  EXPECT_EQ(get_id("ParamOpen")->name(), "ParamOpen");
}

// Canvas sizes are compared exactly, since 200 and 400 have exact float values.
TEST(ModelTest, KeepsTheCanvasAndMeshes) {
  auto model = fixture_model();
  EXPECT_EQ(model->canvas_width(), 200.0f);
  EXPECT_EQ(model->canvas_height(), 400.0f);
  const std::int32_t back = model->drawable_index(get_id("Back"));
  EXPECT_EQ(model->vertex_count(back), 4);
  EXPECT_EQ(model->drawable(back).indices.size(), 6u);
  EXPECT_EQ(model->drawable(back).blend, BlendMode::Multiply);
  EXPECT_EQ(model->drawable(back).texture, 1);
}

}  // namespace
}  // namespace tovrane::charmodel
