// Draws on the xorshift generators, counted in steps: each draw must take exactly the steps its
// rule says, so that saved generators replay the same decisions.
#include "data/random/xorshift_draws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "support/test_names.h"

namespace xorshift_draws_test {

using namespace tovrane::Xorshift;

namespace {

// The steps between two states of one generator (searched up to a limit).
template <class Generator>
int steps_between(Generator from, const Generator& to, int limit = 64) {
  // The generator advances in the loop header after each comparison, so equal states give 0 and a
  // distance of exactly `limit` is still found. Farther states give -1.
  for (int steps = 0; steps <= limit; ++steps, from.next())
    if (from == to) return steps;
  return -1;
}

struct chance_case {
  const char* name;
  double p;
  bool expected;
};

class ChanceWithoutStep : public testing::TestWithParam<chance_case> {};

// A probability of 1 or more is certain and one of 0 or less impossible, so no draw is needed. NaN
// compares false with every number and has to end up as false without a draw as well. Fresh
// generators with the same seed stand for the untouched state.
TEST_P(ChanceWithoutStep, LeavesBothGeneratorsUnchanged) {
  xorshift_t<64> wide(12345);
  xorshift_t<32> narrow(12345);
  EXPECT_EQ(xorshift_chance(wide, GetParam().p), GetParam().expected);
  EXPECT_EQ(xorshift32_chance(narrow, GetParam().p), GetParam().expected);
  EXPECT_EQ(wide, xorshift_t<64>(12345));
  EXPECT_EQ(narrow, xorshift_t<32>(12345));
}

INSTANTIATE_TEST_SUITE_P(Probabilities, ChanceWithoutStep,
                         testing::Values(chance_case{"one", 1.0, true}, chance_case{"five", 5.0, true},
                                         chance_case{"zero", 0.0, false}, chance_case{"minus_one", -1.0, false},
                                         chance_case{"NaN", std::numeric_limits<double>::quiet_NaN(), false}),
                         test_support::ByName());

TEST(Chance, HalfComparesWithTheCanonicalDoubleOfTwoSteps) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    // An odd factor maps no nonzero seed to 0 modulo 2^64. That matters because a xorshift state
    // of 0 never leaves 0.
    xorshift_t<64> generator(seed * 0x9E3779B97F4A7C15ull);
    xorshift_t<64> copy = generator;
    // The two outputs are drawn in separate statements because C++ does not fix the order in which
    // function arguments are evaluated, and swapping them would give another value.
    const std::uint32_t first = copy.next();
    const std::uint32_t second = copy.next();
    EXPECT_EQ(xorshift_chance(generator, 0.5), 0.5 > xorshift_canonical_of(first, second, 32));
    EXPECT_EQ(generator, copy);

    xorshift_t<32> narrow(static_cast<std::uint32_t>(seed * 2654435761u));
    xorshift_t<32> narrow_copy = narrow;
    const std::uint32_t low = narrow_copy.next();
    const std::uint32_t high = narrow_copy.next();
    // This generator's outputs have 31 bits, so the second one weighs 2^31 here instead of 2^32.
    // The comparison is strict: a canonical value of exactly 0.5 fails at p = 0.5.
    EXPECT_EQ(xorshift32_chance(narrow, 0.5), 0.5 > xorshift_canonical_of(low, high, 31));
    EXPECT_EQ(narrow, narrow_copy);
  }
}

// The value is (first + second * 2^bits) / 2^(2 * bits). With 32 bits, a first output of 1 gives 1
// / 2^64 and a second output of 1 gives 2^32 / 2^64. With 31 bits the divisor is 2^62.
TEST(Canonical, FirstOutputIsTheLeastSignificant) {
  EXPECT_EQ(xorshift_canonical_of(1, 0, 32), std::ldexp(1.0, -64));
  EXPECT_EQ(xorshift_canonical_of(0, 1, 32), std::ldexp(1.0, -32));
  EXPECT_EQ(xorshift_canonical_of(1, 0, 31), std::ldexp(1.0, -62));
  EXPECT_EQ(xorshift_canonical_of(0, 1, 31), std::ldexp(1.0, -31));
  xorshift_t<64> generator(77);
  xorshift_t<64> copy = generator;
  const std::uint32_t first = copy.next();
  EXPECT_EQ(xorshift64_canonical(generator), xorshift_canonical_of(first, copy.next(), 32));
}

// A double holds 53 significant bits, so 2^62 - 1 becomes 2^62 and the plain quotient would be
// 1.0. The result has to stay below 1 so that scaling it by n stays below n.
TEST(Canonical, LargestOutputsStayBelowOne) {
  // (2^31 - 1)(1 + 2^31) and (2^32 - 1)(1 + 2^32) round up to the divisor in double.
  EXPECT_LT(xorshift_canonical_of(0x7FFFFFFFu, 0x7FFFFFFFu, 31), 1.0);
  EXPECT_LT(xorshift_canonical_of(0xFFFFFFFFu, 0xFFFFFFFFu, 32), 1.0);
  EXPECT_EQ(xorshift_canonical_of(0, 0, 31), 0.0);
}

TEST(Bits, SixtyFourBitGeneratorTakesOneOutput) {
  xorshift_t<64> generator(5);
  xorshift_t<64> copy = generator;
  EXPECT_EQ(xorshift64_bits(generator), copy.next());
  EXPECT_EQ(generator, copy);
}

// A 31-bit output cannot fill 32 bits, so two are joined. The shift by 31 pushes out all but the
// lowest bit of the first output, which becomes bit 31; the second fills bits 0 to 30 without
// overlap.
TEST(Bits, ThirtyTwoBitGeneratorKeepsTheLowestBitOfItsFirstOutput) {
  bool saw_bit_31 = false;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    xorshift_t<32> generator(seed);
    xorshift_t<32> copy = generator;
    const std::uint32_t first = copy.next();
    const std::uint32_t second = copy.next();
    const std::uint32_t bits = xorshift32_bits(generator);
    EXPECT_EQ(bits, (first << 31) | second);
    EXPECT_EQ(generator, copy);
    saw_bit_31 = saw_bit_31 || (bits >> 31) != 0;
  }
  // Without a seed that sets bit 31, the loop would not show that the first output contributes at
  // all.
  EXPECT_TRUE(saw_bit_31);
}

// The sole possible result is 0, so drawing would shift the later decisions of a replayed
// generator for nothing.
TEST(Below, OneTakesNoStep) {
  xorshift_t<64> wide(3);
  xorshift_t<32> narrow(3);
  EXPECT_EQ(xorshift64_below(wide, 1), 0u);
  EXPECT_EQ(xorshift32_below(narrow, 1), 0u);
  EXPECT_EQ(wide, xorshift_t<64>(3));
  EXPECT_EQ(narrow, xorshift_t<32>(3));
}

// An accepted output o gives o % 6. A rejected one would cost a second step, so the equal states
// confirm that one output was enough for each of these seeds.
TEST(Below, SixtyFourBitGeneratorTakesOneOutputAndItsRemainder) {
  // Only the top 4 of 2^32 outputs are rejected for 6: none of these states meets them.
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    xorshift_t<64> generator(seed);
    xorshift_t<64> copy = generator;
    EXPECT_EQ(xorshift64_below(generator, 6), copy.next() % 6);
    EXPECT_EQ(generator, copy);
  }
}

// The 31-bit outputs run from 0 to 2^31 - 1, which are exactly the values below this n. One output
// is thus still enough, and the remainder leaves it unchanged.
TEST(Below, ThirtyTwoBitGeneratorTakesOneOutputARoundUpToTwoToThe31) {
  for (std::uint32_t seed = 1; seed <= 100; ++seed) {
    xorshift_t<32> generator(seed);
    const xorshift_t<32> before = generator;
    const std::uint32_t n = 0x80000000u;  // every 31-bit output is accepted
    xorshift_t<32> copy = generator;
    EXPECT_EQ(xorshift32_below(generator, n), copy.next());
    EXPECT_EQ(steps_between(before, generator), 1);
  }
}

// One more than 2^31 is beyond a single 31-bit output, so each round joins two into a 32-bit
// number. A round is either accepted or repeated whole, which keeps the step count even.
TEST(Below, ThirtyTwoBitGeneratorTakesTwoOutputsARoundAboveTwoToThe31) {
  const std::uint32_t n = 0x80000001u;
  bool saw_a_rejection = false;
  for (std::uint32_t seed = 1; seed <= 100; ++seed) {
    xorshift_t<32> generator(seed);
    const xorshift_t<32> before = generator;
    const std::uint32_t value = xorshift32_below(generator, n);
    const int steps = steps_between(before, generator);
    // The search gives -1 past 64 steps. Going on with it would turn steps - 2 into a huge
    // unsigned count for the discard below.
    ASSERT_GT(steps, 0);
    EXPECT_EQ(steps % 2, 0) << "seed " << seed;
    saw_a_rejection = saw_a_rejection || steps > 2;
    // The accepted round: r = (o0 << 31 | o1), accepted when r < n.
    xorshift_t<32> last = before;
    // Skips the rejected rounds: with 6 steps, 4 are discarded and the last two outputs form the
    // accepted round.
    last.discard(static_cast<std::uint64_t>(steps - 2));
    const std::uint32_t first = last.next();
    const std::uint32_t r = (first << 31) | last.next();
    EXPECT_LT(r, n);
    EXPECT_EQ(value, r % n);
  }
  EXPECT_TRUE(saw_a_rejection);
}

TEST(Range, EqualEndsTakeNoStep) {
  xorshift_t<64> generator(9);
  EXPECT_EQ(xorshift_random_range({-7, -7}, generator), -7);
  EXPECT_EQ(generator, xorshift_t<64>(9));
}

// The range has 2^32 values, a size that does not fit 32 bits, so the draw is used whole. Adding
// 0x80000000 moves a draw of 0 to the minimum and wraps the largest draw to the maximum.
TEST(Range, FullRangeIsTheFullDrawPlusLo) {
  xorshift_t<64> generator(9);
  xorshift_t<64> copy = generator;
  const std::uint32_t draw = copy.next();
  const std::int32_t value =
      xorshift_random_range({std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}, generator);
  EXPECT_EQ(value, static_cast<std::int32_t>(draw + 0x80000000u));
  EXPECT_EQ(generator, copy);
}

// Both ends belong to the range, so its size is 4 - (-3) + 1 = 8, and draws of 0 to 7 land on -3
// to 4.
TEST(Range, OtherRangesDrawBelowTheirSize) {
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    xorshift_t<64> generator(seed);
    xorshift_t<64> copy = generator;
    const std::int32_t value = xorshift_random_range({-3, 4}, generator);
    EXPECT_EQ(value, -3 + static_cast<std::int32_t>(xorshift64_below(copy, 8)));
    EXPECT_EQ(generator, copy);
    EXPECT_GE(value, -3);
    EXPECT_LE(value, 4);
  }
}

}  // namespace

}  // namespace xorshift_draws_test
