// The swirl's pivot channel: the pivot circles once from the start angle to the end angle while
// its radius runs from the first to the second value, and the channel never ends a particle.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effect/channels/orbit_pivot_channel.h"
#include "effect/easing/effect_easing.h"

namespace orbit_pivot_channel_test {

namespace ef = tovrane::efEffect;

constexpr float kPivotPi = std::numbers::pi_v<float>;

struct PivotCase {
  double clock;  // of a life of 0.3 s
  float x, y;
};

class OrbitPivot : public ::testing::TestWithParam<PivotCase> {};

// The swirl of knife skill 04: angles pi / 2 to 5 pi / 2 at radius 0.5 throughout.
TEST_P(OrbitPivot, CirclesOnceAtHalfSize) {
  const float start[2] = {kPivotPi / 2.0f, 5.0f * kPivotPi / 2.0f};
  const float radius[2] = {0.5f, 0.5f};
  float out[2] = {9.0f, 9.0f};
  EXPECT_TRUE(ef::TrackOrbitPivot2(out, start, GetParam().clock, 0.3, tovrane::EaseLinear, radius, nullptr));
  EXPECT_NEAR(out[0], GetParam().x, 1e-6f);
  EXPECT_NEAR(out[1], GetParam().y, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Swirl, OrbitPivot,
                         ::testing::Values(PivotCase{0.0, 0.5f, 0.0f}, PivotCase{0.075, 0.0f, 0.5f},
                                           PivotCase{0.15, -0.5f, 0.0f}, PivotCase{0.225, 0.0f, -0.5f},
                                           PivotCase{0.3, 0.5f, 0.0f}));

TEST(OrbitPivotRadius, RunsFromTheFirstValueToTheSecondByTheEasing) {
  const float start[2] = {0.0f, kPivotPi};
  const float radius[2] = {1.0f, 3.0f};
  float out[2] = {};
  // Square root easing at a quarter of the life: e = 0.5, angle pi / 2, radius 2.
  EXPECT_TRUE(ef::TrackOrbitPivot2(out, start, 0.25, 1.0, tovrane::EaseSquareRoot, radius, nullptr));
  EXPECT_NEAR(out[0], 2.0f, 1e-6f);
  EXPECT_NEAR(out[1], 0.0f, 1e-6f);
  // Past the life it keeps answering true.
  EXPECT_TRUE(ef::TrackOrbitPivot2(out, start, 2.0, 1.0, tovrane::EaseLinear, radius, nullptr));
}

}  // namespace orbit_pivot_channel_test
