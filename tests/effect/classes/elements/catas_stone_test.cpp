// A falling stone of the big special effects: a one-box stone model with its material text,
// hidden until the first update, falling by t squared of its drop while it turns, and ending at
// its duration; without its model it ends at once.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect/classes/elements/special_fire.h"
#include "field/field_fixture.h"

namespace catas_stone_test {
namespace {

using namespace tovrane;

class CatasStoneTest : public field_test::FieldTest {
 protected:
  void SetUp() override {
    field_test::FieldTest::SetUp();
    Write("stone.x", object_test::Fixture("cube.x"), "@material Red\n@blend alpha\n");
  }
  // Where the model's world matrix puts the model's origin.
  static D3DXVECTOR3 Placed(const efEffect::CCatasStone& stone) {
    const D3DXMATRIX& m = stone.mesh.model->model()->transform;
    return {m._41, m._42, m._43};
  }
  // Runs the stone to a clock as the effect table does.
  static bool RunTo(efEffect::CCatasStone& stone, const double clock) {
    const double dt = clock - stone.clock;
    stone.clock = clock;
    return stone.Update(dt);
  }
};

TEST_F(CatasStoneTest, AStoneDroppingTwentyIsFiveLowerAtHalfTimeAndEndsTwentyLower) {
  const D3DXVECTOR3 at(1.0f, 30.0f, 2.0f);
  std::unique_ptr<efEffect::CCatasStone> stone(new efEffect::CCatasStone(u"stone", {2.0f, 2.0f, 2.0f}, at, -20.0f, 3.0f, 2.0));
  ASSERT_NE(stone->mesh.model, nullptr);
  EXPECT_EQ(stone->layer, 16);
  EXPECT_EQ(stone->mesh.model->model()->transform._11, 0.0f) << "hidden until the first update";
  EXPECT_EQ(Placed(*stone), at);
  ASSERT_TRUE(RunTo(*stone, 1.0));
  EXPECT_FLOAT_EQ(stone->current_position.y, 25.0f);
  EXPECT_FLOAT_EQ(Placed(*stone).y, 25.0f);
  EXPECT_FLOAT_EQ(stone->current_angle, stone->start_angle + 1.5f);
  const D3DXMATRIX& m = stone->mesh.model->model()->transform;
  EXPECT_NEAR(m._11, 2.0f * std::cos(stone->current_angle), 1e-5f);  // scaled, then turned about y
  EXPECT_NEAR(m._22, 2.0f, 1e-5f);
  ASSERT_TRUE(RunTo(*stone, 1.998));
  EXPECT_NEAR(stone->current_position.y, 10.0f, 0.05f);
  EXPECT_FALSE(RunTo(*stone, 2.0));
}

TEST_F(CatasStoneTest, AStoneWithoutItsModelEndsAtItsFirstUpdate) {
  std::unique_ptr<efEffect::CCatasStone> stone(
      new efEffect::CCatasStone(u"missing", {1.0f, 1.0f, 1.0f}, {0.0f, 5.0f, 0.0f}, -20.0f, 1.0f, 2.0));
  EXPECT_EQ(stone->mesh.model, nullptr);
  EXPECT_FALSE(RunTo(*stone, 0.1));
}

}  // namespace
}  // namespace catas_stone_test
