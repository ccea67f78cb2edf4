// The battle's script functions as a script calls them on the story engine's state: a floor's
// battle from its start to its release, the latest result and the visit's switches, the floor
// information without a battle, the pop-up ids and guide, and the functions with fixed answers.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <cstdint>
#include <string>

#include "app/process/process.h"
#include "battle/support/battle_scripts.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/support/bridge_doubles.h"
#include "battle/hud/operation_guide.h"
#include "battle/script/battle_commands.h"
#include "battle/script/battle_install.h"
#include "battle/system/system.h"
#include "battle/unit/unit_fixture.h"
#include "battle/visit/visit.h"
#include "battle/visit/visit_globals.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "script/save/save_game.h"
#include "script/save/save_image.h"
#include "script/variables/script_variables.h"
#include "support/lua_chunk.h"

namespace battle_commands_test {

namespace battle = tovrane::battle;
namespace visit = tovrane::battle::visit;
namespace data = tovrane::data;

// Runs on the unit fixture with the battle's script functions started on the shared script state.
// That state and the data stores outlive a single test, so SetUp puts back what an earlier test
// may have changed.
class BattleCommands : public unit_test::UnitTest {
 protected:
  void SetUp() override {
    // The base fixture comes up before the scripts and goes down after them in TearDown.
    UnitTest::SetUp();
    battle_test::StartBattleScripts();
    visit::debug_save() = 0;
    data::reset_latest_result();
    // Floors 10 and 20 of stage 0x25100001 (20 its boss floor), 30 of 0x25100002, 40 of 0x25000003.
    WriteTable("btFloorZerin", test_support::Fld1(160, {Floor(10, 0x25100001, 1), Floor(20, 0x25100001, 3u << 16 | 2),
                                                         Floor(30, 0x25100002, 1), Floor(40, 0x25000003, 1)}));
  }
  void TearDown() override {
    battle_test::StopBattleScripts();
    UnitTest::TearDown();
  }

  // Builds a 160-byte floor record: serial at offset 0, serial / 10 at 4, stage at 8 and key at
  // 12. Serial 20 therefore carries 2 at offset 4. Among the four floors written in SetUp, only
  // the boss floor has a key with its upper half set: 3 << 16 | 2 = 196610.
  static test_support::FldRecord Floor(std::int32_t serial, std::int32_t stage, std::uint32_t key) {
    return test_support::FldRecord(160).Set(0, serial).Set(4, serial / 10).Set(8, stage).Set(12, key);
  }

  // Runs a chunk; false with the message in `error` when it fails.
  static bool Run(const std::string& source, std::string* error = nullptr) {
    return test_support::RunChunk(tovrane::script::GetScriptState(), source, error);
  }
  // The expression's value as `tostring` gives it ("error: ..." when it fails).
  static std::string Eval(const std::string& expression) {
    // Results are compared as text, which keeps nil, false, 0 and an empty string apart. A script
    // error also shows up in the comparison instead of passing as a value.
    return test_support::EvaluateChunk(tovrane::script::GetScriptState(), expression);
  }
};

TEST_F(BattleCommands, AFloorsBattleRunsFromItsStartToItsRelease) {
  EXPECT_EQ(Eval("_BTL_InitFloor(10, 0, 0, false)"), "621805569");  // 0x25100001
  // Any content is enough for BTL_HasRestore to answer true. Starting a battle with false then
  // leaves nothing to restore.
  data::battle_backup_buffer() = {1, 2, 3};  // a loaded save with a battle
  EXPECT_EQ(Eval("BTL_HasRestore()"), "true");
  EXPECT_EQ(Eval("_BTL_Initialize(false)"), "true");
  EXPECT_EQ(Eval("BTL_HasRestore()"), "false");
  // Initializing creates the battle but neither runs nor shows it. _BTL_Run and BTL_SetVisible do
  // that further down.
  EXPECT_EQ(Eval("BTL_IsActive()"), "false");
  EXPECT_EQ(Eval("BTL_IsVisible()"), "false");
  EXPECT_EQ(Eval("BTL_GetDeadTime()"), "0");  // a new battle's dead time is NaN
  // Initializing over an existing battle replaces it. The old textures stay reachable through the
  // global btl_backuped_resource until BTL_Initialized or _BTL_Release clears it.
  EXPECT_EQ(Eval("_BTL_Initialize(false)"), "true");  // the first battle hands its textures over
  EXPECT_EQ(Eval("type(btl_backuped_resource)"), "userdata");

  // Saving disabled: no save, yet the wish is cleared and the kept textures let go.
  visit::save_pending() = true;
  EXPECT_EQ(Eval("BTL_DisableSave()"), "true");
  ASSERT_TRUE(Run("BTL_Initialized()"));
  EXPECT_FALSE(visit::save_pending());
  // An empty regular image shows that no save was written, although one was pending.
  EXPECT_TRUE(tovrane::script::global_save_image(tovrane::script::kRegularImage).data.empty());
  EXPECT_EQ(Eval("type(btl_backuped_resource)"), "nil");

  ASSERT_TRUE(Run("BTL_SetVisible(true)"));
  EXPECT_EQ(Eval("BTL_IsVisible()"), "true");
  EXPECT_EQ(Eval("_BTL_Run()"), "true");
  EXPECT_EQ(Eval("BTL_IsActive()"), "true");
  // Deactivating is not releasing: the battle stops being active, but its process must still be
  // found and alive.
  ASSERT_TRUE(Run("_BTL_SetActive(false, true)"));
  EXPECT_EQ(Eval("BTL_IsActive()"), "false");
  EXPECT_EQ(tovrane::FindProcess("Battle")->alive, 1) << "held, still alive";

  // Initializes once more over the held battle so that textures are kept again. The release then
  // has both the kept textures and the process to let go.
  ASSERT_TRUE(Run("_BTL_Initialize(false)"));
  ASSERT_TRUE(Run("_BTL_Release()"));
  EXPECT_EQ(Eval("type(btl_backuped_resource)"), "nil");
  EXPECT_EQ(tovrane::FindProcess("Battle"), nullptr);
  // After the release the functions still run without an error and answer as they do when there is
  // no battle.
  EXPECT_EQ(Eval("_BTL_Run()"), "false");
  EXPECT_EQ(Eval("BTL_IsActive()"), "false");
}

TEST_F(BattleCommands, BTLInitializedSavesWithoutABattleOnlyWhenSavingIsOn) {
  // No battle exists here and debug_save is 0 from SetUp. The pending wish is dropped all the same
  // and the image stays empty.
  visit::save_pending() = true;
  ASSERT_TRUE(Run("BTL_Initialized()"));
  EXPECT_FALSE(visit::save_pending());
  EXPECT_TRUE(tovrane::script::global_save_image(tovrane::script::kRegularImage).data.empty());
}

TEST_F(BattleCommands, WithoutABattleTheQueriesAnswerNone) {
  // -2147483648 is the smallest 32-bit integer, 0x80000000, and stands for no cell. An ordinary
  // number such as 0 or -1 could be mistaken for a position.
  EXPECT_EQ(Eval("BTL_GetPlayerX()"), "-2147483648");
  EXPECT_EQ(Eval("BTL_GetPlayerZ()"), "-2147483648");
  EXPECT_EQ(Eval("BTL_GetPlayerDir()"), "-1");
  // Even without a battle this gives a direction, 4, and not the -1 that BTL_GetPlayerDir uses for
  // none.
  EXPECT_EQ(Eval("_Btl_GetOppositeDir(0, 0, 0)"), "4");
  EXPECT_EQ(Eval("BTL_GetDeadTime()"), "0");
  EXPECT_EQ(Eval("BTL_GetEnemyCount()"), "0");
  EXPECT_EQ(Eval("BTL_IsStayEnemy()"), "false");
  EXPECT_EQ(Eval("_BTL_LoadStratum(true)"), "false");
  EXPECT_EQ(Eval("_BTL_LoadRawStratum(1, nil, false)"), "false");
  // Functions that add a unit answer 0 when none was added, while the loaders and switches around
  // them answer false.
  EXPECT_EQ(Eval("_BTL_AddAnyUnit(1, -2147483648, -2147483648, 8, 0, 0, 0, 0)"), "0");
  EXPECT_EQ(Eval("_BTL_AddInitialEnemy(0, 2)"), "false");
  EXPECT_EQ(Eval("_BTL_LookPlayer(1)"), "false");
  EXPECT_EQ(Eval("_BTL_ZakoKotodamaCanceller()"), "false");
  EXPECT_EQ(Eval("BTL_IsStopTheWorld()"), "false");
  EXPECT_EQ(Eval("BTL_IsSnowFloor()"), "false");
  // The camp's own registrar holds the enemy's carried item; this family does not.
  EXPECT_EQ(Eval("type(_BTL_CarryEnemy)"), "nil");
}

TEST_F(BattleCommands, ThePlayersCellCountsFromThePlayableArea) {
  // Creates the battle directly, without going through the script functions, so the system can be
  // filled in by hand.
  ASSERT_TRUE(visit::initialize(false, true));
  battle::system_t& system = *visit::battle_system();
  const std::shared_ptr<unit_test::TestUnit> player = Make(unit_test::kPlainUnit, battle::unit::type_bits::player);
  system.units[player->id] = player;
  constexpr std::int32_t none = static_cast<std::int32_t>(0x80000000u);
  // The missing cell must be recognised before the border is taken off. Subtracting 2 from the
  // smallest integer would overflow.
  player->has_area_t::area = {none, none, none, none};
  EXPECT_EQ(Eval("BTL_GetPlayerX()"), "-2147483648") << "no cell stays no cell";
  EXPECT_EQ(Eval("BTL_GetPlayerZ()"), "-2147483648");
  // Scripts count from the playable area, two cells in from the grid's edge, so x is 5 - 2 = 3 and
  // z is 9 - 2 = 7.
  player->has_area_t::area = {5, 9, 6, 10};
  player->dir = 6;
  EXPECT_EQ(Eval("BTL_GetPlayerX()"), "3");
  EXPECT_EQ(Eval("BTL_GetPlayerZ()"), "7");
  EXPECT_EQ(Eval("BTL_GetPlayerDir()"), "6");
  EXPECT_EQ(Eval("BTL_GetEnemyCount()"), "0");
  EXPECT_EQ(Eval("BTL_IsStayEnemy()"), "true") << "the enemies' first turn";
  // The enemy count is still 0 here, so the changed answer comes from this field and not from the
  // units present.
  system.en = 2;
  EXPECT_EQ(Eval("BTL_IsStayEnemy()"), "false");
}

TEST_F(BattleCommands, TheUnusedArgumentsAreStillRequired) {
  std::string error;
  // Seven arguments are given where eight are checked. The binding reports the missing one by its
  // position before the function does any work, so a script that leaves it out fails even though
  // the value has no effect.
  EXPECT_FALSE(Run("_BTL_AddAnyUnit(1, 0, 0, 0, 0, 0, 0)", &error));
  EXPECT_NE(error.find("argument #8 is '[no object]'; 'number' expected."), std::string::npos) << error;
  EXPECT_FALSE(Run("_BTL_NextFloor(false, false, false)", &error));
  EXPECT_NE(error.find("argument #4 is '[no object]'; 'boolean' expected."), std::string::npos) << error;
  EXPECT_FALSE(Run("_BTL_AddInitialTrap(true, 0, 0)", &error));
  EXPECT_NE(error.find("argument #4 is '[no object]'; 'number' expected."), std::string::npos) << error;
}

TEST_F(BattleCommands, TheLatestResultReadsAsRunningWhileABattleExists) {
  // Without a battle the 0 is not kept, and both the store and the script read -1. A 0 read later
  // can therefore only come from the battle that now exists.
  ASSERT_TRUE(Run("BTL_SetLatestResult(0)"));
  EXPECT_EQ(data::latest_result().result, -1);
  EXPECT_EQ(Eval("BTL_GetLatestResult()"), "-1");
  ASSERT_TRUE(visit::initialize(false, true));
  EXPECT_EQ(Eval("BTL_GetLatestResult()"), "0");
  EXPECT_EQ(Eval("BTL_SetLatestResult(3)"), "true");
  EXPECT_EQ(Eval("BTL_GetLatestResult()"), "3");

  // All 32 bits are set. The value must come back as 4294967295 and not as -1, so the flags have
  // to pass through as unsigned.
  EXPECT_EQ(Eval("BTL_SetLatestFlags(4294967295)"), "true");
  EXPECT_EQ(Eval("BTL_GetLatestFlags()"), "4294967295");
  // 512 is bit 9, the one BTL_IsSacrifice reads. The negative value checks that BTL_SetLatestValue
  // keeps its sign, unlike the flags.
  ASSERT_TRUE(Run("BTL_SetLatestFlags(512) BTL_SetLatestValue(-7)"));
  EXPECT_EQ(Eval("BTL_IsSacrifice()"), "true");
  EXPECT_EQ(Eval("BTL_GetLatestValue()"), "-7");
  ASSERT_TRUE(Run("BTL_SetLatestFlags(0)"));
  EXPECT_EQ(Eval("BTL_IsSacrifice()"), "false");
  EXPECT_EQ(data::game_tables().latest_result.valid, 0) << "marked for the next save";
}

TEST_F(BattleCommands, TheVisitsSwitchesChangeOnlyWithABattle) {
  // Starting from 5 makes an ignored store visible: the 9 must not arrive until a battle exists.
  data::floor_state_for_change(data::battle_state()).music_no = 5;
  ASSERT_TRUE(Run("_BTL_StoreMusicNo(9)"));
  EXPECT_EQ(data::floor_state(data::battle_state()).music_no, 5);
  EXPECT_EQ(Eval("BTL_ReserveZako()"), "false");

  ASSERT_TRUE(visit::initialize(false, true));
  battle::system_t& system = *visit::battle_system();
  ASSERT_TRUE(Run("_BTL_StoreMusicNo(9)"));
  EXPECT_EQ(data::floor_state(data::battle_state()).music_no, 9);
  EXPECT_EQ(Eval("BTL_ReserveZako()"), "true");
  // Reserving again while already reserved still answers true, so scripts need not check first.
  EXPECT_EQ(Eval("BTL_ReserveZako()"), "true");
  EXPECT_TRUE(system.zako_reserved);
  EXPECT_EQ(Eval("BTL_ReserveMutant()"), "true");
  EXPECT_EQ(system.mutant_reserved, 1);
  EXPECT_EQ(Eval("_BTL_ReserveWinEvent()"), "true");
  EXPECT_EQ(system.general_b, 2);
  EXPECT_EQ(Eval("BTL_IsFinishAsSoonAsPossible()"), "false");
  ASSERT_TRUE(Run("BTL_FinishAsSoonAsPossible()"));
  EXPECT_EQ(Eval("BTL_IsFinishAsSoonAsPossible()"), "true");

  // The switches are only ever turned off here, and their effects add up. This call clears index
  // 2, the next clears 1, 3 and 5, and the last pair clears the remaining 0 and 4.
  ASSERT_TRUE(Run("_BTL_ZakoYoukonCanceller()"));
  EXPECT_EQ(system.drop_switches, (std::array<bool, 6>{true, true, false, true, true, true}));
  ASSERT_TRUE(Run("_BTL_BossGrabCanceller()"));
  EXPECT_EQ(system.drop_switches, (std::array<bool, 6>{true, false, false, false, true, false}));
  ASSERT_TRUE(Run("_BTL_ZakoKotodamaCanceller() _BTL_ZakoYourikiCanceller()"));
  // The empty braces value-initialise the array, so the expected value is six times false.
  EXPECT_EQ(system.drop_switches, (std::array<bool, 6>{}));
}

TEST_F(BattleCommands, TheFloorTableAnswersBySerialOrStage) {
  // An unknown serial is handed back as the floor number, while its level, terrain and name come
  // back as 0 or empty.
  EXPECT_EQ(Eval("_BTL_GetFloorNo(77)"), "77");
  EXPECT_EQ(Eval("_BTL_GetFloorLevel(77)"), "0");
  EXPECT_EQ(Eval("_BTL_GetFloorLevel(20)"), "2");
  EXPECT_EQ(Eval("_BTL_GetFloorNo(20)"), "2");
  // The argument may be a stage id or a floor serial. A stage id found in the table returns
  // itself, 621805577 (0x25100009) belongs to no floor and gives 0, and serial 30 gives its stage,
  // 0x25100002.
  EXPECT_EQ(Eval("_BTL_GetStageID(621805569)"), "621805569");
  EXPECT_EQ(Eval("_BTL_GetStageID(621805577)"), "0");
  EXPECT_EQ(Eval("_BTL_GetStageID(30)"), "621805570");
  // Both searches stay within the stage of the given floor: from 20 back to its entry 10, and from
  // 10 on to the boss floor 20. Stage 0x25100002 has no boss floor, so serial 30 gives 0.
  EXPECT_EQ(Eval("BTL_FindEntryFloorSerial(20)"), "10");
  EXPECT_EQ(Eval("BTL_FindBossFloorSerial(10)"), "20");
  EXPECT_EQ(Eval("BTL_FindBossFloorSerial(30)"), "0");
  EXPECT_EQ(Eval("_BTL_GetTerrain(40)"), "620756995") << "a stage id without the field bits";
  EXPECT_EQ(Eval("_BTL_GetTerrain(10)"), "0") << "the field record's key; none written";
  EXPECT_EQ(Eval("_BTL_GetTerrain(77)"), "0");
  EXPECT_EQ(Eval("_BTL_GetFloorName(77)"), "");
}

TEST_F(BattleCommands, TheDropTableNamesFollowTheModeAndTheDifficulty) {
  // Sets the script variable before asking, so the name must be built from the current difficulty
  // on each call. It joins a mode table and a difficulty table with a plus sign.
  const auto name = [](std::int32_t difficulty) {
    tovrane::script::set_script_var("Difficulty", difficulty);
    return Eval("BTL_GetDropInfName()");
  };
  EXPECT_EQ(name(1), "droppedinf_nml_dungeon_t+droppedinf_easy_t");
  EXPECT_EQ(name(-2), "droppedinf_nml_dungeon_t+droppedinf_veryeasy_t");
  EXPECT_EQ(name(0), "droppedinf_nml_dungeon_t+droppedinf_normal_t");
  EXPECT_EQ(name(2), "droppedinf_nml_dungeon_t+droppedinf_nightmare_t");
  // Changing the mode replaces the first half of the name and leaves the difficulty half alone.
  data::set_game_mode(1, 3, 0, false);
  EXPECT_EQ(name(0), "droppedinf_kaeraz2_t+droppedinf_normal_t");
  namespace names = battle::script_functions;
  EXPECT_STREQ(names::drop_mode_table_name(1, 1), "droppedinf_kaeraz1_t");
  EXPECT_STREQ(names::drop_mode_table_name(3, 2), "droppedinf_kodoku1_t");
  // A mode with no table for the given value falls back to the normal dungeon's table.
  EXPECT_STREQ(names::drop_mode_table_name(3, 0), "droppedinf_nml_dungeon_t");
}

TEST_F(BattleCommands, AKotodamaPopUpDropsTheLastDigitAndCarriesItsGroup) {
  namespace names = battle::script_functions;
  // 1234567 / 10 * 10 drops the last digit and leaves 1234560. Group 2 adds 2 << 20 = 0x200000,
  // and with 0x08000000 the id is 137549440, the number the pop-up test further down expects.
  EXPECT_EQ(names::kotodama_popup_id(1234567, 2), 0x08000000 + 0x200000 + 1234560);
  EXPECT_EQ(names::kotodama_popup_id(0, 2), 0);
  EXPECT_EQ(names::kotodama_popup_id(7, 0), 0) << "nothing left after the digit";
  // The amount is limited to 24 bits before its last digit goes: 0xFFFFFF = 16777215 becomes
  // 16777210. Group 0x13 keeps its low four bits, 3. The parts are combined with OR because such a
  // large amount already covers the group's bits, and adding would carry.
  EXPECT_EQ(names::kotodama_popup_id(0x1FFFFFF, 0x13), 0x08000000 | 0x300000 | (0xFFFFFF / 10 * 10 & 0xFFFFFF));
  // Without a battle, or in group 0, nothing is shown and nothing fails.
  EXPECT_TRUE(Run("_BTL_PopupKotodama(1234567, 2, false) _BTL_PopupYoukon(0, true)"));
  ASSERT_TRUE(visit::initialize(false, true));
  EXPECT_TRUE(Run("_BTL_PopupKotodama(1234567, 0, true) _BTL_PopupYoukon(-3, false)"));
}

TEST_F(BattleCommands, ClosingTheGuideClosesEveryGuideAtOnce) {
  // The list of guides is global, so it is emptied before the test and again at its end to keep
  // guides from leaking between tests.
  tovrane::Interface::operation_guides().clear();
  EXPECT_EQ(Eval("BTL_IsOperationGuide()"), "false");
  // Two guides are opened so that the single closing call below has to remove both.
  ASSERT_TRUE(Run("_BTL_SetOperationGuide(true, 0, 0) _BTL_SetOperationGuide(true, 0.5, 0)"));
  EXPECT_EQ(Eval("BTL_IsOperationGuide()"), "true");
  ASSERT_TRUE(Run("_BTL_SetOperationGuide(false, 0, 0)"));
  EXPECT_EQ(Eval("BTL_IsOperationGuide()"), "false");
  tovrane::Interface::operation_guides().clear();
}

TEST_F(BattleCommands, TheKeptFunctionsCheckTheirArgumentsAndAnswerFixedValues) {
  std::string error;
  EXPECT_FALSE(Run("_BTL_CarryReminiscence(1)", &error));
  EXPECT_NE(error.find("argument #2 is '[no object]'; 'boolean' expected."), std::string::npos) << error;
  // An explicit nil passes where a missing argument was refused: the check asks whether an
  // argument is there, and nil counts as false.
  EXPECT_EQ(Eval("_BTL_CarryReminiscence(1, nil)"), "false");
  // Lua turns numbers into strings, so 5 is accepted for a string argument. A table has no such
  // conversion and is refused.
  EXPECT_TRUE(Run("BTL_AutoChHit(5)"));
  EXPECT_FALSE(Run("BTL_AutoChHit({})", &error));
  EXPECT_NE(error.find("'string' expected."), std::string::npos) << error;
  EXPECT_EQ(Eval("RequestGameServer(nil, nil)"), "");
  EXPECT_EQ(Eval("BTL_GetCurseRate()"), "0");
  EXPECT_EQ(Eval("BTL_CanRescue()"), "0");
  EXPECT_EQ(Eval("BTL_IsSucceedRescue()"), "false");

  // A record is put in first, since an already empty box would prove nothing. The call answers
  // false and yet empties the delivery box.
  data::item_table_for_change(data::item_box::delivery).records.emplace_back();
  EXPECT_EQ(Eval("BTL_CollectRescue()"), "false");
  EXPECT_TRUE(data::item_table(data::item_box::delivery).records.empty());
}

TEST_F(BattleCommands, EnteringAPlayerAddsItToTheParty) {
  // Id 0 is refused, while 42 is entered in the active map of the player table. The cleared valid
  // mark shows that the table was changed.
  EXPECT_EQ(Eval("BTL_EnterPlayer(0)"), "false");
  EXPECT_EQ(Eval("BTL_EnterPlayer(42)"), "true");
  EXPECT_TRUE(data::valet_active_map(data::game_tables().player_table).contains(42));
  EXPECT_EQ(data::game_tables().player_table.valid, 0);
}

TEST_F(BattleCommands, TheFloorStartAndTheRewardTakeHostileNumbers) {
  std::string error;
  EXPECT_EQ(Eval("_BTL_AddRewardItem(1, 1, 4, 1, 31, false)"), "0") << "no battle";
  EXPECT_TRUE(Run("BTL_OnInitializedFloor() BTL_AddedSummons()"));
  EXPECT_FALSE(Run("_BTL_AddRewardItem(1, 1, 4, 1, 0)", &error));
  EXPECT_NE(error.find("argument #6 is '[no object]'; 'boolean' expected."), std::string::npos) << error;

  ASSERT_TRUE(visit::initialize(false, true));
  // Lua numbers are doubles, and in C++ converting NaN, an infinity or an out-of-range value
  // straight to an integer is undefined. These calls cover those cases, including 2147483648, one
  // past the largest 32-bit integer, and must answer 0 without failing.
  for (const char* call : {"_BTL_AddRewardItem(0/0, 0/0, 0/0, 0/0, 0/0, true)",
                           "_BTL_AddRewardItem(1e300, -1e300, 1e300, math.huge, -math.huge, false)",
                           "_BTL_AddRewardItem(2147483647, -2147483649, -1, -math.huge, 2^53, false)",
                           "_BTL_AddRewardItem(2147483648, 2147483648, 8, 1e-300, 0, true)"}) {
    EXPECT_EQ(Eval(call), "0") << call;
  }
  // The floor start is called twice in a row to show that repeating it does no harm.
  EXPECT_TRUE(Run("BTL_OnInitializedFloor() BTL_OnInitializedFloor() BTL_AddedSummons()"));
}

TEST_F(BattleCommands, TheRewardCountsFromThePlayableAreaUnlessThePositionIsMissing) {
  // The eight special items, and a difficulty whose reward lays out exactly one of them.
  std::vector<test_support::FldRecord> units;
  for (std::int32_t i = 0; i < 8; ++i) {
    units.push_back(test_support::FldRecord(76).Set(0, 0x6300001 + i).Set(8, 0x21000050).Set(12, 6).Set(16, 1));
  }
  WriteTable("btUnit", test_support::Fld1(76, units));
  // Resetting the table makes the next lookup read the records just written and not ones loaded
  // before. The difficulty table below needs the same.
  tovrane::master_table<tovrane::info::unitinf_t>().reset();
  WriteTable("btDifficulty", test_support::Fld1(196, {test_support::FldRecord(196).Set(12, 1.0f).Set(16, 1.0f)
                                                          .Set(20, 1.0f).Set(24, 1.0f).Set(156, 1.0f)}));
  tovrane::master_table<tovrane::info::difficultyinf_t>().reset();
  ASSERT_TRUE(visit::initialize(false, true));
  battle::system_t& system = *visit::battle_system();
  system.difficulty = &tovrane::info::difficulty_for(0);
  // Room 1: x 1-8, rows 1-6.
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"##########", "#11111111#", "#11111111#", "#11111111#",
                                                           "#11111111#", "#11111111#", "#11111111#", "##########"}));
  system.floor_mode.record = tovrane::info::floorinf_find(10);
  system.reference_floors.clear();
  // Returns the grid cells that hold floor objects. The index is refreshed first because objects
  // may have been added or removed since it was last built. A cell number is row * 10 + column on
  // this ten-wide floor.
  const auto laid_cells = [&system] {
    std::vector<std::int32_t> cells;
    system.cells.refresh();
    for (const auto& entry : system.cells.entries()) cells.push_back(entry.cell);
    return cells;
  };
  // The function answers 0 even though an item is laid, so the check has to look at the floor
  // itself.
  EXPECT_EQ(Eval("_BTL_AddRewardItem(1, 2, 4, 1, 0, false)"), "0");
  EXPECT_EQ(laid_cells(), std::vector<std::int32_t>{3 + 4 * 10}) << "(1, 2) lies at grid cell (3, 4)";

  // The ids are collected before anything is removed, so the entries are not changed while they
  // are being walked. The floor must be empty again for the second call to be judged alone.
  std::vector<std::int32_t> ids;
  for (const auto& entry : system.cells.entries()) ids.push_back(entry.object->id);
  for (const std::int32_t id : ids) system.remove_floor_object(id);
  // 2147483648 does not fit a 32-bit integer and is taken as a missing position, so the item goes
  // to the middle of the room: (1 + 8) / 2 = 4 and (1 + 6) / 2 = 3 in whole numbers. Adding the
  // border of 2 would have moved it to (6, 5).
  EXPECT_EQ(Eval("_BTL_AddRewardItem(2147483648, 2147483648, 4, 1, 0, false)"), "0");
  EXPECT_EQ(laid_cells(), std::vector<std::int32_t>{4 + 3 * 10}) << "the room's middle, no border added";
}

TEST_F(BattleCommands, TheScriptsPopUpsHonourTheLogSwitch) {
  ASSERT_TRUE(visit::initialize(false, true));
  battle::system_t& system = *visit::battle_system();
  const std::shared_ptr<unit_test::TestUnit> player = Make(unit_test::kPlainUnit, battle::unit::type_bits::player);
  system.units[player->id] = player;
  player->has_area_t::area = {5, 9, 6, 10};
  // Records the presentation's commands as text. It is a local object, so the system's own
  // presentation is kept aside and put back at the end, or the system would hold a pointer to a
  // destroyed object.
  battle_test::RecordingPresentation shown;
  battle::presentation_services_t* const kept = system.presentation;
  system.presentation = &shown;
  // The last argument adds a wait and a log line after the pop-up. Amounts that cannot be
  // converted differ by function: the youkon calls show nothing, while the kotodama calls still
  // show a gain of 0 but write no log line, even with the switch on.
  const struct {
    const char* call;
    std::vector<std::string> commands;
  } cases[] = {
      {"_BTL_PopupYoukon(5, false)", {"root: popup at 5,9"}},
      {"_BTL_PopupYoukon(5, true)", {"root: popup at 5,9", "root: wait 0.25", "root: log * "}},
      {"_BTL_PopupKotodama(1234567, 2, false)", {"root: popup gain 137549440 at 5,9"}},
      {"_BTL_PopupKotodama(1234567, 2, true)", {"root: popup gain 137549440 at 5,9", "root: wait 0.25", "root: log * "}},
      {"_BTL_PopupYoukon(0/0, true) _BTL_PopupYoukon(-math.huge, true) _BTL_PopupYoukon(1e300, true)", {}},
      {"_BTL_PopupKotodama(0/0, 1e300, true)", {"root: popup gain 0 at 5,9"}},
      {"_BTL_PopupKotodama(1e300, 0/0, true)", {"root: popup gain 0 at 5,9"}},
      // Group 0 and an amount of 0 show nothing, log switch or not.
      {"_BTL_PopupKotodama(1234567, 0, true) _BTL_PopupKotodama(1234567, 0, false)", {}},
      {"_BTL_PopupYoukon(0, true) _BTL_PopupYoukon(0, false)", {}},
  };
  for (const auto& c : cases) {
    // The recorder gathers commands across calls, so it is emptied before each case. Otherwise a
    // case expecting nothing would see the previous one's pop-ups.
    shown.commands.clear();
    ASSERT_TRUE(Run(c.call)) << c.call;
    EXPECT_EQ(shown.commands, c.commands) << c.call;
  }
  system.presentation = kept;
}

}  // namespace battle_commands_test
