// The value-type xorshift generators: their steps against the published sequences, seeding,
// skipping ahead, and the 128-bit state helpers.
#include "data/random/xorshift.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
using tovrane::Xorshift::xorshift_t;

// Marsaglia's xorshift64 (13, 7, 17) on one 64-bit word, as published.
std::uint64_t reference_step(std::uint64_t s) {
  // The order of the three shifts is part of the definition, as each one works on the result of
  // the one before.
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

TEST(Xorshift64, DefaultStateGivesThePublishedFirstOutput) {
  xorshift_t<64> generator;
  EXPECT_EQ(generator.state(), 88172645463325252ull);
  EXPECT_EQ(generator.next(), 4225635760u);
  EXPECT_EQ(generator.state(), 8748534153485358512ull);
}

// By hand: 1 ^ (1 << 13) = 0x2001, then ^ (0x2001 >> 7) = 0x2041, then ^ (0x2041 << 17) =
// 0x40822041. The high word is still 0, so the output, which is the low word of the new state,
// equals the whole state.
TEST(Xorshift64, StateOneStepsTo0x40822041) {
  xorshift_t<64> generator(1);
  EXPECT_EQ(generator.next(), 0x40822041u);
  EXPECT_EQ(generator.state(), 0x40822041ull);
}

TEST(Xorshift64, TwoWordStepEqualsTheSixtyFourBitDefinition) {
  // States whose bits cross the word boundary in every shift.
  std::uint64_t expected = 0x8000000180000001ull;
  xorshift_t<64> generator(expected);
  // The reference feeds on its own state, so one wrong step would spoil all later ones; ASSERT
  // stops at the first and names it.
  for (int i = 0; i < 10000; ++i) {
    expected = reference_step(expected);
    ASSERT_EQ(generator.next(), static_cast<std::uint32_t>(expected)) << "step " << i;
    ASSERT_EQ(generator.state(), expected) << "step " << i;
  }
}

// The first two seed words fill the 64 bits and the other two do not enter the state. A seeded
// state must not be 0, since xorshift steps map 0 to itself.
TEST(Xorshift64, SeedTakesTheFirstWordHighAndTheSecondLow) {
  const random_seed_t seed{{0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u}};
  EXPECT_EQ(xorshift_t<64>::from_seed(seed).state(), 0x1111111122222222ull);
  EXPECT_NE(xorshift_t<64>::seeded().state(), 0u);
}

// `stepped` is advanced at the end of each round, so it has taken exactly n steps when it is
// compared; n = 0 checks that an empty skip changes nothing.
TEST(Xorshift64, DiscardEqualsSingleSteps) {
  xorshift_t<64> stepped;
  for (std::uint64_t n = 0; n <= 3000; ++n) {
    xorshift_t<64> skipped;
    skipped.discard(n);
    ASSERT_EQ(skipped, stepped) << "n = " << n;
    stepped.next();
  }
}

// The low words of a and b add up to more than 32 bits, so the sum 0x222222221 also has a carry
// into the high word. Skips must add up whichever way the count is split.
TEST(Xorshift64, DiscardSplitsAcrossCountsAboveThirtyTwoBits) {
  const std::uint64_t a = 0x123456789ull;  // a + b is above 2^32, and so is a alone
  const std::uint64_t b = 0xFEDCBA98ull;
  xorshift_t<64> whole;
  whole.discard(a + b);
  xorshift_t<64> split;
  split.discard(a);
  split.discard(b);
  EXPECT_EQ(whole, split);

  // Just above the word boundary, 2^32 + 1 steps must equal 2^32 steps and one ordinary step.
  xorshift_t<64> above;
  above.discard((std::uint64_t{1} << 32) + 1);
  xorshift_t<64> below;
  below.discard(std::uint64_t{1} << 32);
  below.next();
  EXPECT_EQ(above, below);
  EXPECT_NE(above, xorshift_t<64>());
}

// The state goes 1 -> 0x2001 -> 0x42021, which is 270369. The output drops the lowest bit of the
// new state: 270369 >> 1 = 135184. Outputs therefore have 31 bits.
TEST(Xorshift32, StateOneStepsTo270369) {
  xorshift_t<32> generator(1);
  EXPECT_EQ(generator.next(), 135184u);
  EXPECT_EQ(generator.state(), 270369u);
}

TEST(Xorshift32, DiscardEqualsSingleStepsAndSplits) {
  xorshift_t<32> stepped(1);
  for (std::uint64_t n = 0; n <= 3000; ++n) {
    xorshift_t<32> skipped(1);
    skipped.discard(n);
    ASSERT_EQ(skipped, stepped) << "n = " << n;
    stepped.next();
  }
  // 0x100000000 + 0x100000005 = 0x200000005, so both generators skip the same total, with every
  // count above 32 bits.
  xorshift_t<32> whole(7);
  whole.discard(0x200000005ull);
  xorshift_t<32> split(7);
  split.discard(0x100000000ull);
  split.discard(0x100000005ull);
  EXPECT_EQ(whole, split);
}

TEST(Xorshift32, DiscardOfZeroChangesNothing) {
  xorshift_t<32> generator(99);
  generator.discard(0);
  EXPECT_EQ(generator.state(), 99u);
}

struct perturb_case {
  const char* name;
  xorshift128_t before;
  xorshift128_t after;
};

class PerturbXorshift128 : public testing::TestWithParam<perturb_case> {};

// The function changes the state in place and also returns the new x, so the result and the stored
// word are both checked.
TEST_P(PerturbXorshift128, GivesTheExpectedState) {
  xorshift128_t state = GetParam().before;
  const std::uint32_t x = tovrane::Xorshift::perturb_xorshift128(state);
  EXPECT_EQ(x, GetParam().after.x);
  EXPECT_EQ(state.x, GetParam().after.x);
  EXPECT_EQ(state.y, GetParam().after.y);
  EXPECT_EQ(state.z, GetParam().after.z);
  EXPECT_EQ(state.w, GetParam().after.w);
}

// A state of four zero words would stay zero under every later step, which is why words that
// become 0 are replaced. In the last case the other words are y = 2, z = 2 and w = 1, so x becomes
// 1 ^ 2 ^ 2 = 1.
INSTANTIATE_TEST_SUITE_P(
    States, PerturbXorshift128,
    testing::Values(
        // Every word becomes 0: x, z fall back to the default seed, y and w are rebuilt.
        perturb_case{"all_words_zero_after_the_move", {1, 0xFFFFFFFFu, 1, 0xFFFFFFFFu},
                     {123456789u, 123456789u, 521288629u, 521288629u}},
        perturb_case{"plain_move", {5, 6, 7, 8}, {8, 7, 6, 0x80000004u}},
        perturb_case{"high_bits_rotate", {0x80000001u, 0, 0, 0x80000000u}, {1, 1, 0xFFFFFFFFu, 0xC0000000u}},
        // Only x becomes 0 and is rebuilt from w ^ z ^ y.
        perturb_case{"x_rebuilt_from_the_others", {1, 1, 3, 1}, {1, 2, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The record starts with zeros so that a word the function leaves unfilled fails its check.
TEST(Xorshift128Seed, FillsEveryWordFromTheRandomSource) {
  xorshift128_t record{0, 0, 0, 0};
  tovrane::Xorshift::make_xorshift128_seed(record);
  EXPECT_NE(record.x, 0u);
  EXPECT_NE(record.y, 0u);
  EXPECT_NE(record.z, 0u);
  EXPECT_NE(record.w, 0u);
}

}  // namespace
