// The battle's weighted choice (shuffle, rotation of the heaviest entry, draw range, hit rate)
// and the seeds of its generators.
#include "battle/system/distributer.h"

#include <gtest/gtest.h>

#include "data/state/state_fixture.h"
#include "data/state/tables/value_stores.h"

namespace {

using tovrane::Xorshift::xorshift_t;
using tovrane::battle::distributer_t;
using tovrane::battle::hitcheck_distributer_t;
using tovrane::battle::make_battle_seed;
using tovrane::battle::make_seeds;

constexpr std::array<std::uint32_t, 4> kSeed = {0x9E3779B9u, 1u, 0x7F4A7C15u, 0xF39CC060u};

std::vector<std::int32_t> Values(const distributer_t<>& d) {
  std::vector<std::int32_t> values;
  for (const auto& entry : d.entries) values.push_back(entry.value);
  return values;
}

distributer_t<> Make(std::initializer_list<double> weights) {
  distributer_t<> d(make_seeds(kSeed, 2, 0));
  std::int32_t value = 0;
  for (const double weight : weights) d.entries.push_back({weight, value++});
  return d;
}

TEST(Distributer, TwoEntriesAreOnlyRotatedAndOneIsLeftAlone) {
  distributer_t<> two = Make({5.0, 1.0});
  two.prepare();
  EXPECT_EQ(Values(two), (std::vector<std::int32_t>{1, 0}));
  distributer_t<> equal = Make({2.0, 2.0});
  equal.prepare();
  EXPECT_EQ(Values(equal), (std::vector<std::int32_t>{0, 1}));  // the later of equals stays last
  distributer_t<> one = Make({4.0});
  one.prepare();
  EXPECT_EQ(Values(one), (std::vector<std::int32_t>{0}));
  EXPECT_DOUBLE_EQ(one.upper, 3.0);
}

TEST(Distributer, FiveEntriesAreShuffledOnACopyThenTheHeaviestGoesLast) {
  distributer_t<> d = Make({1.0, 1.0, 9.0, 1.0, 1.0});
  const xorshift_t<64> before = d.engine;
  // The shuffle as the copy of the state draws it.
  std::vector<distributer_t<>::entry_t> shuffled = d.entries;
  xorshift_t<64> copy = before;
  for (std::uint32_t i = 1; i < 5; ++i) std::swap(shuffled[i], shuffled[tovrane::Xorshift::xorshift64_below(copy, i + 1)]);
  const auto heaviest = std::find_if(shuffled.begin(), shuffled.end(), [](const auto& e) { return e.weight == 9.0; });
  std::vector<std::int32_t> expected;
  for (auto at = heaviest + 1; at != shuffled.end(); ++at) expected.push_back(at->value);
  for (auto at = shuffled.begin(); at != heaviest; ++at) expected.push_back(at->value);
  expected.push_back(2);
  d.prepare();
  EXPECT_EQ(Values(d), expected);
  EXPECT_EQ(d.engine, before);
  EXPECT_DOUBLE_EQ(d.upper, 12.0);
}

TEST(Distributer, WeightsOneThreeTwoGiveTheRangeZeroToFive) {
  distributer_t<> d = Make({1.0, 3.0, 2.0});
  d.prepare();
  EXPECT_EQ(d.entries.back().weight, 3.0);
  EXPECT_DOUBLE_EQ(d.lower, 0.0);
  EXPECT_DOUBLE_EQ(d.upper, 5.0);
}

TEST(Distributer, TheWalkIsStrictAndPastTheEndGivesTheDefault) {
  distributer_t<> d = Make({1.0, 3.0});
  d.lower = d.upper = 1.0;  // every draw lands on 1.0, the first entry's end
  EXPECT_EQ(d.draw(-7), 1);
  d.lower = d.upper = 4.0;
  EXPECT_EQ(d.draw(-7), -7);
  distributer_t<> empty = Make({});
  EXPECT_EQ(empty.draw(-7), -7);
}

TEST(Distributer, ADrawTakesTwoOutputsOfTheEngine) {
  distributer_t<> d = Make({1.0, 3.0, 2.0});
  d.prepare();
  xorshift_t<64> copy = d.engine;
  const double e = tovrane::Xorshift::xorshift64_canonical(copy) * 5.0;
  const std::int32_t expected = e < d.entries[0].weight ? d.entries[0].value
                                : e < d.entries[0].weight + d.entries[1].weight ? d.entries[1].value
                                                                                : d.entries[2].value;
  EXPECT_EQ(d.draw(-1), expected);
  EXPECT_EQ(d.engine, copy);
}

TEST(HitcheckDistributer, StartsWithEqualEnginesAndTheRateFollowsTheTotal) {
  hitcheck_distributer_t<tovrane::gameid::RACE_ID> d(kSeed, 1);
  EXPECT_EQ(d.engine, make_seeds(kSeed, 1, 0));
  EXPECT_EQ(d.check_engine, d.engine);
  EXPECT_DOUBLE_EQ(d.hit_rate, 0.5);
  d.set_total(0.0);
  EXPECT_DOUBLE_EQ(d.lower, 0.0);
  EXPECT_DOUBLE_EQ(d.upper, 1.0);
  EXPECT_DOUBLE_EQ(d.hit_rate, 0.0);
  d.entries.push_back({2.0, tovrane::gameid::RACE_ID{40}});
  d.prepare();
  EXPECT_DOUBLE_EQ(d.upper, 1.0);
  EXPECT_DOUBLE_EQ(d.hit_rate, 0.1);
  EXPECT_EQ(d.draw(tovrane::gameid::RACE_ID{0}), tovrane::gameid::RACE_ID{40});
}

TEST(MakeSeeds, RotatesTheIndexedWordAndSkips) {
  const xorshift_t<64> one = make_seeds(kSeed, 1, 0);
  EXPECT_EQ(one.state(), (std::uint64_t{2} << 32) | 0xCBBF7A44u);
  EXPECT_EQ(make_seeds(kSeed, 33, 0), one);
  xorshift_t<64> stepped = one;
  for (int i = 0; i < 3; ++i) stepped.next();
  EXPECT_EQ(make_seeds(kSeed, 1, 3), stepped);
}

class BattleSeed : public data_test::GameStateTest {
 protected:
  void SetUp() override { Forget(); }
  void TearDown() override { Forget(); }
};

TEST_F(BattleSeed, AllZeroVariablesGiveThePublishedState) {
  EXPECT_EQ(make_battle_seed(), (std::array<std::uint32_t, 4>{123456789u, 362436069u, 521288629u, 0u}));
}

TEST_F(BattleSeed, FewerThanEightVariablesLeaveTheStateZero) {
  tovrane::data::set_ivalue(6, 0x00050000);
  EXPECT_EQ(make_battle_seed(), (std::array<std::uint32_t, 4>{123456789u, 362436069u, 521288629u, 0u}));
}

struct SeedCase {
  const char* name;
  std::int32_t v7;
  std::array<std::uint32_t, 4> expected;
};
class BattleSeedCase : public BattleSeed, public testing::WithParamInterface<SeedCase> {};

// Variables 8-11 are 1-4 and variable 6 is 3 << 16.
TEST_P(BattleSeedCase, DiscardsSwapsAndDiscards) {
  tovrane::data::set_ivalue(6, 3 << 16);
  tovrane::data::set_ivalue(7, GetParam().v7);
  for (std::uint32_t n = 8; n <= 11; ++n) tovrane::data::set_ivalue(n, static_cast<std::int32_t>(n - 7));
  EXPECT_EQ(make_battle_seed(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BattleSeedCase,
    testing::Values(
        // n = ((3 ^ 9) & 31) + 3 = 13; 9 mod 7 = 2 swaps words 0 and 2.
        SeedCase{"swap_0_2", 9, {0x775cc904u, 0x4cc5d1eau, 0x53eb4783u, 0xc771491du}},
        // n = 27; -5 mod 7 is negative: no swap.
        SeedCase{"negative_no_swap", -5, {1276721240u, 3929644113u, 3050684121u, 1644301116u}}),
    [](const testing::TestParamInfo<SeedCase>& info) { return std::string(info.param.name); });

}  // namespace
