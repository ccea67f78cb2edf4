// The party's and the valets' script functions as a script calls them on the story engine's
// state: players entering and leaving, the active player cycling both ways, the player's level
// and experience within the cap, the player's and the boss's life, the MP change shown by a
// running battle, and the valets' questions, levels, experience, activity and erasure, with and
// without a running battle.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/status_drawers.h"
#include "battle/presentation/facade/interface.h"
#include "battle/support/battle_scripts.h"
#include "battle/system/system.h"
#include "battle/unit/unit_fixture.h"
#include "battle/visit/visit.h"
#include "data/progress/valet_health.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/state/state_fixture.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "script/engine/script_engine.h"
#include "support/lua_chunk.h"

namespace party_commands_test {
namespace {

namespace battle = tovrane::battle;
namespace visit = tovrane::battle::visit;
namespace data = tovrane::data;
using test_support::FldRecord;

// Ids 3 and 4 get unit records of kinds 1 and 6 in SetUp. Id 99 gets neither a unit record nor an
// entry in the valet table, so calls with it take the path for an unknown valet.
constexpr std::int32_t kValet = 3, kItem = 4, kMissing = 99;
// Type word for the unit that BTL_IsBossAlive has to find among the running battle's units.
constexpr std::uint32_t kBossFoe = 0x200;

// Fixture that gives every test an empty game state, a small level table with low caps, and the
// battle functions bound to the script engine. Tests set state up directly through the data
// functions, call the script function under test, then read the state back, so a wrong answer and
// a wrong side effect show separately.
class PartyCommands : public unit_test::UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    Forget();
    battle_test::StartBattleScripts();
    // Levels 1 to 5 begin at 0, 10, 30, 60 and 100; the player's cap is 4, the valets' 3.
    std::vector<FldRecord> levels;
    // Six rows serve five levels: the leading 0 fills row 0, so that a row's index equals its
    // level. Level 3 is row 3 and begins at 30 experience. The start value sits at byte 8 of the
    // 12-byte row.
    for (const std::int32_t start : {0, 0, 10, 30, 60, 100}) levels.push_back(FldRecord(12).Set<std::int32_t>(8, start));
    WriteTable("btLevel", test_support::Fld1(12, levels));
    // Entry 6 holds the player's level cap and entry 7 the valets'. Both lie below the table's
    // five levels, so a level stopped by a cap can be told from one stopped by the table's end.
    WriteEntries(10, {{6, 4}, {7, 3}});
    // A valet's unit record (kind 1, minimum level 2) and an item's with the same byte set.
    WriteTable("btUnit", test_support::Fld1(76, {
        FldRecord(76).Set(0, unit_test::kPlainUnit).Set(4, 501).Set(16, 1).Set(40, 7).Set(44, 100.0f).Set(48, 10.0f)
            .Set(52, 20.0f).Set(56, 30.0f),
        FldRecord(76).Set<std::int32_t>(0, kValet).Set<std::int32_t>(12, 1).Set<std::uint8_t>(33, 2),
        FldRecord(76).Set<std::int32_t>(0, kItem).Set<std::int32_t>(12, 6).Set<std::uint8_t>(33, 5)}));
  }
  void TearDown() override {
    battle_test::StopBattleScripts();
    Forget();
    UnitTest::TearDown();
  }
  // Runs before and after each test because this state outlives the fixture object. The valet cap
  // needs its own reset besides the game state's, or a test could go on with a cap taken from an
  // earlier table.
  static void Forget() {
    data_test::GameStateTest::Forget();
    data::test::reset_valet_max_level();
  }

  // Answers whether the chunk ran without an error. The message goes to `error` when the caller
  // passes one.
  static bool Run(const std::string& source, std::string* error = nullptr) {
    return test_support::RunChunk(tovrane::script::GetScriptState(), source, error);
  }
  // Gives the value as text, so "false" and "nil" stay distinct, and a failing call yields a text
  // starting with "error" that matches none of the expected answers.
  static std::string Eval(const std::string& expression) {
    return test_support::EvaluateChunk(tovrane::script::GetScriptState(), expression);
  }

  // Puts members straight into the party table without BTL_EnterPlayer, so tests of other commands
  // don't depend on that one.
  static void Join(std::initializer_list<std::int32_t> ids) {
    for (const std::int32_t id : ids) data::lazy_change(data::game_tables().player_table).insert(id);
  }
  static const data::int_set& Party() { return data::valet_active_map(data::game_tables().player_table); }
  static const data::int_set& ActiveValets() { return data::valet_active_map(data::game_tables().valet_active); }
  // A valet in the table at level 1.
  static data::valet_record_t& Valet(const std::int32_t id = kValet) {
    // Indexing makes the record when the id is new. A later call for the same id returns the same
    // record, which lets a test change one valet's level step by step.
    data::valet_record_t& record = data::valet_table_mut()[id];
    record.master_id = id;
    return record;
  }
};

TEST_F(PartyCommands, PlayersEnterAndLeaveButIdZeroNever) {
  EXPECT_EQ(Eval("BTL_EnterPlayer(0)"), "false");
  EXPECT_EQ(Eval("BTL_LeavePlayer(0)"), "false");
  EXPECT_TRUE(Party().empty());
  EXPECT_EQ(Eval("BTL_EnterPlayer(5)"), "true");
  EXPECT_EQ(Eval("BTL_IsExistPlayer(5)"), "true");
  // Marks the table as stored first, so the 0 expected in `valid` below must come from the leave
  // call, which counts as a change even though 7 was no member.
  data::lazy_stored(data::game_tables().player_table);
  EXPECT_EQ(Eval("BTL_LeavePlayer(7)"), "true") << "no member leaves all the same";
  EXPECT_EQ(data::game_tables().player_table.valid, 0);
  // The fraction is cut off, so 5.9 removes member 5.
  EXPECT_EQ(Eval("BTL_LeavePlayer(5.9)"), "true");
  EXPECT_EQ(Eval("BTL_IsExistPlayer(5)"), "false");
  EXPECT_EQ(Eval("BTL_IsExistPlayer(0/0)"), "false");
}

TEST_F(PartyCommands, TheActivePlayerCyclesThroughThePartyBothWays) {
  EXPECT_EQ(Eval("BTL_GetActivePlayer()"), "0");
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "0") << "an empty party";
  Join({5});
  EXPECT_EQ(Eval("_BTL_SetActivePlayer(5)"), "true");
  // With a single member there is nobody to change to: both directions answer 0, yet the active
  // player stays 5. The 0 reports that no change took place and is not the new active id.
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "0");
  EXPECT_EQ(Eval("BTL_PrevActivePlayer()"), "0");
  EXPECT_EQ(Eval("BTL_GetActivePlayer()"), "5");
  // The party is now 5, 8, 12 with 5 active. Next gives 8, then 12, then wraps to 5; previous
  // wraps back to 12, then gives 8.
  Join({8, 12});
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "8");
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "12");
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "5");
  EXPECT_EQ(Eval("BTL_PrevActivePlayer()"), "12");
  EXPECT_EQ(Eval("BTL_PrevActivePlayer()"), "8");
  EXPECT_EQ(Eval("BTL_GetActivePlayer()"), "8");
  // Value 0 holds the active player's id. Writing it directly leaves an id that is no party
  // member, and it is written again below because the first call has already moved it to 12.
  data::set_ivalue(0, 99);
  EXPECT_EQ(Eval("BTL_PrevActivePlayer()"), "12") << "from outside the party: the last";
  data::set_ivalue(0, 99);
  EXPECT_EQ(Eval("BTL_NextActivePlayer()"), "5") << "from outside the party: the first";
  EXPECT_EQ(Eval("_BTL_SetActivePlayer(0)"), "false");
}

TEST_F(PartyCommands, ThePlayersLevelStaysWithinTheCap) {
  EXPECT_EQ(Eval("BTL_GetPlayerLevel()"), "1");
  // The answer describes the level's movement: 2 for a new best level, 1 for a rise that sets no
  // new best, 0 for no change and -1 for a fall.
  EXPECT_EQ(Eval("BTL_SetPlayerLevel(3)"), "2") << "a new best level";
  EXPECT_EQ(Eval("BTL_SetPlayerLevel(9)"), "2");
  // The fields are level, best level and experience. The asked level 9 is cut to the cap 4, and
  // the experience becomes that level's start, 60.
  EXPECT_EQ(data::player_record(), (data::level_state_t{4, 4, 60})) << "the cap";
  data::lazy_stored(data::game_tables().player_record);
  EXPECT_EQ(Eval("BTL_SetPlayerLevel(0)"), "-1");
  EXPECT_EQ(data::game_tables().player_record.valid, 0);
  // Level 0 is raised to 1 and the experience returns to 0, but the best level stays 4. That is
  // why the later rise to 2 answers 1.
  EXPECT_EQ(data::player_record(), (data::level_state_t{1, 4, 0}));
  EXPECT_EQ(Eval("BTL_SetPlayerLevel(2)"), "1") << "rose, below the best level";
  // Negative experience counts as 0, so the player falls from level 2 to 1.
  EXPECT_EQ(Eval("BTL_SetPlayerExp(-5)"), "-1");
  EXPECT_EQ(data::player_record(), (data::level_state_t{1, 4, 0}));
  // 35 lies between the starts 30 and 60, which gives level 3. The experience keeps its 35 and
  // isn't pulled back to the level's start.
  EXPECT_EQ(Eval("BTL_SetPlayerExp(35)"), "1");
  EXPECT_EQ(Eval("BTL_GetPlayerLevel()"), "3");
  EXPECT_EQ(Eval("BTL_GetPlayerBestLevel()"), "4");
  EXPECT_EQ(Eval("BTL_GetPlayerExp()"), "35");
  // Not-a-number ends as the lowest level, a fall from 3 to 1. The next call therefore starts from
  // level 1, stays there and answers 0.
  EXPECT_EQ(Eval("BTL_SetPlayerLevel(0/0)"), "-1");
  EXPECT_EQ(Eval("BTL_SetPlayerExp(1e300)"), "0") << "cut as the processor cuts it: no experience";
  EXPECT_EQ(Eval("_BTL_SetBogy(1)"), "false");
}

TEST_F(PartyCommands, ThePlayerIsAliveFromOneHitPoint) {
  EXPECT_EQ(Eval("BTL_IsPlayerAlive()"), "false") << "no status store yet";
  // Asking must not create the status store as a side effect.
  EXPECT_EQ(data::find_status_store(), nullptr);
  // The limit is one whole point: 0.5 is above zero but already counts as dead. DBL_MAX would not
  // fit an integer, so it shows that the comparison is made on the double.
  for (const double hp : {0.5, -3.0, 1.0, DBL_MAX}) {
    data::player_status_for_change(data::status_store()).hp = hp;
    EXPECT_EQ(Eval("BTL_IsPlayerAlive()"), hp >= 1.0 ? "true" : "false") << hp;
  }
}

TEST_F(PartyCommands, TheBossIsAliveByTheStoredResultOrTheRunningBattle) {
  EXPECT_EQ(Eval("BTL_IsBossAlive()"), "false");
  data::latest_result_t& result = data::lazy_change(data::game_tables().latest_result);
  result.result = 2;
  result.boss_alive = true;
  EXPECT_EQ(Eval("BTL_IsBossAlive()"), "true") << "without a battle";
  ASSERT_TRUE(visit::initialize(false, true));
  battle::system_t& running = *visit::battle_system();
  const std::shared_ptr<unit_test::TestUnit> boss = Make(unit_test::kPlainUnit, kBossFoe);
  boss->hp = 1.0;
  running.units[boss->id] = boss;
  // The battle's boss has 1 hit point and would count as alive. The stored result 2 with a dead
  // boss takes precedence, so the answer is false.
  data::lazy_change(data::game_tables().latest_result) = {2, 0, 0, false};
  EXPECT_EQ(Eval("BTL_IsBossAlive()"), "false") << "the stored result holds";
  // A default record carries no result, so the question now goes to the running battle's units,
  // where the boss lives from 1 hit point just as the player does.
  data::lazy_change(data::game_tables().latest_result) = {};
  EXPECT_EQ(Eval("BTL_IsBossAlive()"), "true");
  boss->hp = 0.5;
  EXPECT_EQ(Eval("BTL_IsBossAlive()"), "false");
}

TEST_F(PartyCommands, AnMpChangeRaisesTheMpAndTheRunningBattleShowsIt) {
  data::set_ivalue(visit::max_mp_variable, 5);
  data::player_status_for_change(data::status_store()).mp = 2;
  // Only a positive change counts: 2 + 2 gives 4, then -4 and not-a-number leave it there. Had -4
  // been applied, the MP would be 0.
  ASSERT_TRUE(Run("BTL_OnChangeMP(2) BTL_OnChangeMP(-4) BTL_OnChangeMP(0/0)"));
  EXPECT_EQ(data::player_status(data::status_store()).mp, 4);

  ASSERT_TRUE(visit::initialize(false, true));
  battle::system_t& running = *visit::battle_system();
  const std::shared_ptr<unit_test::TestUnit> player = Make(unit_test::kPlainUnit, battle::unit::type_bits::player);
  running.units[player->id] = player;
  ASSERT_TRUE(visit::run());
  tovrane::CProcess* const process = tovrane::FindProcess("Battle");
  // The cockpit is looked up only after these 16 steps of 0.25, so the battle has advanced by 4
  // before its interface is used.
  for (int frame = 0; frame < 16; ++frame) process->advance(0.25);
  tovrane::Interface::cockpit_t* const cockpit = tovrane::Interface::hud_cockpit(*running.interface);
  ASSERT_NE(cockpit, nullptr);
  cockpit->mp_drawer = tovrane::Interface::make_mp_drawer(running, 0, 0, true);
  // Puts the MP above the maximum of 5. The store keeps the 9, while the drawer is expected to
  // show 5 of 5.
  data::player_status_for_change(data::status_store()).mp = 9;
  ASSERT_TRUE(Run("BTL_OnChangeMP(0)"));
  for (int frame = 0; frame < 4; ++frame) process->advance(0.25);
  EXPECT_EQ(data::player_status(data::status_store()).mp, 9) << "a change of 0 changes nothing";
  EXPECT_EQ(cockpit->mp_drawer->current, 5) << "shown within the maximum";
  EXPECT_EQ(cockpit->mp_drawer->maximum, 5);
}

TEST_F(PartyCommands, ValetsAreAskedForByIdWithZeroAndMissingIdsAnsweringNone) {
  Valet();
  EXPECT_EQ(Eval("BTL_IsValetExist(3)"), "true");
  EXPECT_EQ(Eval("BTL_IsValetExist(0)"), "false");
  EXPECT_EQ(Eval("BTL_IsValetExist(99)"), "false");
  EXPECT_EQ(Eval("BTL_GetValetCount()"), "1");
  EXPECT_EQ(Eval("_BTL_IsValetAlive(0)"), "false");
  EXPECT_EQ(Eval("_BTL_IsValetAlive(3)"), "true") << "no status entry: unhurt";
  ASSERT_TRUE(data::set_valet_stored_hp(kValet, 0.5));
  EXPECT_EQ(Eval("_BTL_IsValetAlive(3)"), "false");
  EXPECT_EQ(Eval("BTL_GetValetMinLevel(3)"), "2");
  // The item's record has 5 in the byte that holds a valet's minimum level. The answer 0 shows
  // that the record's kind is checked before the byte is used.
  EXPECT_EQ(Eval("BTL_GetValetMinLevel(4)"), "0") << "no valet's record";
  EXPECT_EQ(Eval("BTL_GetValetMinLevel(99)"), "0");
  // The cap is common to all valets, so even an id without a valet gets 3.
  EXPECT_EQ(Eval("_BTL_GetValetMaxLevel(12345)"), "3");
  EXPECT_EQ(Eval("BTL_GetValetLevel(99)"), "0");
  EXPECT_EQ(Eval("BTL_GetValetExp(99)"), "0");
  EXPECT_EQ(Eval("BTL_GetRemainExp(0)"), "0");
  EXPECT_EQ(Eval("BTL_IsValetActive(3)"), "false");
}

TEST_F(PartyCommands, AValetsLevelAndExperienceStayWithinTheValetCap) {
  Valet();
  EXPECT_EQ(Eval("BTL_SetValetLevel(3, 9)"), "2");
  EXPECT_EQ(Eval("BTL_GetValetLevel(3)"), "3") << "the valet cap";
  EXPECT_EQ(Eval("BTL_GetValetExp(3)"), "30");
  EXPECT_EQ(data::valet_best_exp(kValet), 30);
  EXPECT_EQ(Eval("BTL_SetValetLevel(3, 0)"), "-1");
  EXPECT_EQ(data::valet_record(kValet)->level, (data::level_state_t{1, 3, 0}));
  // 15 lies between the starts 10 and 30, so the valet rises to level 2, below its best level 3.
  // Taking 100 away then stops at 0 experience and level 1.
  EXPECT_EQ(Eval("BTL_SetValetExp(3, 15)"), "1");
  EXPECT_EQ(Eval("BTL_GetValetLevel(3)"), "2");
  EXPECT_EQ(Eval("BTL_AddValetExp(3, -100)"), "-1");
  EXPECT_EQ(data::valet_record(kValet)->level, (data::level_state_t{1, 3, 0}));
  // The valet already stands at level 1 with no experience, so the negative value, raised to 0,
  // moves nothing and the answer is 0.
  EXPECT_EQ(Eval("BTL_SetValetExp(3, -7)"), "0");
  EXPECT_EQ(data::valet_record(kValet)->level.exp, 0);
  for (const char* const call : {"BTL_SetValetLevel(99, 2)", "BTL_SetValetExp(0, 20)", "BTL_AddValetExp(99, 20)",
                                 "BTL_BuildUpValet(99, 1)", "BTL_SetValetLevel(0/0, 1e300)"}) {
    EXPECT_EQ(Eval(call), "0") << call;
  }
  // The refused calls must not leave a new record behind, which a plain indexing of the table
  // would do.
  EXPECT_FALSE(data::valet_exists(kMissing));
}

TEST_F(PartyCommands, TheTenderExperienceIsTheSpanOfTheValetsLevel) {
  EXPECT_EQ(Eval("BTL_GetTenderExp(99)"), "10") << "a missing valet counts as level 1";
  EXPECT_EQ(Eval("BTL_GetTenderExp(0)"), "10");
  // The span is the next level's start minus the level's own: 10 - 0 for level 1, 100 - 60 for
  // level 4. The level is written directly because the commands would stop at the valet cap 3.
  Valet().level.level = 4;
  EXPECT_EQ(Eval("BTL_GetTenderExp(3)"), "40");
  Valet().level.level = 5;
  EXPECT_EQ(Eval("BTL_GetTenderExp(3)"), "0") << "the last row";
  // Here level + 1 would overflow, so a level beyond the table has to answer 0 before any next row
  // is worked out.
  Valet().level.level = INT32_MAX;
  EXPECT_EQ(Eval("BTL_GetTenderExp(3)"), "0");
}

TEST_F(PartyCommands, AValetIsTakenIntoTheActiveSetOnlyOutsideABattle) {
  Valet();
  EXPECT_EQ(Eval("BTL_SetValetActive(3, true)"), "true");
  EXPECT_EQ(Eval("BTL_IsValetActive(3)"), "true");
  // Plants an id without a valet in the active set, so that the refused call below has something
  // to take out.
  data::lazy_change(data::game_tables().valet_active).insert(kMissing);
  EXPECT_EQ(Eval("BTL_SetValetActive(99, true)"), "false") << "no valet";
  EXPECT_FALSE(ActiveValets().contains(kMissing)) << "taken out all the same";
  EXPECT_EQ(Eval("BTL_SetValetActive(0, true)"), "false");
  EXPECT_EQ(Eval("BTL_SetValetActive(3, nil)"), "true");
  EXPECT_TRUE(ActiveValets().empty());

  // Initializing the battle is enough to lock the active set; it need not have been run.
  ASSERT_TRUE(visit::initialize(false, true));
  EXPECT_EQ(Eval("BTL_SetValetActive(3, true)"), "false");
  EXPECT_TRUE(ActiveValets().empty()) << "unchanged while a battle runs";
}

TEST_F(PartyCommands, AnErasedValetLeavesTheTableTheActiveSetAndTheStatus) {
  Valet();
  Valet(7);
  // Both valets are made active and valet 3 gets a status entry, so its erasure has something to
  // remove in all three places while valet 7 must stay.
  ASSERT_TRUE(Run("BTL_SetValetActive(3, true) BTL_SetValetActive(7, true)"));
  ASSERT_TRUE(data::set_valet_stored_hp(kValet, 5.0));
  EXPECT_EQ(Eval("BTL_EraseValet(0)"), "false");
  EXPECT_EQ(Eval("BTL_EraseValet(3)"), "true");
  EXPECT_FALSE(data::valet_exists(kValet));
  EXPECT_EQ(ActiveValets(), (data::int_set{7}));
  EXPECT_FALSE(data::player_status(data::status_store()).valets.contains(kValet));
  EXPECT_EQ(Eval("BTL_EraseValet(3)"), "true") << "a missing valet too";
  ASSERT_TRUE(Run("BTL_ResetActiveValets() BTL_NormalizeSpoofer()"));
  EXPECT_TRUE(ActiveValets().empty());
  // Emptying the active set leaves the valets themselves alone: valet 7 is still in the table.
  EXPECT_EQ(Eval("BTL_GetValetCount()"), "1");
}

TEST_F(PartyCommands, EveryNumberIsRequiredAndNilReadsAsFalse) {
  std::string error;
  // An omitted argument is an error, unlike an explicit nil, which reads as false. The number of
  // arguments is strict the other way too: one too many is refused below.
  EXPECT_FALSE(Run("BTL_SetValetActive(3)", &error));
  EXPECT_NE(error.find("error in function 'BTL_SetValetActive'.\n     argument #2 is '[no object]'; 'boolean' "
                       "expected."),
            std::string::npos)
      << error;
  EXPECT_FALSE(Run("BTL_NormalizeSpoofer(1)", &error));
  EXPECT_NE(error.find("argument #1 is 'number'; '[no object]' expected."), std::string::npos) << error;
  EXPECT_FALSE(Run("BTL_AddValetExp(3)", &error));
  EXPECT_FALSE(Run("BTL_LeavePlayer('five')", &error));
}

}  // namespace
}  // namespace party_commands_test
