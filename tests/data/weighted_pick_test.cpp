// The weighted picks on 64-bit and 32-bit generators.
#include "data/weighted_pick.h"

#include <gtest/gtest.h>

namespace weighted_pick_test {

using namespace tovrane::data;

namespace {

using tovrane::Xorshift::xorshift_t;

// The total passed is the list's own sum, so a scaled draw stays within the 3.0 covered by the
// first two entries and the trailing zero weight has no range of its own.
TEST(WeightedPick, NeverPicksAZeroWeightWithinTheTotal) {
  weighted_id_list list;
  list.add(1.0, 10);
  list.add(2.0, 20);
  list.add(0.0, 30);
  EXPECT_DOUBLE_EQ(list.sum, 3.0);
  xorshift_t<64> generator(99);
  int counts[2] = {0, 0};
  for (int i = 0; i < 3000; ++i) {
    const std::int32_t value = weighted_pick(generator, list, list.sum)->value;
    ASSERT_NE(value, 30);
    ++counts[value == 20 ? 1 : 0];
  }
  // Over 3000 draws the share's standard deviation is about 0.009, so 0.05 is a wide margin, and
  // the fixed seed makes each run repeat.
  EXPECT_NEAR(counts[1] / 3000.0, 2.0 / 3.0, 0.05);
}

TEST(WeightedPick, WalksWithOneCanonicalDrawAndFallsToTheLastEntry) {
  weighted_id_list list;
  list.add(1.0, 10);
  list.add(2.0, 20);
  list.add(0.0, 30);
  xorshift_t<64> generator(12345);
  for (int i = 0; i < 200; ++i) {
    // The copy makes the draw the pick is about to make. Equal states afterwards prove that the
    // pick took exactly one canonical draw.
    xorshift_t<64> copy = generator;
    const double r = tovrane::Xorshift::xorshift64_canonical(copy) * 100.0;
    // A draw of 2.5 passes 1.0 and stops at 3.0, giving 20. A draw of 50 lies beyond all the
    // weights and falls to the last entry, even though its weight is zero.
    const std::int32_t expected = r <= 1.0 ? 10 : r <= 3.0 ? 20 : 30;
    EXPECT_EQ(weighted_pick(generator, list, 100.0)->value, expected);
    EXPECT_EQ(generator, copy);
  }
}

TEST(WeightedPick, PickAllTakesTheSumOfTheWeightsAsTheTotal) {
  const weighted_id_t entries[] = {{1.0, 10}, {2.0, 20}, {0.0, 30}};
  xorshift_t<64> generator(77);
  for (int i = 0; i < 200; ++i) {
    xorshift_t<64> copy = generator;
    const double r = tovrane::Xorshift::xorshift64_canonical(copy) * 3.0;
    EXPECT_EQ(weighted_pick_all(generator, std::span<const weighted_id_t>(entries))->value, r <= 1.0 ? 10 : 20);
  }
}

TEST(WeightedPick, AnEmptyListGivesNullWithoutAStep) {
  xorshift_t<64> generator(5);
  EXPECT_EQ(weighted_pick(generator, weighted_id_list{}, 1.0), nullptr);
  // A generator freshly seeded with 5 still compares equal, so an empty list consumes no
  // randomness.
  EXPECT_EQ(generator, xorshift_t<64>(5));
  xorshift_t<32> small(5);
  EXPECT_EQ(xorshift32_weighted_pick({}, small), 0);
  EXPECT_EQ(small, xorshift_t<32>(5));
}

TEST(Xorshift32WeightedPick, ScalesACanonicalDrawByTheSumOfTheWeights) {
  const weighted_id_t pairs[] = {{0.5, 1}, {0.0, 2}, {1.5, 3}};
  xorshift_t<32> generator(2024);
  for (int i = 0; i < 200; ++i) {
    xorshift_t<32> copy = generator;
    // The weights add up to 2.0. A draw of exactly 0.5 belongs to the first entry, and id 2 is
    // never expected because its range is empty.
    const double c = tovrane::Xorshift::xorshift32_canonical(copy) * 2.0;
    EXPECT_EQ(xorshift32_weighted_pick(pairs, generator), c <= 0.5 ? 1 : 3);
    EXPECT_EQ(generator, copy);
  }
}

}  // namespace

}  // namespace weighted_pick_test
