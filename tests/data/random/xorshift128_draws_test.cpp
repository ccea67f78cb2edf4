// Draws on 128-bit xorshift states, counted in steps, and jumps ahead.
#include "data/random/xorshift128_draws.h"

#include <gtest/gtest.h>

#include "support/test_names.h"

namespace {

// How many steps took `state` from `start` (up to a bound).
int StepsBetween(xorshift128_t start, const xorshift128_t& state) {
  // The start is taken by value, so the search steps a copy and leaves the caller's state alone.
  // The comparison comes before the step, so equal states give 0. States 1000 or more steps apart
  // give -1, which matches no expected count.
  for (int steps = 0; steps < 1000; ++steps) {
    if (start.x == state.x && start.y == state.y && start.z == state.z && start.w == state.w) return steps;
    xorshift128_step(start);
  }
  return -1;
}

struct DrawCase {
  std::string name;
  std::int32_t lo, hi;
  int steps;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

class RangeDraw : public testing::TestWithParam<DrawCase> {};

TEST_P(RangeDraw, TakesItsSteps) {
  const DrawCase& c = GetParam();
  const xorshift128_t start{1, 2, 3, 4};
  xorshift128_t state = start;
  const std::int32_t value = tovrane::random_range_on(c.lo, c.hi, state);
  EXPECT_EQ(StepsBetween(start, state), c.steps);
  if (c.lo <= c.hi) {
    EXPECT_GE(value, c.lo);
    EXPECT_LE(value, c.hi);
  }
}

// For the full range, hi - lo + 1 is 2^32 and wraps to 0, so it cannot serve as a divisor and
// needs a path of its own.
INSTANTIATE_TEST_SUITE_P(Cases, RangeDraw,
                         testing::Values(DrawCase{"equal bounds take no step", 7, 7, 0},
                                         DrawCase{"non-negative takes exactly one", 0, 2147483647, 1},
                                         DrawCase{"full range takes one", INT32_MIN, INT32_MAX, 1},
                                         DrawCase{"small range", -3, 3, 1}),
                         test_support::ByName());

// INT32_MIN is 0x80000000 as an unsigned number, so an output of 0 gives the low end and
// 0xFFFFFFFF wraps round to INT32_MAX.
TEST(RangeDraw, FullRangeIsTheOutputPlusLow) {
  xorshift128_t state{1, 2, 3, 4}, copy = state;
  const std::uint32_t output = xorshift128_step(copy);
  EXPECT_EQ(static_cast<std::uint32_t>(tovrane::random_range_on(INT32_MIN, INT32_MAX, state)), output + 0x80000000u);
}

TEST(RangeDraw, RejectsTheIncompleteLastBand) {
  // n = 2^31 + 1: almost every output lies in the incomplete band and is drawn again.
  xorshift128_t state{5, 6, 7, 8}, copy = state;
  const std::int32_t value = tovrane::random_range_on(0, INT32_MIN, state);  // hi - lo + 1 wraps to 2^31 + 1
  int steps = 0;
  std::uint32_t r;
  // 0xFFFFFFFF / 0x80000001 is 1, so an output is accepted just when its own quotient is 0, that
  // is up to 0x80000000. The loop counts the rejected outputs as well, because the draw must
  // consume them.
  do {
    r = xorshift128_step(copy);
    ++steps;
  } while (!(r / 0x80000001u < 0xFFFFFFFFu / 0x80000001u));
  EXPECT_EQ(StepsBetween({5, 6, 7, 8}, state), steps);
  EXPECT_EQ(static_cast<std::uint32_t>(value), r % 0x80000001u);
}

TEST(RangeDraw, NonNegativeDropsTheTopBitOfTheGlobalStep) {
  xorshift128_t& global = global_xorshift128();
  // The global generator outlives this test, so its state is put back at the end. The checks
  // between are EXPECTs, which let the test run on to that line after a failure.
  const xorshift128_t saved = global;
  global = {9, 8, 7, 6};
  xorshift128_t copy = global;
  EXPECT_EQ(tovrane::random_nonneg(), static_cast<std::int32_t>(xorshift128_step(copy) & 0x7FFFFFFF));
  EXPECT_EQ(tovrane::random_between(4, 4), 4);
  // The copy took one step, so equal states also show that the draw between equal bounds took
  // none.
  EXPECT_EQ(StepsBetween(copy, global), 0);
  for (int i = 0; i < 100; ++i) {
    const std::int32_t v = tovrane::random_between(5, 2);  // [2, 5)
    EXPECT_GE(v, 2);
    EXPECT_LT(v, 5);
  }
  global = saved;
}

// The count comes in two words, the low one first. Counts above 2^32 are too many to step singly,
// so one jump is compared with two that add up to it: (2 * 2^32 + 8) + (2^32 + 8) = 3 * 2^32 + 16.
TEST(Discard, EqualsSingleStepsAndJumpsLargeCounts) {
  xorshift128_t stepped{1, 2, 3, 4}, jumped = stepped;
  for (int i = 0; i < 5000; ++i) xorshift128_step(stepped);
  tovrane::xorshift128_discard(jumped, 5000, 0);  // past the direct-step count: a jump
  EXPECT_EQ(StepsBetween(stepped, jumped), 0);

  xorshift128_t none{1, 2, 3, 4};
  tovrane::xorshift128_discard(none, 0, 0);
  EXPECT_EQ(StepsBetween({1, 2, 3, 4}, none), 0);

  xorshift128_t whole{1, 2, 3, 4}, parts = whole;
  tovrane::xorshift128_discard(whole, 0x00000010u, 0x00000003u);  // 3 * 2^32 + 16
  tovrane::xorshift128_discard(parts, 0x00000008u, 0x00000002u);
  tovrane::xorshift128_discard(parts, 0x00000008u, 0x00000001u);
  EXPECT_EQ(StepsBetween(whole, parts), 0);
}

}  // namespace
