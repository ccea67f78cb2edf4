// The random real from the global generator, and the direction of two angles.
#include <gtest/gtest.h>

#include <numbers>

#include "effect/channels/random_direction.h"
#include "tlib/sys/random.h"

namespace ef = tovrane::efEffect;

namespace {

// The generator is shared by the whole process, so its state is put back after a test; otherwise
// the fixed seed would carry over into later tests.
class RandomRealTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = global_xorshift128(); }
  void TearDown() override { global_xorshift128() = saved_; }
  xorshift128_t saved_{};
};

TEST_F(RandomRealTest, TakesTwoStepsOfTheGlobalState) {
  global_xorshift128() = {1, 2, 3, 4};
  // Draws 2061 and 6175: u = (2061 + 6175 * 2^32) / 2^64.
  EXPECT_DOUBLE_EQ(ef::RandomReal(10.0, 20.0), 10.000014377292247);
  // A step moves the state down one place and puts the draw in w. After two steps the old z and w
  // are in x and y, and the two draws are in z and w.
  const xorshift128_t after = global_xorshift128();
  EXPECT_EQ(after.x, 3u);
  EXPECT_EQ(after.y, 4u);
  EXPECT_EQ(after.z, 2061u);
  EXPECT_EQ(after.w, 6175u);
}

TEST_F(RandomRealTest, EqualBoundsGiveThatValue) {
  // An exact comparison is right here: the range is zero, so the draw cannot change the result.
  EXPECT_EQ(ef::RandomReal(2.5, 2.5), 2.5);
}

TEST(DirectionFromAngles, TurnsAboutTheVerticalThenRaises) {
  const float half_pi = std::numbers::pi_v<float> / 2.0f;
  const D3DXVECTOR3 turned = ef::DirectionFromAngles(half_pi, 0.0f);
  EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
  EXPECT_NEAR(turned.y, 0.0f, 1e-6f);
  EXPECT_NEAR(turned.z, 1.0f, 1e-6f);
  // At an elevation of a quarter turn the horizontal part shrinks to cos(pi / 2) = 0, leaving only
  // y.
  const D3DXVECTOR3 raised = ef::DirectionFromAngles(0.0f, half_pi);
  EXPECT_NEAR(raised.x, 0.0f, 1e-6f);
  EXPECT_NEAR(raised.y, 1.0f, 1e-6f);
}

}  // namespace
