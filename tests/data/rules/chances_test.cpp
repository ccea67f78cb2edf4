// Chances: trials that take no draw at the ends, the configured weighted choice against the
// walk worked by hand, and the falling chance's base and probability.
#include "data/rules/chances.h"

#include <map>
#include <set>

#include "data/progress/progress_fixture.h"
#include "data/random/xorshift_draws.h"
#include "support/test_names.h"

namespace chances_test {

using namespace tovrane::data;

namespace {

using tovrane::Xorshift::xorshift_t;
using progress_test::ProgressTest;

class Chances : public ProgressTest {};

// Chances already derives from a test fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class TrialWithoutDraw : public Chances, public ::testing::WithParamInterface<double> {};

// At 1 or above the trial succeeds and at 0 or below it fails, both without a step. For the pair,
// neither generator may move, whichever one the flag selects.
TEST_P(TrialWithoutDraw, TakesNoStep) {
  xorshift_t<32> generator(7);
  const xorshift_t<32> before = generator;
  EXPECT_EQ(bernoulli_trial(generator, GetParam()), GetParam() >= 1.0);
  EXPECT_EQ(generator, before);
  std::array<xorshift_t<32>, 2> pair{xorshift_t<32>(1), xorshift_t<32>(2)};
  const auto pair_before = pair;
  EXPECT_EQ(bernoulli_trial_of(pair, GetParam(), true), GetParam() >= 1.0);
  EXPECT_EQ(pair, pair_before);
}

INSTANTIATE_TEST_SUITE_P(Ends, TrialWithoutDraw, ::testing::Values(1.0, 2.0, 0.0, -1.0));

// The flag `true` picks index 1. The copy is taken before the trial and makes the same draw, so
// equal states show one trial's worth of steps on that generator and none on the other.
TEST_F(Chances, TheSecondOfAPairDraws) {
  std::array<xorshift_t<32>, 2> pair{xorshift_t<32>(1), xorshift_t<32>(2)};
  xorshift_t<32> copy = pair[1];
  EXPECT_EQ(bernoulli_trial_of(pair, 0.5, true), tovrane::Xorshift::xorshift32_chance(copy, 0.5));
  EXPECT_EQ(pair[1], copy);
  EXPECT_EQ(pair[0], xorshift_t<32>(1));
}

// Each table has a weight here, at 128 and at 146, but no value in the entry after it. A weight
// alone does not make a candidate.
TEST_F(Chances, NoCandidateGives0WithoutADraw) {
  WriteRealConfig(160, {{128, 5.0}, {146, 2.0}});
  xorshift_t<64> generator(9);
  const xorshift_t<64> before = generator;
  EXPECT_EQ(config_choice(generator, false), 0);
  EXPECT_EQ(config_choice(generator, true), 0);
  EXPECT_EQ(generator, before);
}

TEST_F(Chances, TheChoiceWalksTheCandidatesInOrder) {
  // First table: weight 1 for 5, a pair without value, weight 3 for 9; second table: 2 for 4.
  WriteConfig(160, [](test_support::TaggedDocument& doc, int id) {
    // Weights stand at even ids, each followed by its value. The weight 7 at 130 has no value at
    // 131 and is left out of the total, which is 1 + 3 = 4 and not 11.
    const std::map<int, double> weights{{128, 1.0}, {130, 7.0}, {132, 3.0}, {146, 2.0}};
    const std::map<int, std::int32_t> values{{129, 5}, {133, 9}, {147, 4}};
    if (weights.contains(id)) {
      doc.Double(weights.at(id));
    } else {
      doc.Signed(values.contains(id) ? values.at(id) : 0);
    }
  });
  std::set<std::int32_t> seen;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    xorshift_t<64> generator(seed);
    xorshift_t<64> copy = generator;
    // By hand: r in [0, 4); up to 1 the first candidate, else the third.
    const double r = tovrane::Xorshift::xorshift64_canonical(copy) * 4.0;
    // The bound belongs to the first candidate: a canonical value of 0.25 gives r = 1.0 and still
    // chooses 5, while 0.3 gives 1.2 and chooses 9.
    const std::int32_t expected = r <= 1.0 ? 5 : 9;
    EXPECT_EQ(config_choice(generator, false), expected) << seed;
    EXPECT_EQ(generator, copy);
    seen.insert(expected);
    // The same seed starts afresh for the second table, whose lone candidate wins for any r.
    xorshift_t<64> second(seed);
    EXPECT_EQ(config_choice(second, true), 4);
  }
  EXPECT_EQ(seen.size(), 2u) << "both candidates come up";
}

// With no falls and a count of 1, the default base is 12, so the trial must match a plain chance
// of 1 / 12 in both result and steps.
TEST_F(Chances, AFallingChanceOfBase12IsOneInTwelve) {
  for (std::uint32_t seed = 1; seed <= 50; ++seed) {
    xorshift_t<32> generator(seed);
    xorshift_t<32> copy = generator;
    EXPECT_EQ(falling_chance_trial(generator, 0, 1), tovrane::Xorshift::xorshift32_chance(copy, 1.0 / 12.0));
    EXPECT_EQ(generator, copy);
  }
}

struct BaseCase {
  std::string name;
  std::map<int, double> config;
  std::int32_t count;
  double base;
};

class FallingBase : public Chances, public ::testing::WithParamInterface<BaseCase> {};

// By default the base runs from 12 at count 1 to 6 at count 55. Count 28 is 27 of the 54 counts
// along, so 12 - 6 * 27 / 54 = 9. An empty map writes no configuration and leaves these defaults
// in force.
TEST_P(FallingBase, RunsLinearlyBetweenTheTwoBases) {
  if (!GetParam().config.empty()) WriteRealConfig(130, GetParam().config);
  EXPECT_DOUBLE_EQ(falling_chance_base(GetParam().count), GetParam().base);
}

// Entries 122 and 123 hold the two counts, 124 and 125 their bases. Counts outside the two take
// the nearer base. Equal counts would divide by a span of 0; the second base is then the answer,
// even for count 0, which lies below both.
INSTANTIATE_TEST_SUITE_P(
    Counts, FallingBase,
    ::testing::Values(BaseCase{"at the first count", {}, 1, 12.0}, BaseCase{"at the second count", {}, 55, 6.0},
                      BaseCase{"half way", {}, 28, 9.0}, BaseCase{"below the first count", {}, -100, 12.0},
                      BaseCase{"beyond the second count", {}, 1000, 6.0},
                      BaseCase{"equal counts", {{122, 5}, {123, 5}, {124, 12.0}, {125, 6.0}}, 0, 6.0},
                      BaseCase{"equal bases", {{122, 5}, {123, 5}, {124, 3.0}, {125, 3.0}}, 0, 3.0}),
    test_support::ByName());

// At INT32_MAX falls, adding even one more in 32-bit arithmetic would overflow.
TEST_F(Chances, AHugeCountOfFallsNeverSucceeds) {
  xorshift_t<32> generator(3);
  EXPECT_FALSE(falling_chance_trial(generator, INT32_MAX, 1));
}

}  // namespace

}  // namespace chances_test
