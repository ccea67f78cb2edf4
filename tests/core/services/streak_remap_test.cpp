// The streak remap as one table: the band each probability falls in, its remapped value and
// the streak that counts.
#include "core/services/streak_remap.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_names.h"

namespace {

// Checks a function that rewrites a probability in place and answers whether a streak is long
// enough to count. Each row of the table at the end feeds the one parameterised test, which
// compares both results.
struct remap_case_t {
  std::string name;
  double probability;
  std::uint32_t streak;
  double remapped;
  bool reached;
};

class StreakRemap : public ::testing::TestWithParam<remap_case_t> {};

TEST_P(StreakRemap, SpreadsTheBandAndTellsWhetherTheStreakCounts) {
  const remap_case_t& c = GetParam();
  double probability = c.probability;
  EXPECT_EQ(tovrane::core::remap_streak_chance(probability, c.streak), c.reached);
  EXPECT_NEAR(probability, c.remapped, 1e-12);
  // The first call has overwritten its argument, so the streak of 0 gets a fresh copy of the
  // input.
  double again = c.probability;
  EXPECT_FALSE(tovrane::core::remap_streak_chance(again, 0));  // a streak of 0 never counts
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreakRemap,
    ::testing::Values(remap_case_t{"0.15 in the first row", 0.15, 1, 0.175, true},
                      remap_case_t{"0.45 in the fifth row", 0.45, 9, 0.475, false},
                      remap_case_t{"0.55 in the sixth row", 0.55, 9, 0.525, false},
                      remap_case_t{"0.5 with streak 2", 0.5, 2, 0.5, false},
                      remap_case_t{"0.5 with streak 3", 0.5, 3, 0.5, true},
                      remap_case_t{"1.0 becomes 1.001", 1.0, 1, 1.001, true},
                      remap_case_t{"0.0 stays", 0.0, 1, 0.0, true},
                      remap_case_t{"0.2 after two", 0.2, 2, 0.149 + (0.05 / 0.15) * 0.176, true},
                      remap_case_t{"0.2 not after one", 0.2, 1, 0.149 + (0.05 / 0.15) * 0.176, false},
                      remap_case_t{"0.9 lowered", 0.9, 1, 0.825 + (0.05 / 0.15) * 0.176, true},
                      remap_case_t{"0.8 lowered", 0.8, 2, 0.675 + (0.1 / 0.15) * 0.176, true}),
    test_support::ByName());

}  // namespace
