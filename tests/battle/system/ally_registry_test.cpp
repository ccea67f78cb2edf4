// The ally registry of the battle system: keys that collide, the unsigned and flag order, the
// renumbering of a batch and of the normalization, walks nested in walks; the look-ups of the
// player and the allies; the TP amounts; the present valets' list; the script's stage rank.
#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <stdexcept>

#include "battle/system/stage_rank.h"
#include "battle/unit/player_commands.h"
#include "battle/unit/party_fixture.h"
#include "data/progress/valet_table.h"

namespace {

using tovrane::battle::ally_order_key_t;
using tovrane::battle::unit::valet_unit_t;

// Drives the battle system's map of allies, keyed by {order, flag}, through registration, batch
// numbering, normalization and walks, and then the look-ups, TP amounts and script rank that the
// same system object answers. Units go into the unit table first and are registered afterwards, so
// a test can erase a unit from the table while its registry entry stays behind. Key checks read
// the map directly, while walk checks go through for_each_ally, which skips entries whose unit is
// gone. The stage rank tests add a Lua state to this fixture and put scripted answers in it.
class SystemAllyRegistry : public unit_test::PartyTest {
 protected:
  // An ally entered in the unit table (not yet registered) holding the key {order, flag}.
  std::shared_ptr<valet_unit_t> Valet(std::int32_t order, bool flag = false) {
    return Enter<valet_unit_t>(Record(unit_test::kAlly, 0x02), order, flag, 0);
  }
  // The registry's keys in walk order.
  std::vector<ally_order_key_t> Keys() const {
    std::vector<ally_order_key_t> keys;
    for (const auto& [key, entry] : system.allies) keys.push_back(key);
    return keys;
  }
  std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>> Walked() {
    std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>> walked;
    system.for_each_ally([&](const auto& ally) { walked.push_back(ally); });
    return walked;
  }
};

TEST_F(SystemAllyRegistry, KeysOrderByFlagThenUnsignedNumber) {
  // As a signed number 0x80000000 would be negative and sort before 5, so this pair fails if the
  // comparison stops being unsigned.
  EXPECT_LT((ally_order_key_t{5, 0}), (ally_order_key_t{0x80000000u, 0}));
  EXPECT_LT((ally_order_key_t{0xffffffffu, 0}), (ally_order_key_t{0, 1}));
  EXPECT_EQ((ally_order_key_t{7, 1}).next(), (ally_order_key_t{8, 1}));

  const auto flagged = Valet(1, true);
  const auto high = Valet(static_cast<std::int32_t>(0x80000000u));
  const auto low = Valet(5);
  // Registered in the reverse of the expected walk order, so the result can't come from insertion
  // order.
  for (const auto& ally : {flagged, high, low}) system.register_ally(ally);
  EXPECT_EQ(Walked(), (std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>>{low, high, flagged}));
  EXPECT_EQ(system.first_ally(false), low);
  EXPECT_EQ(system.next_ally(*high, high->own_key(), false), flagged);
  EXPECT_EQ(system.previous_ally(*low, low->own_key(), false, false), nullptr) << "no player";
}

TEST_F(SystemAllyRegistry, ATakenKeyGivesTheKeyAfterTheLargest) {
  const auto first = Valet(3), largest = Valet(10, true), second = Valet(3);
  system.register_unit(first);
  system.register_unit(largest);
  // {3, 0} is held by first and the largest key is {10, 1}, so second becomes {11, 1}. It takes
  // over the flag too and thereby moves behind the unflagged allies. The new key must reach the
  // unit, the map and order_by_id alike.
  system.register_unit(second);
  EXPECT_EQ(second->own_key(), (ally_order_key_t{11, 1})) << "the largest key's number + 1 with its flag";
  EXPECT_EQ(system.order_by_id.at(second->id), (ally_order_key_t{11, 1}));
  // Were first's own entry at {3, 0} taken for a collision, first would move on to {12, 1}.
  system.register_unit(first);  // already registered: nothing changes
  EXPECT_EQ(Keys(), (std::vector<ally_order_key_t>{{3, 0}, {10, 1}, {11, 1}}));
  EXPECT_EQ(system.ally_walk_depth(), 0);
}

TEST_F(SystemAllyRegistry, ABatchIsNumberedOnAfterTheLargestKeyAndNormalized) {
  const auto kept = Valet(2);
  system.register_ally(kept);
  const auto a = Valet(1), b = Valet(1), c = Valet(7), again = kept;
  // The largest registered key is 2, so a and b, both asking for 1, become 3 and 4 in batch order.
  // c asks for 7, which is already past them, and keeps it. The repeated pointer to kept adds no
  // second entry.
  system.register_allies({c, a, again, b});
  EXPECT_EQ(Walked(), (std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>>{kept, a, b, c}));
  EXPECT_EQ(a->own_key(), (ally_order_key_t{3, 0}));
  EXPECT_EQ(b->own_key(), (ally_order_key_t{4, 0}));
  EXPECT_EQ(c->own_key(), (ally_order_key_t{7, 0}));
  EXPECT_EQ(Keys(), (std::vector<ally_order_key_t>{{2, 0}, {3, 0}, {4, 0}, {7, 0}}));
}

TEST_F(SystemAllyRegistry, NormalizingSortsByTheAlliesOwnKeysAndRenumbersTies) {
  const auto a = Valet(5), b = Valet(5), c = Valet(2);
  // The map keys 1, 2, 3 disagree on purpose with the units' own orders 5, 5, 2. Normalizing goes
  // by the units' own: c comes first with 2, a keeps 5, and b, tied with a, moves to 6.
  system.add_ally(1, a);
  system.add_ally(2, b);
  system.add_ally(3, c);
  system.normalize_ally_order();
  EXPECT_EQ(Walked(), (std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>>{c, a, b}));
  EXPECT_EQ(Keys(), (std::vector<ally_order_key_t>{{2, 0}, {5, 0}, {6, 0}}));
  EXPECT_EQ(b->own_key(), (ally_order_key_t{6, 0}));
  EXPECT_EQ(system.order_by_id.at(b->id), (ally_order_key_t{6, 0}));
}

TEST_F(SystemAllyRegistry, NestedWalksSkipGoneAlliesAndTheOutermostErasesThem) {
  const auto a = Valet(1), c = Valet(3);
  system.register_ally(a);
  {
    // The end of this scope drops the test's pointer and the erase drops the table's, which leaves
    // an entry at key 2 without a living unit.
    auto gone = Valet(2);
    system.register_ally(gone);
    system.units.erase(gone->id);
  }
  std::vector<std::size_t> inner_counts, sizes_inside;
  // The outer visitor runs for a alone, hence one element in both vectors. An inner walk that
  // erased entries could remove the one the outer walk steps to next, so clearing waits for the
  // outermost walk.
  system.for_each_ally([&](const auto&) {
    std::size_t count = 0;
    system.for_each_ally([&](const auto&) { ++count; });
    inner_counts.push_back(count);
    sizes_inside.push_back(system.allies.size());
  });
  EXPECT_EQ(inner_counts, (std::vector<std::size_t>{1})) << "the nested walk skips the gone ally";
  EXPECT_EQ(sizes_inside, (std::vector<std::size_t>{2})) << "and leaves its entry";
  EXPECT_EQ(system.allies.size(), 1u) << "the outermost walk erased it";
  system.register_ally(c);

  EXPECT_THROW(system.for_each_ally([](const auto&) { throw std::runtime_error("visitor"); }), std::runtime_error);
  // The depth has to come back down when a visitor throws. Stuck at 1, it would make later walks
  // count as nested, and gone entries would stay in the map.
  EXPECT_EQ(system.ally_walk_depth(), 0);
  {
    // Key 9 sorts after a and c, so the gone entry is still ahead while the outer walk visits both
    // of them.
    const auto inner_gone = Valet(9);
    system.register_ally(inner_gone);
    system.units.erase(inner_gone->id);
  }
  std::size_t entries_inside = 0;
  system.for_each_ally([&](const auto&) {
    system.for_each_ally([](const auto&) {});
    entries_inside = system.allies.size();
  });
  EXPECT_EQ(entries_inside, 3u) << "a nested walk leaves the gone entry";
  EXPECT_EQ(system.allies.size(), 2u);
}

TEST_F(SystemAllyRegistry, ThePlayerIsTheSmallestIdWithTheSideBitAndAPlayerUnit) {
  {
    const auto first = MakePlayer(), second = MakePlayer();
    EXPECT_LT(first->id, second->id);
    EXPECT_EQ(system.player_unit(), first);
    EXPECT_EQ(system.player_id(), first->id);
  }
  system.units.clear();
  // It carries the player's type bit but is of another class, and the look-up asks for both. With
  // no player found, the id is 0.
  const auto pretender = Make(unit_test::kPlainUnit, tovrane::battle::unit::type_bits::player);
  system.units[pretender->id] = pretender;
  EXPECT_EQ(system.player_unit(), nullptr) << "flagged as the player, but not a player unit";
  EXPECT_EQ(system.player_id(), 0);
}

TEST_F(SystemAllyRegistry, OrderKeysOfThePlayerAlliesAndOthers) {
  const auto player = MakePlayer();
  const auto ally = Valet(4);
  system.register_ally(ally);
  const auto enemy = MakeEnemy(3);
  // Neither the player nor an enemy is in the registry, so they get fixed keys. With flag 0, the
  // enemy's 0x7fffffff sorts after the ally's 4 and before the player's 0xffffffff; a flagged ally
  // would sort after both.
  EXPECT_EQ(system.order_key_of(*player), (ally_order_key_t{0xffffffffu, 0}));
  EXPECT_EQ(system.order_key_of(*ally), (ally_order_key_t{4, 0}));
  EXPECT_EQ(system.order_key_of(*enemy), (ally_order_key_t{0x7fffffffu, 0}));
  // The ally is the first in the registry, so a step back from it leaves the map and lands on the
  // player.
  EXPECT_EQ(system.previous_ally(*ally, ally->own_key(), false, false), player);
}

TEST_F(SystemAllyRegistry, AliveOnlyLookupsSkipAnAllyBelowOneHp) {
  const auto player = MakePlayer();
  const auto weak = Make(unit_test::kPlainUnit, 0x02);
  // HP is fractional and the limit is 1, not 0: 0.5 is above zero and still doesn't count as
  // living, while exactly 1.0 does.
  weak->hp = 0.5;
  system.units[weak->id] = weak;
  system.register_ally(weak);
  EXPECT_FALSE(system.any_ally(true));
  EXPECT_TRUE(system.any_ally(false));
  EXPECT_EQ(system.living_ally_count(), 0);
  EXPECT_EQ(system.last_living_ally(), nullptr);
  EXPECT_TRUE(system.allies_present(true).empty());
  EXPECT_EQ(system.allies_present(false).size(), 1u);
  weak->hp = 1.0;
  EXPECT_EQ(system.last_living_ally(), weak);
  EXPECT_EQ(system.living_ally_count(), 1);

  const auto valet = Valet(8);
  system.register_ally(valet);
  EXPECT_TRUE(system.ally_exists(unit_test::kAlly, false));
  EXPECT_EQ(system.find_ally(unit_test::kAlly, false), valet);
  EXPECT_FALSE(system.can_add_ally(unit_test::kAlly, false)) << "already with the party";
  EXPECT_TRUE(system.can_add_ally(unit_test::kTempAlly, false));
  EXPECT_EQ(system.ally_join_check(unit_test::kTempAlly, false).player, player);
  EXPECT_FALSE(system.can_add_ally(999, false)) << "no unit record";
}

TEST_F(SystemAllyRegistry, ThePlayersCommandEntryNeedsItsRecordsCommandBit) {
  EXPECT_TRUE(tovrane::battle::player_command_entries(system, 5).empty()) << "no player";
  {
    const auto plain = MakePlayer();
    EXPECT_TRUE(tovrane::battle::player_command_entries(system, 5).empty()) << "bit 5 of byte 70 clear";
  }
  system.units.clear();
  // 0x20 is bit 5 of byte 70. This one bit opens all four commands tried below, not just command
  // 5.
  WriteTable("btUnit", test_support::Fld1(76, {UnitRecord(unit_test::kHero, 100.0f).Set<std::uint8_t>(70, 0x20)}));
  // The record table is reset after the file is rewritten and before the new player is made, so
  // that the player is built from the new record.
  tovrane::master_table<tovrane::info::unitinf_t>().reset();
  const auto commanding = MakePlayer();
  for (const std::int32_t command : {5, 16, 17, 22}) {
    const auto entries = tovrane::battle::player_command_entries(system, command);
    ASSERT_EQ(entries.size(), 1u) << command;
    EXPECT_EQ(entries.front(), (tovrane::battle::command_entry_t{unit_test::kHero, 0, command}));
  }
}

// A difficulty row whose TP factor (its seventh field) is `factor`.
tovrane::info::difficultyinf_t TpRow(float factor) {
  tovrane::info::difficultyinf_t row{};
  // Six four-byte fields come before the factor, which puts it at byte 24. The row is a raw byte
  // array, so the value is copied in rather than assigned.
  std::memcpy(row.bytes + 24, &factor, sizeof factor);
  return row;
}

TEST_F(SystemAllyRegistry, TpAmountsRoundHalfUpAndCountWatchedUnitsAndTheMiasma) {
  Config({{48, 3}, {49, 5}, {50, 7}, {52, 2.0}, {59, 1.5}});
  tovrane::btconfig_unload();
  const tovrane::info::difficultyinf_t one = TpRow(1.0f), low = TpRow(2.4f), half = TpRow(2.5f);
  system.difficulty = &one;
  system.miasma_stage = -1;
  EXPECT_EQ(system.tp_amount(7, false), 7);
  // 1 x 2.4 = 2.4 rounds to 2, while 1 x 2.5 below lands on the half and goes up to 3.
  system.difficulty = &low;
  EXPECT_EQ(system.tp_amount(1, false), 2);
  system.difficulty = &half;
  EXPECT_EQ(system.tp_amount(1, false), 3);

  system.difficulty = &one;
  const auto watched = Make(unit_test::kPlainUnit);
  system.guarded_units.push_back(watched);
  // 3 becomes 6 here, but entries 49 and 50 keep their 5 and 7 although the watched unit lives.
  // The missing entry 300 starts from 1 and is doubled to 2.
  EXPECT_EQ(system.tp_amount_for(48), 6) << "a living watched unit doubles entry 48";
  EXPECT_EQ(system.tp_amount_for(49), 5);
  EXPECT_EQ(system.tp_amount_for(50), 7);
  EXPECT_EQ(system.tp_amount_for(300), 2) << "a missing entry counts 1";
  EXPECT_EQ(system.tp_amount_unit(), 2);
  system.miasma_stage = 1;  // entry 59
  // 2 x 1.5 = 3. The watched unit is still alive, yet its doubling does not enter this call.
  EXPECT_EQ(system.tp_amount(2, false), 3);

  watched->hp = 0.5;
  // Two ways of dropping out stand side by side: an empty pointer, and a unit still held by the
  // test but below 1 HP.
  system.guarded_units.insert(system.guarded_units.begin(), std::weak_ptr<tovrane::battle::unit::unit_t>{});
  system.miasma_stage = -1;
  // The query itself clears the list as it looks, so it has to run before the check for emptiness.
  EXPECT_FALSE(system.any_guarded_unit_alive());
  EXPECT_TRUE(system.guarded_units.empty()) << "fallen and gone entries leave";
  EXPECT_EQ(system.tp_amount_for(48), 3);
}

TEST_F(SystemAllyRegistry, ThePresentValetsListStaysWhileTheValetTableIsUnchanged) {
  ASSERT_TRUE(tovrane::data::valet_table_emplace(unit_test::kAlly, 1).second);
  ASSERT_TRUE(tovrane::data::valet_table_emplace(unit_test::kTempAlly, 1).second);
  const auto listed = system.valet_units();
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(*listed, (std::vector<std::int32_t>{unit_test::kAlly})) << "a valet kept out of party lists is away";
  // Compares the pointers, not the contents: with the table unchanged the same list object comes
  // back.
  EXPECT_EQ(system.valet_units(), listed);
  tovrane::data::valet_table_mut().erase(unit_test::kAlly);
  const auto after = system.valet_units();
  EXPECT_NE(after, listed);
  EXPECT_TRUE(after->empty());
  EXPECT_EQ(*listed, (std::vector<std::int32_t>{unit_test::kAlly})) << "a list handed out never changes";
}

class SystemStageRank : public SystemAllyRegistry {
 protected:
  void SetUp() override {
    SystemAllyRegistry::SetUp();
    state_ = luaL_newstate();
    luaL_openlibs(state_);
    system.lua = state_;
    std::int32_t stage = 0x25000007;
    std::memcpy(floor_record_.bytes + 8, &stage, sizeof stage);
  }
  void TearDown() override {
    // Cleared before the state is closed, so the system holds no dangling pointer while the base
    // fixture tears down.
    system.lua = nullptr;
    lua_close(state_);
    SystemAllyRegistry::TearDown();
  }
  // A failed ASSERT here returns from this helper alone; the calling test carries on.
  void Script(const char* body) {
    ASSERT_EQ(luaL_dostring(state_, body), 0) << lua_tostring(state_, -1);
  }
  lua_Integer Calls() {
    lua_getglobal(state_, "calls");
    const lua_Integer calls = lua_tointeger(state_, -1);
    // The loop below compares the stack height across a call to Calls, so the value read must be
    // popped again.
    lua_pop(state_, 1);
    return calls;
  }
  lua_State* state_ = nullptr;
  tovrane::info::floorinf_t floor_record_{};
};

TEST_F(SystemStageRank, AnswersTheScriptsNumberAtLeastOneAndAsksOncePerSystem) {
  struct rank_case_t {
    const char* answer;
    std::int32_t rank;
  };
  // Answers that are no number, NaN or below 1 give 1; 2.9 is cut to 2, and 1e300 is held at the
  // largest 32-bit integer.
  for (const rank_case_t& test : {rank_case_t{"4", 4}, {"0", 1}, {"-3", 1}, {"'x'", 1}, {"nil", 1}, {"2.9", 2},
                                  {"0/0", 1}, {"1e300", 2147483647}}) {
    Script((std::string("calls = 0; function BTL_GetStageRank(n) calls = calls + 1; seen = n; return ") + test.answer +
            " end").c_str());
    // Zero means not asked yet. Without this reset the rank kept from the previous case would be
    // returned and the new function not called.
    system.floor_stage_rank = 0;
    system.floor_mode.record = &floor_record_;
    const int top = lua_gettop(state_);
    EXPECT_EQ(system.stage_rank(), test.rank) << test.answer;
    // The second answer comes from the kept rank, which is why the script's counter stays at 1.
    EXPECT_EQ(system.stage_rank(), test.rank) << test.answer;
    EXPECT_EQ(Calls(), 1) << test.answer;
    EXPECT_EQ(lua_gettop(state_), top) << "the stack is back at the call's base";
  }
  lua_getglobal(state_, "seen");
  EXPECT_EQ(lua_tointeger(state_, -1), 0x25000007) << "asked with the floor record's stage";
  lua_pop(state_, 1);
}

TEST_F(SystemStageRank, WithoutAFloorRecordAnswersOneAndAsksLater) {
  Script("calls = 0; function BTL_GetStageRank(n) calls = calls + 1; return 5 end");
  system.floor_mode.record = nullptr;
  EXPECT_EQ(system.stage_rank(), 1);
  EXPECT_EQ(Calls(), 0);
  EXPECT_EQ(system.floor_stage_rank, 0) << "not kept";
  system.floor_mode.record = &floor_record_;
  EXPECT_EQ(system.stage_rank(), 5);

  Script("function BTL_GetStageRank(n) error('broken') end");
  // The 5 from the step above is kept by now, so the failing function would not be reached without
  // the reset.
  system.floor_stage_rank = 0;
  EXPECT_EQ(system.stage_rank(), 1) << "a failed call";
  system.floor_stage_rank = 0;
  // TearDown closes the Lua state through state_, so clearing the system's pointer here leaks
  // nothing.
  system.lua = nullptr;
  EXPECT_EQ(system.stage_rank(), 1) << "no script engine";
}

}  // namespace
