// The effects' random helpers: how many steps of the global generator each takes, their
// ranges and their shapes.
#include "effect/random/effect_random.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tlib/sys/random.h"

namespace ef = tovrane::efEffect;

namespace {

bool SameState(const xorshift128_t& a, const xorshift128_t& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Every test starts from the state {1, 2, 3, 4}, whose first two draws are 2061 and 6175, so exact
// results can be written down. The generator is global, so its state is saved and put back for the
// tests that follow. A helper's number of steps is checked by comparing the global state with
// After(n), taken before the call.
class EffectRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = global_xorshift128();
    global_xorshift128() = {1, 2, 3, 4};
  }
  void TearDown() override { global_xorshift128() = saved_; }
  // The global state after `steps` steps from the current one.
  static xorshift128_t After(int steps) {
    // This steps a copy, so asking for a later state does not move the generator itself.
    xorshift128_t state = global_xorshift128();
    while (steps-- > 0) xorshift128_step(state);
    return state;
  }
  xorshift128_t saved_{};
};

// The first draw supplies the low 32 bits and the second the high 32 bits of a 64-bit value, which
// is then scaled into 0 to 1.
TEST_F(EffectRandomTest, Random01TakesTwoSteps) {
  const xorshift128_t expected = After(2);
  // Draws 2061 and 6175: (2061 + 6175 x 2^32) / 2^64.
  EXPECT_DOUBLE_EQ(ef::Random01(), (2061.0 + 6175.0 * 4294967296.0) / 18446744073709551616.0);
  EXPECT_TRUE(SameState(global_xorshift128(), expected));
}

TEST_F(EffectRandomTest, BetweenReversedBoundsLiesInTheSmallerToTheLarger) {
  for (int i = 0; i < 200; ++i) {
    // Taken anew in each round, because every call moves the generator two steps on.
    const xorshift128_t expected = After(2);
    const double value = ef::RandomBetween(2.0, 1.0);
    EXPECT_GE(value, 1.0);
    EXPECT_LT(value, 2.0);
    EXPECT_TRUE(SameState(global_xorshift128(), expected));
  }
}

TEST_F(EffectRandomTest, BetweenEqualBoundsIsTheBoundWithoutADraw) {
  const xorshift128_t before = global_xorshift128();
  EXPECT_EQ(ef::RandomBetween(3.0, 3.0), 3.0);
  EXPECT_TRUE(SameState(global_xorshift128(), before));
}

// One starting state and the result EaseFlicker must give from it.
struct FlickerCase {
  const char* name;
  xorshift128_t state;
  float expected;  // for t = 0.75
};

class EaseFlickerTest : public EffectRandomTest, public ::testing::WithParamInterface<FlickerCase> {};

// An odd word gives 0 and an even one passes t through. Changing the last state word from 4 to 5
// turns the draw from 2061 into 2060 and so flips the answer.
TEST_P(EaseFlickerTest, OneStepDecidesByParity) {
  // Replaces the state from SetUp, and has to come before After, which counts from the current
  // state.
  global_xorshift128() = GetParam().state;
  const xorshift128_t expected = After(1);
  EXPECT_EQ(ef::EaseFlicker(0.75), GetParam().expected);
  EXPECT_TRUE(SameState(global_xorshift128(), expected));
}

INSTANTIATE_TEST_SUITE_P(Words, EaseFlickerTest,
                         ::testing::Values(FlickerCase{"OddWordHides", {1, 2, 3, 4}, 0.0f},   // draws 2061
                                           FlickerCase{"EvenWordPasses", {1, 2, 3, 5}, 0.75f}),  // draws 2060
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectRandomTest, DirectionsAreUnitAndFlatOneLiesInXZ) {
  for (int i = 0; i < 100; ++i) {
    D3DXVECTOR3 any, flat;
    const xorshift128_t two_steps = After(2);
    ef::RandomDir3(&any);
    EXPECT_TRUE(SameState(global_xorshift128(), two_steps));
    ef::RandomDirXZ(&flat);
    EXPECT_NEAR(std::sqrt(any.x * any.x + any.y * any.y + any.z * any.z), 1.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(flat.x * flat.x + flat.z * flat.z), 1.0f, 1e-5f);
    EXPECT_EQ(flat.y, 0.0f);
  }
}

// The angle is about 3.0e-6, and so is its sine. Taking the second draw, 6175, would give about
// 9.0e-6, well outside the tolerance of 1e-7.
TEST_F(EffectRandomTest, Dir3TakesItsFirstAngleForTheHeight) {
  // The first draw 2061 / 2^32 of a full turn is a tiny angle a: y = sin a.
  D3DXVECTOR3 out;
  ef::RandomDir3(&out);
  EXPECT_NEAR(out.y, std::sin(2.0f * 3.14159265f * 2061.0f / 4294967296.0f), 1e-7f);
}

}  // namespace
