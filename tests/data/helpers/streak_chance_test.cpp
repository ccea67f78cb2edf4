// The streak-breaking chance test: no long runs at even odds, certainty beyond the bounds.
#include "data/helpers/streak_chance.h"

#include <gtest/gtest.h>

namespace {

using tovrane::data::streak_chance_t;
using tovrane::Xorshift::xorshift_t;

TEST(StreakChance, EvenOddsNeverGiveFourEqualResultsInARow) {
  streak_chance_t chance;
  xorshift_t<64> generator(0x1234567);
  bool previous = false;
  int run = 0;
  int trues = 0;
  for (int i = 0; i < 20000; ++i) {
    const bool result = chance.test(generator, 0.5);
    run = i > 0 && result == previous ? run + 1 : 1;
    previous = result;
    trues += result ? 1 : 0;
    ASSERT_LE(run, 3) << i;
    ASSERT_EQ(chance.streak, run);
    ASSERT_EQ(chance.last, result);
  }
  EXPECT_NEAR(trues / 20000.0, 0.5, 0.02);
}

TEST(StreakChance, BeyondTheBoundsTheResultIsCertainAndTheStreakGrows) {
  streak_chance_t chance;
  xorshift_t<64> generator(99);
  const xorshift_t<64> start = generator;
  for (int i = 1; i <= 10; ++i) {
    EXPECT_TRUE(chance.test(generator, 1.2));
    EXPECT_EQ(chance.streak, i);
  }
  EXPECT_FALSE(chance.test(generator, 0.0));
  EXPECT_EQ(chance.streak, 1);
  EXPECT_FALSE(chance.last);
  EXPECT_EQ(generator, start);  // no draw for a certain result
}

TEST(StreakChance, AStreakLongEnoughForItsBandIsBrokenWithoutADraw) {
  streak_chance_t chance{true, 1};
  xorshift_t<64> generator(7);
  const xorshift_t<64> start = generator;
  // 0.1 lies in the lowest band, which intervenes after one result: a true is followed by false.
  EXPECT_FALSE(chance.test(generator, 0.1));
  EXPECT_EQ(chance.streak, 1);
  EXPECT_EQ(generator, start);
}

}  // namespace
