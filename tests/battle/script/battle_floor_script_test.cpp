// One floor's battle driven by a Lua chunk as the visit's script drives it, over a fixture
// dungeon whose floor is generated and whose stage set-up is replaced: the start, the floor load,
// the enemies, the player, the end of the set-up with saving disabled, the run and the release;
// and a unit placed by the script on a cell the search picks.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/process/process.h"
#include "battle/support/battle_scripts.h"
#include "battle/script/battle_install.h"
#include "battle/rogue/map_cell.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/hand_map.h"
#include "battle/system/floor_loading.h"
#include "battle/system/system.h"
#include "battle/unit/party_fixture.h"
#include "battle/unit/unit.h"
#include "battle/visit/visit.h"
#include "battle/visit/visit_globals.h"
#include "core/scene3d/scene3d_fakes.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "data/stratum/room_records.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "script/save/save_game.h"
#include "script/save/save_image.h"

namespace battle_floor_script_test {

namespace battle = tovrane::battle;
namespace visit = tovrane::battle::visit;
namespace data = tovrane::data;
using test_support::FldRecord;

constexpr std::int32_t kHeader = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kGoblin = 60;           // the floor's one race
constexpr std::int32_t kStop = 0x260003F4;     // a standing unit (kind 1)
constexpr std::int32_t kFloor = 10;

class FloorScript : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    battle_test::StartBattleScripts();
    visit::debug_save() = 0;
    ForgetFieldRecords();
    // Every new battle system makes its units through the fixture's services.
    battle::test::set_construction_probe([this](const std::weak_ptr<battle::system_t>& self) {
      if (const std::shared_ptr<battle::system_t> made = self.lock()) made->services = &services;
    });
    battle::test::set_stage_setup([](battle::system_t&, const battle::stage_request_t&) { return true; });

    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f).Set(4, 501), UnitRecord(kGoblin, 30.0f).Set(8, 2).Set(12, 1),
        UnitRecord(kStop, 10.0f).Set(12, 1)}));
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    // Floor 10: a generated floor of rooms (layout key 2) of the stage "PLAIN"; its one race.
    FldRecord header(160);
    header.Set(0, kHeader).Set(92, static_cast<float>(kGoblin));
    FldRecord floor(160);
    floor.Set(0, kFloor).Set(4, 1).Set(8, 0x25100001).Set(12, 1).Set(16, 2).Set(92, 1.0f);
    const char stage[] = "PLAIN";
    for (std::size_t i = 0; i < std::strlen(stage); ++i) floor.Set<char>(20 + i, stage[i]);
    WriteTable("btFloorZerin", test_support::Fld1(160, {header, floor}));
    FldRecord field(44);
    for (std::size_t i = 0; i < std::strlen(stage); ++i) field.Set<char>(4 + i, stage[i]);
    WriteTable("btField", test_support::Fld1(44, {FldRecord(44), field}));
    WriteTable("btDifficulty", test_support::Fld1(196, {FldRecord(196).Set(12, 1.0f).Set(16, 1.0f).Set(20, 1.0f)
                                                            .Set(24, 1.0f)}));
  }
  void TearDown() override {
    battle::test::set_stage_setup({});
    battle::test::set_construction_probe({});
    battle_test::StopBattleScripts();
    ForgetFieldRecords();
    PartyTest::TearDown();
  }
  static void ForgetFieldRecords() {
    tovrane::master_table<tovrane::stratum::fieldinf_t>().reset();
    tovrane::stratum::reset_field_default();
  }

  // The chunk's result as `tostring` gives it ("error: ..." when it fails).
  static std::string Run(const std::string& chunk) {
    lua_State* const state = tovrane::script::GetScriptState();
    const int top = lua_gettop(state);
    std::string result;
    if (luaL_loadstring(state, chunk.c_str()) == 0 && lua_pcall(state, 0, 1, 0) == 0) {
      result = lua_tostring(state, -1) ? lua_tostring(state, -1) : "nil";
    } else {
      result = std::string("error: ") + lua_tostring(state, -1);
    }
    lua_settop(state, top);
    return result;
  }

  test_support::GridGlobalsGuard grid_;
  fake_field_scene_t field_scene_;
};

TEST_F(FloorScript, AChunkDrivesOneFloorFromItsStartToItsRelease) {
  data::battle_backup_buffer() = {1, 2, 3};  // a loaded save with a battle
  // The chunk's notes go to a global table, read at the end; the end of the set-up is checked on
  // its own, with a save wished for.
  const std::string set_up = Run(R"(
    out = {}
    function note(...) for _, v in ipairs({...}) do out[#out + 1] = tostring(v) end end
    note(BTL_EnterPlayer(10))
    note(_BTL_InitFloor(10, 0, 0, false))
    note(BTL_HasRestore())
    note(_BTL_Initialize(false))
    note(BTL_HasRestore(), BTL_IsActive(), BTL_IsVisible())
    note(_BTL_LoadStratum(false))
    note(_BTL_AddInitialEnemy(0, 2), BTL_GetEnemyCount())
    note(_BTL_SetPlayer(-2147483648, -2147483648, -1))
    note(BTL_GetPlayerX() ~= -2147483648, BTL_GetPlayerDir())
    note(BTL_DisableSave())
    return table.concat(out, " ")
  )");
  EXPECT_EQ(set_up, "true 621805569 true true false false false true true 2 true true 4 true");
  visit::save_pending() = true;
  EXPECT_EQ(Run("BTL_Initialized() note(type(btl_backuped_resource)) return out[#out]"), "nil");
  EXPECT_FALSE(visit::save_pending()) << "the set-up's end clears the wish to save";
  EXPECT_TRUE(tovrane::script::global_save_image(tovrane::script::kRegularImage).data.empty()) << "saving disabled";

  const std::string log = Run(R"(
    BTL_SetVisible(true)
    note(_BTL_Run(), BTL_IsActive(), BTL_IsVisible())
    _BTL_Release()
    note(type(btl_backuped_resource), BTL_IsActive(), _BTL_Run())
    return table.concat(out, " ")
  )");
  EXPECT_EQ(log,
            "true 621805569 true true false false false true true 2 true true 4 true nil true true true nil false false");
  EXPECT_EQ(tovrane::FindProcess("Battle"), nullptr);
}

TEST_F(FloorScript, AUnitWithoutACellIsPlacedOnAFreeOne) {
  ASSERT_EQ(Run("return tostring(_BTL_InitFloor(10, 0, 0, false) ~= 0 and _BTL_Initialize(false) "
                "and _BTL_LoadStratum(false))"),
            "true");
  battle::system_t& system = *visit::battle_system();
  ASSERT_NE(system.floor.floor, nullptr);
  const std::string id = Run("return tostring(_BTL_AddAnyUnit(" + std::to_string(kStop) +
                             ", -2147483648, -2147483648, 2, 3, 0, 0, 0))");
  ASSERT_NE(id, "0");
  const std::shared_ptr<battle::unit::unit_t> placed = system.unit_by_id(std::stoi(id));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->dir, 2);
  const tovrane::h_rect_t<int> area = placed->area();
  EXPECT_GE(area.left, 0);
  EXPECT_LT(area.left, tovrane::stratum::grid_width);
  EXPECT_GE(area.top, 0);
  EXPECT_LT(area.top, tovrane::stratum::grid_height);
  const std::size_t cell = static_cast<std::size_t>(area.left + area.top * tovrane::stratum::grid_width);
  ASSERT_LT(cell, system.floor.floor->map->tips.size());
  EXPECT_NE(system.floor.floor->map->tips[cell].kind, tovrane::stratum::cell_wall) << "a cell of the floor";
  for (const auto& [other_id, other] : system.units) {
    if (other != placed) {
      EXPECT_NE(other->area(), area) << "the cell was free";
    }
  }
  // The script's coordinates come back without the border.
  EXPECT_EQ(Run("return tostring(BTL_GetPlayerX())"), "-2147483648") << "no player yet";
}

// A script's absurd counts and cells on a loaded floor: each call answers (never an error, a hang
// or a crash), and the enemies made never outnumber the floor's cells.
TEST_F(FloorScript, AbsurdCountsAndCellsFromAScriptEnd) {
  ASSERT_EQ(Run("return tostring(BTL_EnterPlayer(10) and _BTL_InitFloor(10, 0, 0, false) ~= 0 and "
                "_BTL_Initialize(false) and _BTL_LoadStratum(false))"),
            "true");
  const battle::system_t& system = *visit::battle_system();
  ASSERT_NE(system.floor.floor, nullptr);
  const std::size_t cells = system.floor.floor->map->tips.size();
  for (const char* call : {"_BTL_AddInitialEnemy(1e9, 1e9)", "_BTL_AddInitialEnemy(0, 2147483647)",
                           "_BTL_AddInitialEnemy(2, 1e300)", "_BTL_AddInitialEnemy(0, -1e300)",
                           "_BTL_AddInitialEnemy(0, 0/0)", "_BTL_AddInitialEnemy(0/0, 1/0)",
                           "_BTL_AddInitialEnemy(1, -2147483648)",
                           "_BTL_AddAnyUnit(1e300, -1e300, 0/0, 1e9, 1e9, 1e9, 0, 0)",
                           "_BTL_AddAnyUnit(60, 1e300, -1e300, 0/0, 2147483647, -1, 0, 0)",
                           "_BTL_AddRewardItem(1e300, 0/0, 1e9, 1/0, 2147483647, true)",
                           "_BTL_AddInitialRescueEnemy(1e300)", "_BTL_AddInitialTrap(true, 1e9, 1e9, 1e9)"}) {
    const std::string answer = Run(std::string("return tostring(") + call + ")");
    EXPECT_EQ(answer.rfind("error", 0), std::string::npos) << call << ": " << answer;
  }
  std::size_t enemies = 0;
  for (const auto& [id, unit] : system.units) enemies += (unit->type & battle::unit::type_bits::enemy_mask) != 0 ? 1 : 0;
  EXPECT_GT(enemies, 0u);
  EXPECT_LT(enemies, cells);
}

}  // namespace battle_floor_script_test
