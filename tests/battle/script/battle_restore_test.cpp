// A battle saved through the game's real save image and restored by the script: the section is
// written by the running battle into the game state, read back by a load and rebuilt on a new
// battle system by "BTL_RestoreData"; the loaded bytes are used up, and bytes that are no object
// or an empty object answer false.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "battle/support/battle_scripts.h"
#include "battle/script/battle_install.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/unit_fixture.h"
#include "battle/visit/visit.h"
#include "battle/visit/visit_globals.h"
#include "data/state/backup/battle_backup.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "data/state/tree/game_state_tree.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "script/save/save_game.h"
#include "support/lua_chunk.h"

namespace battle_restore_test {

namespace battle = tovrane::battle;
namespace visit = tovrane::battle::visit;
namespace data = tovrane::data;

class BattleRestore : public unit_test::UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    battle_test::StartBattleScripts();
    // Every new battle system calls the fixture's unit services.
    battle::test::set_construction_probe([this](const std::weak_ptr<battle::system_t>& self) {
      if (const std::shared_ptr<battle::system_t> made = self.lock()) made->services = &services;
    });
  }
  void TearDown() override {
    battle::test::set_construction_probe({});
    battle_test::StopBattleScripts();
    UnitTest::TearDown();
  }

  // The expression's value as `tostring` gives it ("error: ..." when it fails).
  static std::string Eval(const std::string& expression) {
    return test_support::EvaluateChunk(tovrane::script::GetScriptState(), expression);
  }
  static void Load(const std::string& bytes) { data::battle_backup_buffer().assign(bytes.begin(), bytes.end()); }

  // A running battle with a player and an enemy, turn 4.
  battle::system_t& StartBattle() {
    EXPECT_TRUE(visit::initialize(false, false));
    battle::system_t* const running = visit::battle_system();
    EXPECT_NE(running, nullptr);
    running->pc = 4;
    running->en = 3;
    running->lyki = {8};
    for (const auto& [type, cell] : {std::pair<std::uint32_t, tovrane::horizontal_t<int>>{battle::unit::type_bits::player, {1, 1}},
                                     {0x100u, {3, 2}}}) {
      battle::unit::creation_record_t record = battle::unit::new_creation_record(
          running, &running->shared_counter, tovrane::info::unitinf_find(unit_test::kPlainUnit), cell, 2,
          running->floor_seed, type);
      const auto unit = std::make_shared<unit_test::TestUnit>(record);
      running->units[unit->id] = unit;
    }
    return *running;
  }
};

TEST_F(BattleRestore, ASaveImageRestoresTheBattleOnANewSystem) {
  const battle::system_t& saved = StartBattle();
  const battle::system_t* const first = &saved;
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(data::write_game_state(image));
  visit::release();
  ASSERT_EQ(visit::battle_system(), nullptr);
  ASSERT_TRUE(data::read_game_state(image.data(), image.data() + image.size()));
  EXPECT_EQ(Eval("BTL_HasRestore()"), "true");

  EXPECT_EQ(Eval("BTL_RestoreData()"), "true");
  EXPECT_EQ(Eval("BTL_HasRestore()"), "false");
  battle::system_t* const back = visit::battle_system();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(battle::running_battle(), back);
  EXPECT_EQ(back->pc, 4);
  EXPECT_EQ(back->en, 3);
  EXPECT_FALSE(back->en_is_first);
  EXPECT_EQ(back->lyki, (std::set<std::int32_t>{8}));
  EXPECT_EQ(back->units.size(), 2u);
  EXPECT_TRUE(back->player());
  (void)first;

  // The bytes were used up: a second call answers false and leaves the battle.
  EXPECT_EQ(Eval("BTL_RestoreData()"), "false");
  EXPECT_EQ(visit::battle_system(), back);
  EXPECT_EQ(Eval("BTL_RestoreData(1)").rfind("error", 0), 0u);
}

// A damaged section may still parse and restore: one that brings back no player, or fewer units
// than its own list holds, is refused and the battle released.
TEST_F(BattleRestore, ASectionShortOfItsPlayerOrOfAUnitIsRefused) {
  for (const bool lose_player : {true, false}) {
    battle::system_t& saved = StartBattle();
    for (const auto& [id, unit] : saved.units) {
      const bool is_player = (unit->type & battle::unit::type_bits::player) != 0;
      if (is_player == lose_player) unit->base_info = nullptr;  // written with race 0, which names no record
    }
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(data::write_game_state(image));
    visit::release();
    ASSERT_TRUE(data::read_game_state(image.data(), image.data() + image.size()));
    EXPECT_EQ(Eval("BTL_RestoreData()"), "false") << (lose_player ? "no player" : "an enemy short");
    EXPECT_EQ(visit::battle_system(), nullptr) << "the battle is released";
    EXPECT_EQ(Eval("BTL_HasRestore()"), "false");
  }
}

TEST_F(BattleRestore, BytesThatAreNoObjectReleaseTheBattle) {
  StartBattle();
  Load(std::string("\x08\x04\x01", 3));  // an array
  EXPECT_EQ(Eval("BTL_RestoreData()"), "false");
  EXPECT_EQ(visit::battle_system(), nullptr);
  EXPECT_TRUE(data::battle_backup_buffer().empty());

  StartBattle();
  Load(std::string("\x17\x01x", 3));  // a string
  EXPECT_EQ(Eval("BTL_RestoreData()"), "false");
  EXPECT_EQ(visit::battle_system(), nullptr);
}

TEST_F(BattleRestore, AnEmptyObjectLeavesTheRunningBattleAsItIs) {
  battle::system_t& running = StartBattle();
  std::vector<std::uint8_t> empty;
  {
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    empty = tovrane::value_writer_take(writer);
  }
  data::battle_backup_buffer() = empty;
  EXPECT_EQ(Eval("BTL_RestoreData()"), "false");
  EXPECT_EQ(visit::battle_system(), &running);
  EXPECT_EQ(running.pc, 4);
  EXPECT_EQ(running.units.size(), 2u);
  EXPECT_TRUE(data::battle_backup_buffer().empty());
}

}  // namespace battle_restore_test
