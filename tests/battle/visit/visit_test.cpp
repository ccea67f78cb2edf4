// A dungeon visit through its entry points on a headless core with a Lua state: the start, the
// run with the running battle made after the caption, the release with the kept textures, the
// MP top-up, the floor keys and the step to the next floor, and the automatic save.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/status_drawers.h"
#include "battle/presentation/facade/hud_link.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/main.h"
#include "battle/system/running_battle.h"
#include "battle/unit/unit_fixture.h"
#include "battle/visit/visit.h"
#include "battle/visit/visit_globals.h"
#include "core/lua/full_userdata.h"
#include "core/process/adapters.h"
#include "core/scene3d/scene3d_fakes.h"
#include "data/config/bt_config.h"
#include "data/drop/game_mode.h"
#include "device/objects/d3d_object.h"
#include "data/state/backup/backuped_resource.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_voices.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "platform/kernel/strings.h"
#include "puppet/holders/model_holder.h"
#include "script/engine/script_engine.h"
#include "script/save/save_game.h"
#include "script/save/save_image.h"

namespace visit_test {

namespace battle = tovrane::battle;
namespace visit = tovrane::battle::visit;
namespace data = tovrane::data;

// A floor key carries its kind from bit 16 upwards and a layout number in the low bits. kRest | 2
// is 0x20002, and the same layout as a boss floor is 0x30002. A key without a kind, such as 1 or
// 3, stands for a normal floor.
constexpr std::uint32_t kRest = 2u << 16, kBoss = 3u << 16, kMonster = 1u << 16;

// Runs visits without a window. A test starts a visit with initialize, adds a player if it needs
// one, calls run and then moves the battle's process on by hand through Frames, so no real time
// passes.
class DungeonVisit : public unit_test::UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    // The script state is global and may already exist, so the engine is started only when there
    // is none. TearDown shuts it down again.
    if (!tovrane::script::GetScriptState()) tovrane::script::InitScriptEngine();
    tovrane::script::test::ResetSaveState();
    // Both accessors hand out references to state kept outside the fixture. Without these two
    // lines a save wanted by one test would still be pending in the next.
    visit::save_pending() = false;
    visit::debug_save() = 0;
    // A floor table of three serials: 10 (normal), 20 (rest), 30 (normal).
    WriteTable("btFloorZerin", test_support::Fld1(160, {Floor(10, 0x25100001, 1), Floor(20, 0x25100001, kRest | 2),
                                                         Floor(30, 0x25100001, 3)}));
  }
  // The release has to come first, while the Lua state still exists, because the textures and
  // models kept from an ended battle hang on a Lua global. The script engine is therefore shut
  // down after the battle, its state and the values are gone.
  void TearDown() override {
    visit::release();
    data::discard_battle_state();
    data::discard_status_store();
    // Zeroes the values 0 to 39. A test that writes a higher id has to clear it itself.
    for (std::uint32_t n = 0; n < 40; ++n) data::set_ivalue(n, 0);
    tovrane::script::ShutdownScriptEngine();
    UnitTest::TearDown();
  }

  // Builds one 160-byte row with the serial at offset 0, a tenth of it at 4, the floor code at 8
  // and the key at 12. Serial 20 therefore stores 2 at offset 4.
  static test_support::FldRecord Floor(std::int32_t serial, std::int32_t code, std::uint32_t key) {
    return test_support::FldRecord(160).Set(0, serial).Set(4, serial / 10).Set(8, code).Set(12, key);
  }
  static tovrane::CProcess* BattleProcess() { return tovrane::FindProcess("Battle"); }
  // Answers "nil" for a global that was never set or was cleared, which is how the tests see
  // whether kept resources exist. The pop leaves the Lua stack as it was found.
  static std::string GlobalType(const char* name) {
    lua_State* const state = tovrane::script::GetScriptState();
    lua_getglobal(state, name);
    const std::string type = lua_typename(state, lua_type(state, -1));
    lua_pop(state, 1);
    return type;
  }
  // Frames of the battle's process until `seconds` have passed.
  static void Frames(double seconds) {
    // A quarter of a second is exact in binary, so the count of steps never drifts: Frames(4.0)
    // advances 16 times. The process is looked up on each step and has to exist.
    for (; seconds > 0.0; seconds -= 0.25) BattleProcess()->advance(0.25);
  }
  // A player unit in the running visit (made with the fixture's own system, whose services it
  // calls).
  void AddPlayer(battle::system_t& visit_system) {
    // Needs a system, so call it after initialize. Calling it before or after the first run makes
    // the difference between a visit that gets a running battle and one that does not.
    const std::shared_ptr<unit_test::TestUnit> player = Make(unit_test::kPlainUnit, battle::unit::type_bits::player);
    visit_system.units[player->id] = player;
  }
  // Sets the three values next_floor works from. A jump of 0 means no target. The key is stored as
  // a signed value with the same bits, which is why the tests cast it back before comparing.
  void SetKeys(std::int32_t serial, std::uint32_t key, std::int32_t jump = 0) {
    data::set_ivalue(visit::floor_serial_variable, serial);
    data::set_ivalue(visit::layout_key_variable, static_cast<std::int32_t>(key));
    data::set_ivalue(visit::jump_target_variable, jump);
  }
  void SetMonsterChance(double chance) {
    // Drops the configuration already loaded, so the chance written next is the one that is read.
    tovrane::btconfig_unload();
    WriteEntries(90, {{visit::monster_floor_chance_entry, chance}});
  }
};

TEST_F(DungeonVisit, InitializeLeavesAPausedProcessThatRunStartsOnce) {
  ASSERT_TRUE(visit::initialize(false, true));
  tovrane::CProcess* const process = BattleProcess();
  ASSERT_NE(process, nullptr);
  // The process exists but neither advances nor draws yet. That gap between initialize and run is
  // what lets a test put units into the system first.
  EXPECT_EQ(process->alive, 0);
  EXPECT_EQ(process->draw_flag, 0);
  battle::system_t* const system = visit::battle_system();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(battle::running_battle(), system);
  // The visit installs its four service objects.
  EXPECT_NE(system->presentation, nullptr);
  EXPECT_NE(system->logic, nullptr);
  EXPECT_NE(system->lists, nullptr);
  EXPECT_NE(system->services, nullptr);
  EXPECT_FALSE(visit::first_run_done());
  EXPECT_EQ(system->pc, 1);
  EXPECT_EQ(system->ex, 0u);

  // Without a player: the process runs, but no running battle is made and no save is wanted.
  ASSERT_TRUE(visit::run());
  EXPECT_TRUE(tovrane::IsTopProcess("Battle"));
  EXPECT_EQ(process->alive, 1);
  EXPECT_TRUE(visit::first_run_done());
  EXPECT_EQ(system->step_owner, nullptr);
  EXPECT_EQ(system->start_wait_token, nullptr);
  // Sixteen steps take the visit past its caption. An expired pointer afterwards means that no
  // running battle was made, not that one is still waiting for the caption to end.
  Frames(4.0);
  EXPECT_TRUE(system->main.expired());
  EXPECT_FALSE(visit::save_pending());

  // With a player the running battle follows the caption; a second run makes no second one.
  AddPlayer(*system);
  ASSERT_TRUE(visit::run());
  EXPECT_TRUE(visit::save_pending());
  Frames(4.0);
  // The strong pointer is held to the end of the test. It keeps the first running battle alive, so
  // a second one could not take over its address and pass the comparison below.
  const std::shared_ptr<battle::main_t> running = system->main.lock();
  ASSERT_NE(running, nullptr);
  // Cleared by hand so that the following run has to raise it again. Otherwise the flag left by
  // the previous run would satisfy the check.
  visit::save_pending() = false;
  ASSERT_TRUE(visit::run());
  EXPECT_TRUE(visit::save_pending());
  Frames(4.0);
  EXPECT_EQ(system->main.lock(), running);

  // A new visit clears the first-run flag; its first run starts the new core.
  ASSERT_TRUE(visit::initialize(false, false));
  EXPECT_FALSE(visit::first_run_done());
  // Asks for the system again because initialize has replaced it. The pointer taken at the top of
  // the test belongs to the earlier visit and must not be used from here on.
  EXPECT_NE(visit::battle_system()->step_owner, nullptr);
  ASSERT_TRUE(visit::run());
  EXPECT_EQ(visit::battle_system()->step_owner, nullptr);
}

// A drawn battle lives through its caption (its life list holds the waiting creator of the
// running battle, then the running battle) and hands the screen back once the running battle ends.
TEST_F(DungeonVisit, ADrawnBattleLivesThroughItsCaptionAndStopsWhenItsRunningBattleEnds) {
  ASSERT_TRUE(visit::initialize(false, true));
  battle::system_t* const system = visit::battle_system();
  ASSERT_NE(system, nullptr);
  AddPlayer(*system);
  ASSERT_TRUE(visit::run());
  visit::set_battle_visible(true);
  tovrane::CProcess* const process = BattleProcess();
  // Sixteen frames, from 0.0 to 3.75 seconds, cover the caption and the moment the running battle
  // takes over from its creator. If the life list were empty for a single frame between the two,
  // the process would stop and the check on alive would name the time.
  for (double shown = 0.0; shown < 4.0; shown += 0.25) {
    process->advance(0.25);
    EXPECT_EQ(process->draw(), 1) << shown;
    ASSERT_EQ(process->alive, 1) << shown;
  }
  std::shared_ptr<battle::main_t> running = system->main.lock();
  ASSERT_NE(running, nullptr);
  // Ending alone is not enough for the last check: this local pointer also owns the running
  // battle, so it has to be dropped before system->main can expire. The next advance and draw then
  // let the process notice that nothing is left.
  running->end();
  running.reset();
  process->advance(0.25);
  process->draw();
  EXPECT_EQ(process->alive, 0) << "stopped until the next run";
  EXPECT_TRUE(system->main.expired());
}

TEST_F(DungeonVisit, TheOldBattlesTexturesStayKeptUntilTheRelease) {
  // The first start has no earlier battle to take textures from, so the global stays nil. It takes
  // a second start to fill it.
  ASSERT_TRUE(visit::initialize(false, true));
  EXPECT_EQ(GlobalType("btl_backuped_resource"), "nil");
  ASSERT_TRUE(visit::initialize(false, true));  // the old system hands its textures over
  EXPECT_EQ(GlobalType("btl_backuped_resource"), "userdata");
  // Puts non-zero values into the game mode first, so that the zeros below show a reset by the
  // release and not a state nobody had touched. The set flag is the exception and reads 1
  // afterwards.
  data::set_game_mode(3, 2, 7, true);
  visit::release();
  EXPECT_EQ(BattleProcess(), nullptr);
  EXPECT_EQ(battle::running_battle(), nullptr);
  EXPECT_EQ(GlobalType("btl_backuped_resource"), "nil");
  const data::game_mode_state_t& mode = data::game_mode_state();
  EXPECT_EQ(mode.mode, 0);
  EXPECT_EQ(mode.difficulty, 0);
  EXPECT_EQ(mode.value, 0);
  EXPECT_EQ(mode.adjust_flag, 0);
  EXPECT_EQ(mode.set_flag, 1);
  EXPECT_FALSE(visit::run());  // no battle: nothing to run
}

TEST_F(DungeonVisit, AStartRefusedWhileTheOldBattleIsHeldAnswersFalse) {
  ASSERT_TRUE(visit::initialize(false, true));
  tovrane::CProcess* const old = BattleProcess();
  // The extra reference stops the old process from going away, and initialize then refuses instead
  // of putting a second battle beside it. The matching Release at the end lets TearDown free the
  // battle.
  old->AddRef();  // another holder keeps the old battle
  EXPECT_FALSE(visit::initialize(false, true));
  EXPECT_EQ(BattleProcess(), old);
  old->Release();
}

TEST_F(DungeonVisit, TheTopUpAddsOneMpBelowTheMaximum) {
  struct row_t {
    std::int32_t maximum, mp, expected_mp;
    bool gained;
  };
  // A gain is reported when the MP is below the maximum as given, while the stored MP never falls
  // under 1. With maximum 5, MP 3 becomes 4 and counts as a gain, and -4 is lifted to 1 and counts
  // too. With maximum 0, MP 0 still becomes 1 but is no gain, and with -2 an MP of 7 comes down to
  // 1.
  for (const row_t& row : {row_t{5, 3, 4, true}, row_t{0, 0, 1, false}, row_t{5, 5, 5, false}, row_t{-2, 7, 1, false},
                           row_t{5, -4, 1, true}}) {
    data::set_ivalue(visit::max_mp_variable, row.maximum);
    data::player_status_for_change(data::status_store()).mp = row.mp;
    EXPECT_EQ(visit::top_up_mp(), row.gained) << row.maximum << " " << row.mp;
    EXPECT_EQ(data::player_status(data::status_store()).mp, row.expected_mp) << row.maximum << " " << row.mp;
  }
}

TEST_F(DungeonVisit, NextFloorFollowsTheFloorKeys) {
  // At chance 0.0 the row that allows monster floors has one possible outcome, so the table needs
  // no seed.
  SetMonsterChance(0.0);
  struct row_t {
    const char* name;
    std::int32_t serial;
    std::uint32_t key;
    std::int32_t jump;
    bool keep_rest, allow_monster;
    bool result;
    std::int32_t next_serial;
    std::uint32_t next_key;
  };
  // A rest floor first turns into a boss floor on the same serial: 20 with 0x20002 stays at 20
  // with 0x30002. With keep_rest set it goes on to serial 30 and that row's key, 3. When there is
  // no floor to go to, as after 30 or for a jump to 31, the answer is false and serial and key
  // stay as they were.
  const row_t rows[] = {
      {"rest becomes boss", 20, kRest | 2, 0, false, false, true, 20, kBoss | 2},
      {"kept rest moves on", 20, kRest | 2, 0, true, false, true, 30, 3},
      {"jump target", 10, 1, 20, true, false, true, 20, kRest | 2},
      {"never a monster floor at 0.0", 10, 1, 0, false, true, true, 20, kRest | 2},
      {"past the last floor", 30, 3, 0, false, false, false, 30, 3},
      {"past the last jump", 10, 1, 31, false, false, false, 10, 1},
  };
  for (const row_t& row : rows) {
    SetKeys(row.serial, row.key, row.jump);
    EXPECT_EQ(visit::next_floor(row.keep_rest, row.allow_monster, false), row.result) << row.name;
    EXPECT_EQ(data::get_signed(visit::floor_serial_variable), row.next_serial) << row.name;
    EXPECT_EQ(static_cast<std::uint32_t>(data::get_signed(visit::layout_key_variable)), row.next_key) << row.name;
    // The jump target is used up even when the step fails: the row with 31 answers false and still
    // leaves 0.
    EXPECT_EQ(data::get_signed(visit::jump_target_variable), 0) << row.name;
  }
}

TEST_F(DungeonVisit, TheMonsterChanceDecidesNormalFloors) {
  SetMonsterChance(1.0);
  // The high byte shows which part of the key survives. From 0x01000001 the layout number 1 is
  // dropped, the monster kind is put in and the top byte stays, which gives 0x01010000. The serial
  // does not move.
  SetKeys(10, 0x01000001u);
  data::discard_battle_state();
  EXPECT_TRUE(visit::next_floor(false, true, false));
  EXPECT_EQ(static_cast<std::uint32_t>(data::get_signed(visit::layout_key_variable)), 0x01000000u | kMonster);
  EXPECT_EQ(data::get_signed(visit::floor_serial_variable), 10);
  EXPECT_EQ(data::voiced_boss_floor(data::floor_state(data::battle_state())), 10);  // the monster floor's serial

  // At 0.5 the draws come from the floor state and replay from its seed.
  SetMonsterChance(0.5);
  // Puts the same normal floor back before each of the 24 steps, so the outcome of one step does
  // not change the input of the next. What carries over is the floor state the draws come from. A
  // drawn monster floor has the key 0x10000 exactly, because the layout number 1 is dropped.
  const auto draws = [this] {
    std::vector<bool> monsters;
    for (int i = 0; i < 24; ++i) {
      SetKeys(10, 1);
      visit::next_floor(true, true, false);
      monsters.push_back(data::get_signed(visit::layout_key_variable) == static_cast<std::int32_t>(kMonster));
    }
    return monsters;
  };
  // Discarding the battle state puts the draws back to their start. Doing so before both series is
  // what makes them comparable.
  data::discard_battle_state();
  const std::vector<bool> first = draws();
  data::discard_battle_state();
  EXPECT_EQ(draws(), first);
  // A series of nothing but hits or nothing but misses would replay perfectly as well, so both
  // results have to occur.
  EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
  EXPECT_NE(std::count(first.begin(), first.end(), false), 0);
}

TEST_F(DungeonVisit, AnUnknownFloorIsLoggedAfterTheBattleModeIsSet) {
  // No row of the table has this code, so the answer is 0. The mode 3 and the value 4, taken from
  // the third argument, are nevertheless in place afterwards: a caller that gets 0 cannot assume
  // the game mode is unchanged.
  EXPECT_EQ(visit::init_floor(0x2510000A, 1, 4, false), 0);
  EXPECT_NE(platform::Utf16ToUtf8(Log()).find("src\\battle\\btSystem(6783): error: floor not found. 2510000a"),
            std::string::npos);
  EXPECT_EQ(data::game_mode_state().mode, 3);
  EXPECT_EQ(data::game_mode_state().value, 4);

  // A serial is accepted where a floor code is, and the answer is the code of the matching row.
  // Here serial 20 leads to 0x25100001.
  EXPECT_EQ(visit::init_floor(20, 1, 0, false), 0x25100001);
  EXPECT_EQ(data::get_signed(visit::floor_serial_variable), 20);
  EXPECT_EQ(data::get_signed(visit::floor_level_variable), 2);
  // The three rows share one code, so serial 30 and the code itself both lead back to the first of
  // them, serial 10. A number that matches neither a serial nor a code gives 0.
  EXPECT_EQ(visit::find_entry_floor(30), 10);
  EXPECT_EQ(visit::find_entry_floor(0x25100001), 10);
  EXPECT_EQ(visit::find_entry_floor(99), 0);
}

TEST_F(DungeonVisit, ADisabledSaveTakesNoSaveButClearsTheWish) {
  // With a false first argument the call just notes that a save is wanted, and it needs no battle
  // for that. The later call with true tries to save, and the wish is cleared although
  // save_disabled stops it.
  visit::battle_auto_save(false, false, false);
  EXPECT_TRUE(visit::save_pending());
  ASSERT_TRUE(visit::initialize(false, true));
  visit::battle_system()->save_disabled = true;
  visit::battle_auto_save(true, false, false);
  EXPECT_FALSE(visit::save_pending());
  EXPECT_TRUE(tovrane::script::global_save_image(tovrane::script::kRegularImage).data.empty());
}

TEST_F(DungeonVisit, ARestoreIsPendingWhileTheBackupBufferHoldsBytes) {
  EXPECT_FALSE(visit::has_restore());
  // Three arbitrary bytes are enough: has_restore asks whether the buffer is filled, not whether
  // its content can be restored.
  data::battle_backup_buffer() = {1, 2, 3};
  EXPECT_TRUE(visit::has_restore());
  data::clear_battle_backup_buffer();
  EXPECT_FALSE(visit::has_restore());
}

TEST_F(DungeonVisit, TheProcessSwitchesPauseStopAndHideTheBattle) {
  visit::set_battle_active(true, false);  // no battle: nothing happens
  ASSERT_TRUE(visit::initialize(false, true));
  ASSERT_TRUE(visit::run());
  // The cast is not checked at run time. It relies on the process found under "Battle" being built
  // on this body type, which is where running and frozen are read from.
  auto* const body = static_cast<tovrane::process::common::process_t::body_t*>(BattleProcess());
  struct row_t {
    bool active, hold;
    std::int32_t running;
    bool frozen;
    std::uint8_t alive;
  };
  // The rows act on one battle in turn, so their order matters. Holding pauses it: running is -1,
  // it is frozen but still alive. Without hold it stops, with running 0, and is no longer frozen.
  // The last row starts the stopped battle again.
  for (const row_t& row : {row_t{false, true, -1, true, 1}, row_t{false, false, 0, false, 0}, row_t{true, false, 1, false, 1}}) {
    visit::set_battle_active(row.active, row.hold);
    EXPECT_EQ(body->running, row.running) << row.active << row.hold;
    EXPECT_EQ(body->frozen, row.frozen) << row.active << row.hold;
    EXPECT_EQ(body->alive, row.alive) << row.active << row.hold;
  }
  visit::set_battle_visible(false);
  EXPECT_EQ(body->draw_flag, 0);
  visit::set_battle_visible(true);
  EXPECT_EQ(body->draw_flag, 1);
}

TEST_F(DungeonVisit, ThePlayersRecordIdComesFromItsUnitRecord) {
  // The id is 0 both without a battle and in a battle that has no player yet, so a caller cannot
  // tell the two apart by it.
  EXPECT_EQ(visit::player_record_id(), 0);
  ASSERT_TRUE(visit::initialize(false, true));
  EXPECT_EQ(visit::player_record_id(), 0);
  AddPlayer(*visit::battle_system());
  EXPECT_EQ(visit::player_record_id(), unit_test::kPlainUnit);
}

TEST_F(DungeonVisit, AVisitStartsWithoutFloorRecordsAndWithEmptyCaches) {
  // A leftover name and the generation read before the start give the checks below something to
  // differ from.
  visit::current_save_name() = "old";
  const std::uint32_t generation = data::passive_generation();
  ASSERT_TRUE(visit::initialize(false, true));
  const battle::system_t& system = *visit::battle_system();
  EXPECT_TRUE(visit::current_save_name().empty());
  EXPECT_EQ(system.raw_stratum, nullptr);
  EXPECT_EQ(system.restored_set, nullptr);
  EXPECT_EQ(system.floor_weather, nullptr);
  EXPECT_EQ(system.race_distributer, nullptr);
  EXPECT_FALSE(system.distributer_pending);
  EXPECT_FALSE(system.blocking_cells.has_value());
  EXPECT_FALSE(system.barrier_cells.has_value());
  EXPECT_EQ(system.miasma_stage, -1);
  EXPECT_EQ(system.miasma_next, 0u);
  EXPECT_EQ(system.floor_stage_rank, 0);
  EXPECT_FALSE(system.reference_floors.item.has_value());
  EXPECT_FALSE(system.reference_floors.drop.has_value());
  EXPECT_EQ(system.hi, nullptr);
  EXPECT_EQ(system.input_wait, nullptr);
  // NaN marks a time value that is not set. It is unequal to itself, so a plain comparison would
  // fail even when the field is right.
  EXPECT_TRUE(std::isnan(system.stop_multiplier));
  EXPECT_TRUE(std::isnan(system.spare_time));
  // A lower bound, because a standard library may round the requested number of buckets up.
  EXPECT_GE(system.object_lookup.bucket_count(), 8u);
  EXPECT_EQ(system.object_lookup.max_load_factor(), 1.0f);
  EXPECT_NE(data::passive_generation(), generation) << "what was derived from the items is built again";
  // The battle keeps the puppet models' shared loader while it lives.
  EXPECT_NE(tovrane::puppet::get_load_accelerator(), nullptr);
  visit::release();
  EXPECT_EQ(tovrane::puppet::get_load_accelerator(), nullptr);
}

TEST_F(DungeonVisit, AConstructorThatThrowsLeavesNoBattleAndFreesWhatItMade) {
  // Weak pointers watch the system and its facade without keeping them alive, so they expire
  // exactly when the failed construction has let go of both.
  std::weak_ptr<battle::system_t> seen;
  std::weak_ptr<tovrane::Interface::implement_t> facade;
  // The probe runs while the system is being constructed. By then its owner exists, or lock()
  // would give nothing, and so does the interface member, so the throw tests the cleanup of a
  // half-made system.
  battle::test::set_construction_probe([&](const std::weak_ptr<battle::system_t>& self) {
    seen = self;
    facade = self.lock()->interface->owner;
    throw std::runtime_error("construction failed");
  });
  EXPECT_THROW(battle::make_battle_system(false, false), std::runtime_error);
  EXPECT_EQ(battle::running_battle(), nullptr);
  EXPECT_TRUE(seen.expired());    // the storage went with its owner
  EXPECT_TRUE(facade.expired());  // and the members made before the failure with it
  // No destructor ran: it would have handed textures over through the Lua global.
  EXPECT_EQ(GlobalType("btl_backuped_resource"), "nil");

  // Through the starter: no "Battle" process, and the start reports the failure.
  EXPECT_FALSE(visit::initialize(false, true));
  EXPECT_EQ(BattleProcess(), nullptr);
  EXPECT_EQ(visit::battle_system(), nullptr);
  // The probe refers to local variables of this test and would make later starts fail, so it has
  // to be taken out before the test ends.
  battle::test::set_construction_probe({});
  EXPECT_TRUE(visit::initialize(false, true));
  EXPECT_EQ(battle::running_battle(), visit::battle_system());
}

TEST_F(DungeonVisit, ANamedDebugSaveCarriesTheCurrentSaveName) {
  ASSERT_TRUE(visit::initialize(false, true));
  // The name reaches the save when the debug switch is on and the third argument asks for it. It
  // is read back from the image header as zero-terminated text.
  visit::debug_save() = 1;
  visit::current_save_name() = "checkpoint";
  visit::battle_auto_save(true, false, true);
  EXPECT_EQ(std::string(tovrane::script::global_save_image(tovrane::script::kRegularImage).header.label.data()),
            "checkpoint");
}

TEST_F(DungeonVisit, TheRunRebuildsTheRadarAndTheMpGaugeFollowsThePresentation) {
  ASSERT_TRUE(visit::initialize(false, true));
  battle::system_t& system = *visit::battle_system();
  tovrane::Interface::cockpit_t* const cockpit = tovrane::Interface::hud_cockpit(*system.interface);
  ASSERT_NE(cockpit, nullptr);
  visit::refresh_mp_gauge();  // without a player: nothing is pushed

  AddPlayer(system);
  // Set before the run because the run reads it when it rebuilds the radar. The cockpit shows the
  // new mode once the frames that follow have been played.
  data::set_ivalue(visit::radar_variable, 3);
  ASSERT_TRUE(visit::run());
  Frames(4.0);
  EXPECT_EQ(tovrane::Interface::radar_mode(*cockpit), 3);

  cockpit->mp_drawer = tovrane::Interface::make_mp_drawer(system, 0, 0, true);
  data::set_ivalue(visit::max_mp_variable, 5);
  // An MP of 9 lies above the maximum of 5 on purpose: the gauge has to show 5 of 5. The refresh
  // hands the values to the presentation, so a second of frames must pass before the drawer has
  // them.
  data::player_status_for_change(data::status_store()).mp = 9;
  visit::refresh_mp_gauge();
  Frames(1.0);
  EXPECT_EQ(cockpit->mp_drawer->current, 5);  // clamped to the maximum
  EXPECT_EQ(cockpit->mp_drawer->maximum, 5);
}

TEST_F(DungeonVisit, TheEndedBattlesFieldModelsStayKeptUntilTheRelease) {
  fake_field_scene_t scene;
  // The test owns the first reference. The kept resource adds a second, so the count goes from 1
  // to 2 when the old battle ends and back to 1 at the release. The last Release gives up the
  // test's own.
  tovrane::D3DObject* const gate = new tovrane::D3DObject();
  fake_field_object_t object(u"gate");
  object.model = gate;
  ASSERT_TRUE(visit::initialize(false, true));
  // The field receives a pointer to an object on this test's stack, so the battle that uses it has
  // to end before the test does. The second initialize sees to that.
  visit::battle_system()->part().load_field([&](auto&, auto&, std::vector<tovrane::core::field_object_t*>& objects) {
    objects = {&object};
    return true;
  });
  ASSERT_TRUE(visit::initialize(false, true));  // the old battle ends: its field goes, its model stays
  EXPECT_EQ(gate->reference_count, 2u);
  lua_State* const state = tovrane::script::GetScriptState();
  lua_getglobal(state, "btl_backuped_resource");
  const auto* const kept =
      dynamic_cast<const data::btl_backuped_resource_t*>(tovrane::lua::full_userdata_t::from_stack(state, -1));
  lua_pop(state, 1);
  // The pointer stays valid after the pop because the Lua global still refers to the userdata.
  // After visit::release() it must not be used.
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->resources().size(), 1u) << "the field objects' model map; no actors";
  visit::release();
  EXPECT_EQ(gate->reference_count, 1u) << "the release's collection let it go";
  gate->Release();
}

TEST_F(DungeonVisit, TheRunClosesAShownStartAndStopsItsHolder) {
  ASSERT_TRUE(visit::initialize(false, true));
  // Sets the state by hand to look like a start that is still on screen. The run then begins a
  // close of 0.25 seconds and stops the holder.
  tovrane::core::core_t::startup_state_t& start = visit::battle_system()->startup_state();
  start.shown = true;
  start.holder_active = true;
  ASSERT_TRUE(visit::run());
  EXPECT_TRUE(start.closing);
  EXPECT_EQ(start.duration, 0.25);
  EXPECT_FALSE(start.holder_active);

  ASSERT_TRUE(visit::initialize(false, true));
  // The second initialize replaced the system, so the reference named start is no longer valid and
  // a new one is taken. The holder is stopped here too, whether or not the start was shown.
  tovrane::core::core_t::startup_state_t& hidden = visit::battle_system()->startup_state();
  hidden.holder_active = true;
  ASSERT_TRUE(visit::run());
  EXPECT_FALSE(hidden.closing) << "a start never shown has nothing to close";
  EXPECT_EQ(hidden.duration, 0.0);
  EXPECT_FALSE(hidden.holder_active);
}

}  // namespace visit_test
