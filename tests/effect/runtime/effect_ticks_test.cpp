// The interval marks one update passes: none at the first update or without a period, one per
// multiple crossed, every mark of a long frame at once, and nothing for what is not a number.
#include <gtest/gtest.h>

#include <limits>

#include "effect/runtime/effect_ticks.h"

namespace effect_ticks_test {

struct TickCase {
  const char* name;
  double clock;
  double dt;
  double period;
  std::int32_t ticks;
};

class EffectTicksTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(EffectTicksTest, CountsTheMultiplesOfThePeriodPassed) {
  const TickCase& c = GetParam();
  EXPECT_EQ(tovrane::efEffect::TicksOfPeriod(c.clock, c.dt, c.period), c.ticks);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectTicksTest,
    ::testing::Values(TickCase{"FirstUpdate", 0.0, 0.0, 0.005, 0}, TickCase{"OneMark", 0.006, 0.002, 0.005, 1},
                      TickCase{"NoMark", 0.009, 0.002, 0.005, 0}, TickCase{"TenMarksAtOnce", 0.05, 0.05, 0.005, 10},
                      TickCase{"OnTheMark", 0.25, 0.05, 0.05, 1}, TickCase{"NoPeriod", 1.0, 0.5, 0.0, 0},
                      TickCase{"NegativePeriod", 1.0, 0.5, -0.1, 0}, TickCase{"InfinitePeriod", 1.0, 0.5, kInfinity, 0},
                      TickCase{"NaNClock", kNaN, 0.1, 0.1, 0}, TickCase{"NaNPeriod", 1.0, 0.1, kNaN, 0},
                      TickCase{"Huge", 1e30, 1e30, 1e-10, std::numeric_limits<std::int32_t>::max()}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

}  // namespace effect_ticks_test
