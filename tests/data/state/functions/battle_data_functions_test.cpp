// The battle-data script bodies with fixture units, levels and valets: status resets from the
// best experience, the per-visit seeds, the test set-up, valets added from Lua and shortcuts.
#include "data/state/functions/battle_data_functions.h"

#include <cfloat>
#include <memory>

#include "data/progress/progress_fixture.h"
#include "data/progress/valet_health.h"
#include "data/state/tables/carried_enemies.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/value_stores.h"

namespace battle_data_functions_test {

using namespace tovrane::data;

namespace {

using progress_test::ProgressTest;
using progress_test::Unit;

// Runs the battle-data bodies on a small world: unit 10 as the player, valets 3 and 4 already in
// the valet table, and unit 2 with a master record only. Tests change the shared game tables, call
// a reset or set-up body, and compare what the tables then hold. Level states read as current
// level, best level and experience. The Lua fixture builds on the same world and judges registered
// functions by the text their chunks return.
constexpr std::uint8_t temporary = 0x04;

class BattleData : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // Levels 1-7 begin at 0, 10, 30, 100, 1000, 5000 and 10000.
    WriteLevels({0, 0, 10, 30, 100, 1000, 5000, 10000});
    // Offset 44 holds the base HP and offset 40 the id of the growth record, matching the 5
    // written at offset 0 of btGrow. A ratio of 0.5 on the base of 200 gives the 100 HP expected
    // later.
    test_support::FldRecord player = Unit(10, 1);
    player.Set<float>(44, 200.0f).Set<std::int32_t>(40, 5);
    // The player's growth: a share of 0.5 per level, never a base of its own.
    WriteTable("btGrow", test_support::Fld1(72, {test_support::FldRecord(72).Set<std::int32_t>(0, 5).Set<double>(8, 0.5)}));
    // The valet's base HP sits at the same offset as the player's; half of 80 is the 40 expected
    // in the test set-up.
    test_support::FldRecord valet = Unit(3, 1);
    valet.Set<float>(44, 80.0f);
    WriteUnits({Unit(2, 1), valet, Unit(4, 1, temporary), player});
    // Entry 6 limits the level a valet gets back from a plain reset, here to 6. Entry 7 limits the
    // valet level in the test set-up, here to 5.
    WriteConfigEntries(9, {{6, 6}, {7, 5}});
    valet_table_emplace(3, 1);
    valet_table_emplace(4, 1);
  }
  static level_state_t& Player() { return lazy_change(game_tables().player_record); }
  static valet_record_t& Valet(std::int32_t id) { return *valet_record_mut(id); }
};

TEST_F(BattleData, ResetWithoutFullBringsAValetBackToItsBestExperienceCappedAtEntry6) {
  // 10000 is where level 7 begins and 1000 where level 5 begins, which gives the best levels 7 and
  // 5 below.
  set_level_exp(Valet(3).level, 10000, 99);
  set_level_exp(Player(), 1000, 99);
  ASSERT_TRUE(reset_status(true));
  EXPECT_EQ(Valet(3).level, (level_state_t{1, 7, 0})) << "set back to 0, best level kept";
  EXPECT_EQ(Player(), (level_state_t{1, 5, 0}));
  // Activated between the two resets, so the empty map below is the work of the plain reset and
  // not of the full one.
  set_valet_active(3, true);
  ASSERT_TRUE(reset_status(false));
  // Level 6 runs from 5000 to 9999, so experience of 10000 is brought down to 9999 to agree with
  // the capped level.
  EXPECT_EQ(Valet(3).level, (level_state_t{6, 7, 9999})) << "level 7 capped at 6, its experience in range";
  EXPECT_EQ(Player(), (level_state_t{5, 5, 1000}));
  EXPECT_TRUE(valet_active_map(game_tables().valet_active).empty());
  // Key 0 is the player and the other key is the valet's id. The best experience keeps its
  // uncapped 10000 even though the valet came back with 9999.
  EXPECT_EQ(lazy_access(game_tables().valet_best_exp), (int_map{{0, 1000}, {3, 10000}}));
}

TEST_F(BattleData, ResetRestoresExactExperienceBelowTheCap) {
  // 5000 is the first point of level 6, which is also the cap, so nothing has to be cut and the
  // exact value returns.
  set_level_exp(Valet(3).level, 5000, 99);
  reset_status(true);
  reset_status(false);
  EXPECT_EQ(Valet(3).level, (level_state_t{6, 6, 5000}));
}

TEST_F(BattleData, FullResetKeepsBestLevelsRemovesTemporaryValetsAndEmptiesTheActiveSet) {
  // 100 is the start of level 4. The reset takes the level back to 1, but the 4 stays as the best
  // level.
  set_level_exp(Valet(3).level, 100, 99);
  set_valet_active(3, true);
  player_status_for_change(status_store()).mp = 3;
  reset_status(true);
  EXPECT_FALSE(valet_exists(4)) << "temporary";
  EXPECT_EQ(Valet(3).level, (level_state_t{1, 4, 0}));
  EXPECT_TRUE(valet_active_map(game_tables().valet_active).empty());
  // Compared with a default-built status instead of a number, so the check follows the defaults if
  // they change.
  EXPECT_EQ(player_status(status_store()).mp, player_status_t{}.mp) << "the status store is made afresh";
}

TEST_F(BattleData, TestStatusSetsPlayerAndValets) {
  // Player level 3 becomes the experience it begins at, 30. The valet's level 9 is first cut to 5,
  // which begins at 1000.
  test_status({.player_level = 3, .player_hp_ratio = 0.5, .mp = 7, .gauge = 0.25, .tp = 9, .valet_level = 9,
               .valet_hp_ratio = 0.5});
  EXPECT_EQ(Player(), (level_state_t{3, 3, 30}));
  const player_status_t& status = player_status(status_store());
  EXPECT_DOUBLE_EQ(status.hp, 100.0) << "the base HP, with or without a growth record";
  EXPECT_EQ(status.mp, 7);
  EXPECT_EQ(status.tp, 9);
  EXPECT_FLOAT_EQ(status.gauge, 0.25f);
  EXPECT_EQ(Valet(3).level, (level_state_t{5, 5, 1000})) << "capped at the valet cap";
  EXPECT_DOUBLE_EQ(valet_stored_hp(3), 40.0);
  // The second call shows the lower limits: level 0 becomes 1 and a ratio of 0 still leaves 1 HP.
  // The player's best level stays 3 from the first call. A full valet is stored as DBL_MAX, not as
  // its 80 HP.
  test_status({.player_level = 0, .player_hp_ratio = 0.0, .valet_level = 2, .valet_hp_ratio = 1.0});
  EXPECT_EQ(Player(), (level_state_t{1, 3, 0}));
  EXPECT_DOUBLE_EQ(player_status(status_store()).hp, 1.0) << "at least 1";
  EXPECT_EQ(valet_stored_hp(3), DBL_MAX) << "full";
}

TEST_F(BattleData, TwoGameDataResetsStoreDifferentSeedsAndTheNextFloorStateDrawsFromThem) {
  // A fixed generator state makes both draws repeatable, so the comparison of the two seeds does
  // not depend on chance.
  test::seed_reset_generator({1, 2, 3, 4});
  // These calls create the objects first; otherwise the null results after the reset would prove
  // nothing.
  global_object();
  battle_state();
  carried_enemies()[5].hp = 12.0;
  ASSERT_TRUE(reset_game_data());
  EXPECT_EQ(find_battle_state(), nullptr);
  EXPECT_EQ(find_global_object(), nullptr);
  EXPECT_EQ(find_carried_enemies(), nullptr) << "the carried enemies go with the game data";
  const xorshift128_t first = dungeon_start_seed();
  reset_game_data();
  const xorshift128_t second = dungeon_start_seed();
  EXPECT_FALSE(first.x == second.x && first.y == second.y && first.z == second.z && first.w == second.w);
  // The battle state is made anew after the second reset, so its floor state has to derive from
  // the second seed.
  EXPECT_EQ(floor_state(battle_state()).seed_r, make_dungeon_state(second).seed_r);
}

TEST_F(BattleData, GameDataResetClearsTheGeneratorTable) {
  int cleared = 0;
  set_generator_table_reset([&cleared] { ++cleared; });
  reset_game_data();
  // Removing the callback before the second reset leaves the count at 1 and shows that a reset
  // works without one. It also drops the reference to the local counter.
  set_generator_table_reset({});
  reset_game_data();
  EXPECT_EQ(cleared, 1);
}

TEST_F(BattleData, PlayerExistsReadsThePlayerTable) {
  lazy_change(game_tables().player_table).insert(10);
  EXPECT_TRUE(player_exists(10));
  EXPECT_FALSE(player_exists(11));
}

TEST_F(BattleData, StoreShortcutChangesOneSlotAndTheNextSaveWritesTheRow) {
  // Building the stored form marks it valid. A later change must clear that mark, or the next save
  // would reuse the old row.
  lazy_stored(game_tables().shortcuts);
  ASSERT_TRUE(game_tables().shortcuts.valid);
  EXPECT_TRUE(store_shortcut(9, 0x1234));
  EXPECT_FALSE(game_tables().shortcuts.valid) << "stale";
  // Slots run from 0 to 9. The refused indexes lie just outside, and the expected row shows that
  // they changed nothing.
  EXPECT_FALSE(store_shortcut(10, 1));
  EXPECT_FALSE(store_shortcut(-1, 1));
  shortcut_row expected{};
  expected[9] = 0x1234;
  EXPECT_EQ(shortcut_table(), expected);
  const std::vector<std::uint8_t> bytes = lazy_stored(game_tables().shortcuts);
  // Emptied first, so the row compared below can only come from the saved bytes.
  game_tables().shortcuts = {};
  lazy_load_stored(game_tables().shortcuts, std::span<const std::uint8_t>(bytes));
  EXPECT_EQ(shortcut_table(), expected) << "the row was written";
}

// Lua functions through a real state.
class BattleDataLua : public BattleData {
 protected:
  void SetUp() override {
    BattleData::SetUp();
    state_.reset(luaL_newstate());
    luaL_openlibs(state_.get());
    lua_register(state_.get(), "BTL_AddValet", BTL_AddValet);
    lua_register(state_.get(), "BTL_GetZakoLevel", BTL_GetZakoLevel);
    lua_register(state_.get(), "_BTL_GetReminiscenceNumbers", BTL_GetReminiscenceNumbers);
  }
  // The chunk's results as text.
  std::string Run(const char* chunk) {
    lua_State* const L = state_.get();
    // A failing chunk returns its error message as the text, so the comparison in the test prints
    // the reason.
    if (luaL_dostring(L, chunk) != 0) return lua_tostring(L, -1);
    // Copied into a string before the stack is cleared, because Lua owns the characters and may
    // free them once the value is popped.
    std::string text = lua_tostring(L, -1);
    lua_settop(L, 0);
    return text;
  }
  // A Lua state has to be ended with lua_close, so the unique_ptr needs this deleter in place of
  // delete.
  struct Close {
    void operator()(lua_State* L) const { lua_close(L); }
  };
  std::unique_ptr<lua_State, Close> state_;
};

TEST_F(BattleDataLua, AddValetAnswersIdAndWhetherItWasAdded) {
  EXPECT_EQ(Run("local a, b = BTL_AddValet(99) return a .. ' ' .. tostring(b)"), "0 false") << "no master record";
  EXPECT_EQ(Run("local a, b = BTL_AddValet(3) return a .. ' ' .. tostring(b)"), "3 false") << "present";
  EXPECT_EQ(Run("local a, b = BTL_AddValet(0) return a .. ' ' .. tostring(b)"), "0 false");
  // 0/0 is NaN in Lua; it gets the same answer as an id without a master record.
  EXPECT_EQ(Run("local a, b = BTL_AddValet(0/0) return a .. ' ' .. tostring(b)"), "0 false");
  EXPECT_EQ(Run("local a, b = BTL_AddValet('x', 1, 2) return a .. ' ' .. tostring(b)"), "0 false");
  // Unit 2 has a master record but was not put in the valet table by the set-up, so this is the
  // one call that adds.
  EXPECT_EQ(Run("local a, b = BTL_AddValet(2) return a .. ' ' .. tostring(b)"), "2 true");
  EXPECT_TRUE(valet_exists(2));
}

TEST_F(BattleDataLua, TheEmptyAnswersEmptyTheStackFirst) {
  // Three arguments go in and exactly two results come out, both 0, so no argument is passed back
  // as a result.
  EXPECT_EQ(Run("return select('#', BTL_GetZakoLevel(5, 6, 7)) .. ' ' .. table.concat({BTL_GetZakoLevel(1)}, ',')"),
            "2 0,0");
  EXPECT_EQ(Run("local t = _BTL_GetReminiscenceNumbers(1, 2) return type(t) .. ' ' .. #t .. ' ' .. "
                "select('#', _BTL_GetReminiscenceNumbers(3))"),
            "table 0 1");
}

}  // namespace

}  // namespace battle_data_functions_test
