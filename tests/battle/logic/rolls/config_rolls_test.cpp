// The configured count and the evaded-target roll: what the configuration decides, and that the
// rolls draw only from their named streams, the same seeded state giving the same rolls.
#include "battle/logic/rolls/config_rolls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/support/logic_fixture.h"
#include "data/config/bt_config.h"
#include "data/item/passives/item_passives.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_streams.h"

namespace config_rolls_test {

namespace data = tovrane::data;
namespace logic = tovrane::battle::logic;
namespace Xorshift = tovrane::Xorshift;

constexpr std::int32_t kEvadeChanceGrant = 0x24000300;  // three kind-102 entries of the given chance
constexpr std::int32_t kEvadeSureGrant = 0x24000301;    // one kind-102 entry of chance 1.5

// Fixture for the configured count. A test writes the entries it needs with Configure, fixes a
// stream with Seed, rolls, and compares Streams to see which generators moved. EvadedTargetRoll
// builds on it for the second roll.
class ConfigRolls : public logic_test::LogicTest {
 protected:
  // The battle state holds the streams, so it is discarded before and after each test and no
  // generator position carries over to the next.
  void SetUp() override {
    LogicTest::SetUp();
    data::discard_battle_state();
  }
  void TearDown() override {
    data::discard_battle_state();
    LogicTest::TearDown();
  }
  // The configuration with the entries (ids from `count` on absent), read afresh.
  void Configure(int count, const std::map<int, double>& entries) const {
    // The entries are written first and the loaded configuration dropped after, so the next lookup
    // has to read the new ones.
    WriteEntries(count, entries);
    tovrane::btconfig_unload();
  }
  // Every named stream's state.
  static std::vector<std::uint32_t> Streams() {
    // The states are listed in the order of the floor_stream values, so a stream's value is also
    // its index here. Reading a state does not advance the generator.
    std::vector<std::uint32_t> states;
    for (std::size_t i = 0; i < data::floor_stream_count; ++i) {
      states.push_back(data::floor_stream_for_change(static_cast<data::floor_stream>(i)).state());
    }
    return states;
  }
  static void Seed(data::floor_stream stream, std::uint32_t seed) {
    data::floor_stream_for_change(stream) = Xorshift::xorshift_t<32>(seed);
  }
};

// With 200 entries, entry 228, the chance, does not exist. It then acts as no chance, and each
// asked count gives 0.
TEST_F(ConfigRolls, WithoutTheChanceEntryNothingComesWhateverTheCount) {
  Configure(200, {});
  for (const std::uint32_t n : {0u, 1u, 2u, 3u, 9u}) EXPECT_EQ(logic::roll_config_chance(n), 0u) << n;
}

// Entry 228 makes the roll sure, but the count stops at 229 entries, so the weights from 229 on
// are absent and the result falls back to 1 for any asked count of at least one.
TEST_F(ConfigRolls, ASureChanceWithoutWeightsGivesOne) {
  Configure(229, {{228, 1.0}});
  for (const std::uint32_t n : {1u, 2u, 3u, 7u}) EXPECT_EQ(logic::roll_config_chance(n), 1u) << n;
}

// Entries 229, 230 and 231 weigh the counts 1, 2 and 3. With weights 0, 1 and 1 a roll gives 2 or
// 3, and asking for 2 turns the 3 into 2, so each seed must give exactly 2. Asking for 9 leaves
// both results possible.
TEST_F(ConfigRolls, CountsAboveTheAskedOneAreCappedToIt) {
  Configure(232, {{228, 1.0}, {229, 0.0}, {230, 1.0}, {231, 1.0}});
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    // The multiplication wraps at 32 bits. The factor is odd, so a seed from 1 to 39 never becomes
    // 0, a state that an xorshift generator cannot leave.
    Seed(data::floor_stream::breakage, seed * 2654435761u);
    EXPECT_EQ(logic::roll_config_chance(2), 2u) << seed;
  }
  EXPECT_EQ(logic::roll_config_chance(9) >= 2u, true);
}

// Twelve calls must leave the stream twelve steps on, though the chance is 0.5 and some calls may
// give 0. A call therefore takes one step whether it succeeds or not, and the count needs no
// second draw.
TEST_F(ConfigRolls, EachCallMovesOnlyGeneratorDAndByOneStep) {
  Configure(232, {{228, 0.5}, {229, 1.0}, {230, 1.0}, {231, 1.0}});
  Seed(data::floor_stream::breakage, 0x1234567u);
  std::vector<std::uint32_t> before = Streams();
  const std::vector<std::uint32_t> expected_rest = before;
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 12; ++i) first.push_back(logic::roll_config_chance(3));
  std::vector<std::uint32_t> after = Streams();
  Xorshift::xorshift_t<32> stepped(0x1234567u);
  stepped.discard(12);
  const auto breakage = static_cast<std::size_t>(data::floor_stream::breakage);
  EXPECT_EQ(after[breakage], stepped.state());
  // The one stream that may move is put back to its old value, so a single comparison covers all
  // the others.
  after[breakage] = before[breakage];
  EXPECT_EQ(after, expected_rest);
  // Asking for 0 returns before drawing: the state is still the one after twelve steps.
  EXPECT_EQ(logic::roll_config_chance(0), 0u);
  EXPECT_EQ(data::floor_stream_for_change(data::floor_stream::breakage).state(), stepped.state());

  Seed(data::floor_stream::breakage, 0x1234567u);
  std::vector<std::uint32_t> second;
  for (int i = 0; i < 12; ++i) second.push_back(logic::roll_config_chance(3));
  EXPECT_EQ(first, second);
}

// Fixture for the evaded-target roll. The user is a player and row_ has the bit the roll asks for,
// so by default every gate is open, and a test closes one gate or varies the targets.
class EvadedTargetRoll : public ConfigRolls {
 protected:
  void SetUp() override {
    ConfigRolls::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kEvadeChanceGrant, 102).Set(32, chance_), Passive(kEvadeSureGrant, 102).Set(32, 1.5f)}));
    row_ = logic_test::SkillRow(501, 1).Bit(83, 1).Row();
    user_ = std::make_unique<logic::status_snapshot_t>(Unit(tovrane::battle::unit::type_bits::player));
  }
  // A target snapshot whose unit holds the grant `count` times.
  std::unique_ptr<logic::status_snapshot_t> Target(std::int32_t grant, unsigned count, bool evaded) {
    const std::shared_ptr<unit_test::TestUnit> unit = Unit(0x100);
    // The grant is put into the passive table `count` times and the table is given to the unit
    // before the snapshot is made. The evaded flag is then set by hand, as no attack runs here.
    auto table = std::make_shared<data::passive_map>();
    data::fld_table_select(grant, *table, count);
    unit->table = table;
    auto snapshot = std::make_unique<logic::status_snapshot_t>(unit);
    snapshot->evaded = evaded;
    return snapshot;
  }
  // The predicate reads accepts_ when it is called, so a test can switch the item check between
  // two rolls.
  bool Roll(const logic::snapshot_list_t& targets, const logic::action_context_t& request) {
    return logic::evaded_target_roll(request, *user_, targets, [this](std::int32_t) { return accepts_; });
  }
  bool Roll(const logic::snapshot_list_t& targets) { return Roll(targets, logic::action_context_t(&row_)); }

  float chance_ = 0.3f;
  bool accepts_ = true;
  tovrane::info::skillinf_t row_;
  std::unique_ptr<logic::status_snapshot_t> user_;
};

// The replay draws from the same seed and stops at its first value below 0.3, so it takes one to
// three steps. Equal end states prove that the roll stops there too: a hit on the second draw
// leaves the stream two steps on, not three.
TEST_F(EvadedTargetRoll, AnEntryOfCountThreeIsRolledUpToThreeTimesOnGeneratorC) {
  for (std::uint32_t seed = 1; seed < 60; ++seed) {
    const std::uint32_t state = seed * 0x9E3779B9u;
    Seed(data::floor_stream::generator_c, state);
    Xorshift::xorshift_t<32> replay(state);
    bool expected = false;
    for (int i = 0; i < 3 && !expected; ++i) expected = Xorshift::xorshift32_canonical(replay) < chance_;
    std::vector<std::uint32_t> others = Streams();
    logic::snapshot_list_t targets;
    targets.push_back(Target(kEvadeChanceGrant, 3, true));
    EXPECT_EQ(Roll(targets), expected) << seed;
    std::vector<std::uint32_t> after = Streams();
    const auto c = static_cast<std::size_t>(data::floor_stream::generator_c);
    EXPECT_EQ(after[c], replay.state()) << seed;
    after[c] = others[c];
    EXPECT_EQ(after, others) << seed;
  }
}

// A chance of 1.5 is at least 1, so it succeeds without touching the stream, which stays at 77.
// The list grows through the test: in the last roll the two targets that did not evade are passed
// over and the third decides.
TEST_F(EvadedTargetRoll, ASureChanceNeedsNoDrawAndATargetThatDidNotEvadeIsNeverRolled) {
  Seed(data::floor_stream::generator_c, 77u);
  logic::snapshot_list_t targets;
  targets.push_back(Target(kEvadeSureGrant, 1, false));
  EXPECT_FALSE(Roll(targets));
  targets.push_back(Target(kEvadeChanceGrant, 3, false));
  EXPECT_FALSE(Roll(targets));
  EXPECT_EQ(data::floor_stream_for_change(data::floor_stream::generator_c).state(), 77u);
  targets.push_back(Target(kEvadeSureGrant, 1, true));
  EXPECT_TRUE(Roll(targets));
  EXPECT_EQ(data::floor_stream_for_change(data::floor_stream::generator_c).state(), 77u);
}

// The target's chance is sure, so each false answer comes from a closed gate and not from luck.
// The item check and the user's type are restored before the next gate is tried; otherwise the
// later refusals would prove nothing.
TEST_F(EvadedTargetRoll, OnlyThePlayersPlainActionWithAnAcceptedEquippedItemRolls) {
  logic::snapshot_list_t targets;
  targets.push_back(Target(kEvadeSureGrant, 1, true));
  EXPECT_TRUE(Roll(targets));
  accepts_ = false;
  EXPECT_FALSE(Roll(targets));
  accepts_ = true;
  const tovrane::info::skillinf_t without_bit = logic_test::SkillRow(502, 1).Row();
  EXPECT_FALSE(Roll(targets, logic::action_context_t(&without_bit)));
  // The row is the accepted one, so only the further arguments of the context, a source among
  // them, can refuse this roll.
  logic::action_context_t with_source(&row_, 99, nullptr, true);
  EXPECT_FALSE(Roll(targets, with_source));
  user_->unit->type = 0;
  EXPECT_FALSE(Roll(targets));
  user_->unit->type = tovrane::battle::unit::type_bits::player;
  static_cast<unit_test::TestUnit&>(*user_->unit).hp = 0.5;
  EXPECT_FALSE(Roll(targets));
}

}  // namespace config_rolls_test
