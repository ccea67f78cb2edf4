// The shipped visit script (data/script/dungeon.scb) on the story engine's state with fixture
// floors and a stage that loads nothing: each frame of its loop is one call of
// `_dungeon_loop_`. The exits lead through the three floors and the last ends the visit; a lost
// fight ends it at once; a floor without a player ends it after 300 frames with a log line; a
// restore without a saved battle starts a new visit.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/process/process.h"
#include "battle/support/battle_scripts.h"
#include "battle/script/battle_install.h"
#include "battle/system/floor_keys.h"
#include "battle/system/floor_loading.h"
#include "battle/unit/unit_fixture.h"
#include "battle/visit/visit.h"
#include "battle/visit/visit_globals.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/functions/battle_data_functions.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "script/save/save_game.h"

namespace dungeon_script_test {

namespace battle = tovrane::battle;
namespace visit = tovrane::battle::visit;
namespace data = tovrane::data;

constexpr std::int32_t kStage = 0x25100001;
constexpr std::uint32_t kLast = 1u << 24;  // the floor word's last-floor flag

// What one call of the loop answered: nil (wait a frame) or a jump with its script and label.
struct Step {
  bool waits = true;
  std::string kind, script, label;
};

// The script as the repository holds it (this file sits in tests/battle/script).
std::string ScriptText() {
  const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  std::ifstream file(root / "data" / "script" / "dungeon.scb", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class DungeonScript : public unit_test::UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    battle_test::StartBattleScripts();
    data::reset_latest_result();
    battle::test::set_stage_setup([](battle::system_t&, const battle::stage_request_t&) { return true; });
    // The visit's three floors; no unit record for the player character 10 (a content error):
    // the floor has no player.
    WriteTable("btFloorZerin", test_support::Fld1(160, {Floor(1001, 1), Floor(1002, 2), Floor(1003, 3 | kLast)}));
    WriteTable("btUnit", test_support::Fld1(76, {test_support::FldRecord(76).Set(0, 11).Set(16, 1).Set(44, 10.0f)}));
    const std::string text = ScriptText();
    ASSERT_FALSE(text.empty());
    lua_State* const state = tovrane::script::GetScriptState();
    ASSERT_EQ(luaL_loadbuffer(state, text.data(), text.size(), "dungeon") || lua_pcall(state, 0, 0, 0), 0)
        << lua_tostring(state, -1);
  }
  void TearDown() override {
    battle::test::set_stage_setup({});
    battle_test::StopBattleScripts();
    UnitTest::TearDown();
  }

  static test_support::FldRecord Floor(std::int32_t serial, std::uint32_t word) {
    test_support::FldRecord record(160);
    record.Set(0, serial).Set(4, serial - 1000).Set(8, kStage).Set(12, word).Set(16, 1);
    return record;
  }
  static void Call(const char* function, const std::string& label, int results) {
    lua_State* const state = tovrane::script::GetScriptState();
    lua_getglobal(state, function);
    lua_pushstring(state, label.c_str());
    ASSERT_EQ(lua_pcall(state, 1, results, 0), 0) << lua_tostring(state, -1);
  }
  static void Jump(const std::string& label) {
    lua_State* const state = tovrane::script::GetScriptState();
    const int top = lua_gettop(state);
    Call("_dungeon_jump_", label, 0);
    lua_settop(state, top);
  }
  static Step Loop(const std::string& label) {
    lua_State* const state = tovrane::script::GetScriptState();
    const int top = lua_gettop(state);
    Call("_dungeon_loop_", label, 3);
    Step step;
    if (!lua_isnil(state, top + 1)) {
      step.waits = false;
      step.kind = lua_tostring(state, top + 1);
      if (lua_isstring(state, top + 2)) step.script = lua_tostring(state, top + 2);
      if (lua_isstring(state, top + 3)) step.label = lua_tostring(state, top + 3);
    }
    lua_settop(state, top);
    return step;
  }
  static bool Visible() {
    lua_State* const state = tovrane::script::GetScriptState();
    lua_getglobal(state, "BTL_IsVisible");
    EXPECT_EQ(lua_pcall(state, 0, 1, 0), 0);
    const bool visible = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return visible;
  }
  // The resources the floors' battles kept alive for their successors were let go.
  static bool BackupReleased() {
    lua_State* const state = tovrane::script::GetScriptState();
    lua_getglobal(state, "btl_backuped_resource");
    const bool released = lua_isnil(state, -1);
    lua_pop(state, 1);
    return released;
  }
  static std::int32_t Serial() { return data::get_signed(battle::floor_serial_variable); }
  static void Result(std::int32_t result) { data::lazy_change(data::game_tables().latest_result).result = result; }
};

TEST_F(DungeonScript, BothLabelsExistAndNoOther) {
  lua_State* const state = tovrane::script::GetScriptState();
  for (const char* label : {"dungeon", "dungeon_restore", "camp", ""}) {
    lua_getglobal(state, "_dungeon_exist_");
    lua_pushstring(state, label);
    ASSERT_EQ(lua_pcall(state, 1, 1, 0), 0);
    EXPECT_EQ(lua_toboolean(state, -1) != 0, std::string(label).rfind("dungeon", 0) == 0) << label;
    lua_pop(state, 1);
  }
}

TEST_F(DungeonScript, TheExitsLeadThroughTheFloorsAndTheLastOneEndsTheVisit) {
  Jump("dungeon");
  EXPECT_TRUE(Loop("dungeon").waits);
  EXPECT_EQ(Serial(), 1001);
  EXPECT_TRUE(data::player_exists(10)) << "the player character joined the party";
  EXPECT_NE(tovrane::FindProcess("Battle"), nullptr);
  EXPECT_TRUE(Visible()) << "the battle is drawn";
  EXPECT_TRUE(Loop("dungeon").waits);
  for (const std::int32_t serial : {1002, 1003}) {
    Result(4);
    EXPECT_TRUE(Loop("dungeon").waits);
    EXPECT_EQ(Serial(), serial);
    EXPECT_TRUE(Visible()) << "the next floor's battle is drawn too";
    EXPECT_EQ(data::latest_result().result, -1) << "set back to none";
  }
  Result(4);
  const Step last = Loop("dungeon");
  EXPECT_FALSE(last.waits);
  EXPECT_EQ(last.kind, "e");
  EXPECT_EQ(last.script, "quay");
  EXPECT_EQ(last.label, "ending");
  EXPECT_EQ(tovrane::FindProcess("Battle"), nullptr) << "released";
  EXPECT_TRUE(BackupReleased());
  EXPECT_NE(Log().find(u"dungeon: visit ends (last floor left)"), std::u16string::npos);
}

// Each visit starts without the result the one before left.
TEST_F(DungeonScript, ALostOrEndedFightEndsTheVisitOnItsFloor) {
  for (const std::int32_t result : {1, 2, 3}) {
    Jump("dungeon");
    ASSERT_TRUE(Loop("dungeon").waits);
    Result(result);
    const Step end = Loop("dungeon");
    EXPECT_FALSE(end.waits) << result;
    EXPECT_EQ(end.script, "quay");
    EXPECT_EQ(end.label, "ending");
    EXPECT_TRUE(BackupReleased());
    EXPECT_EQ(Serial(), 1001);
    EXPECT_EQ(tovrane::FindProcess("Battle"), nullptr);
  }
}

TEST_F(DungeonScript, AFloorWithoutAPlayerEndsTheVisitAfter300FramesWithALogLine) {
  Jump("dungeon");
  ASSERT_TRUE(Loop("dungeon").waits);
  for (int frame = 1; frame < 300; ++frame) ASSERT_TRUE(Loop("dungeon").waits) << frame;
  const Step end = Loop("dungeon");
  EXPECT_FALSE(end.waits);
  EXPECT_EQ(end.script, "quay");
  EXPECT_EQ(end.label, "ending");
  EXPECT_NE(Log().find(u"dungeon: the floor has no player; no result after 300 frames"), std::u16string::npos);
  EXPECT_EQ(tovrane::FindProcess("Battle"), nullptr);
}

TEST_F(DungeonScript, ARestoreWithoutASavedBattleStartsANewVisit) {
  Jump("dungeon_restore");
  const Step step = Loop("dungeon_restore");
  EXPECT_EQ(step.kind, "j");
  EXPECT_EQ(step.label, "dungeon");
  EXPECT_NE(Log().find(u"dungeon: nothing to restore"), std::u16string::npos);
}

// A load enters at "dungeon", the label its save was made under: with a saved battle waiting it
// hands over to "dungeon_restore" and starts no floor.
TEST_F(DungeonScript, ALoadedSaveWithABattleEntersAtDungeonAndHandsOverToTheRestore) {
  data::battle_backup_buffer() = {0x01};
  Jump("dungeon");
  const Step step = Loop("dungeon");
  EXPECT_EQ(step.kind, "j");
  EXPECT_EQ(step.label, "dungeon_restore");
  EXPECT_EQ(tovrane::FindProcess("Battle"), nullptr) << "no new floor";
  EXPECT_FALSE(data::battle_backup_buffer().empty()) << "left for the restore";
}

}  // namespace dungeon_script_test
