// The player, allies and enemies over the stored game state: fixture tables of their master
// records, levels, passives and conditions, fresh game-state holders before and after each
// test, and makers of the real unit classes on the test battle system.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_fixture.h"
#include "battle/unit/valet_unit.h"
#include "data/progress/valet_levels.h"
#include "data/state/tables/floor_state.h"
#include "data/state/state_fixture.h"
#include "data/state/tables/value_stores.h"

namespace unit_test {

// Master ids of the party fixture.
enum : std::int32_t {
  kHero = 10,         // the player character: HP 100, actor 501
  kAlly = 20,         // HP 80
  kTempAlly = 21,     // byte 73 bit 2
  kEnemy = 30,        // HP 100
  kOneHpObject = 31,  // an object whose form has bit 6 of byte 69: HP 1
  kSolidObject = 32,  // an object without it
  kNoItemEnemy = 33,  // byte 70 bit 7: never carries a rolled item
  kOtherForm = 34,    // a second form of the enemy: HP 300
  kSword = 100,       // weapon (type 7), actor 777
  kShield = 200,      // protector (type 8), base 4
  kHerb = 400,        // stackable (type 10)
};

// Condition and grant ids of the fixture.
enum : std::int32_t {
  kTransformed = 0x24000012,  // these three grant a passive of a kind no rule reads
  kSecondForm = 0x24000035,
  kBound = 0x24000019,
  kWholeFloor = 0x24000100,  // kind 29
  kFarSight = 0x24000101,    // kind 65: 7
  kBits = 0x24000102,        // kind 16: 1 and 4
  kPeeking = 0x24000103,     // kind 91
  kWeaponSkill = 0x24000104, // kind 58: the sword gives skill kWeaponAttack
  kBonus = 0x24000105,       // kind 1 on value 0: 10 + 0.5 x
  kWeaponAttack = 0x22000500,
};

class PartyTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    Forget();
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(kHero, 100.0f).Set(4, 501), UnitRecord(kAlly, 80.0f),
        UnitRecord(kTempAlly, 80.0f).Set<std::uint8_t>(73, 0x04), UnitRecord(kEnemy, 100.0f),
        UnitRecord(kOneHpObject, 50.0f).Set<std::uint8_t>(69, 0x40).Set<std::uint8_t>(70, 0x02),
        UnitRecord(kSolidObject, 50.0f).Set<std::uint8_t>(70, 0x02),
        UnitRecord(kNoItemEnemy, 100.0f).Set<std::uint8_t>(70, 0x80), UnitRecord(kOtherForm, 300.0f),
        FldRecord(76).Set(0, kSword).Set(4, 777).Set(12, 7), FldRecord(76).Set(0, kShield).Set(12, 8).Set(44, 4.0f),
        FldRecord(76).Set(0, kHerb).Set(12, 10).Set(24, 5)}));
    WriteTable("btLevel", test_support::Fld1(12, {Level(0), Level(0), Level(10), Level(30), Level(60), Level(100)}));
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kWholeFloor, 29, 0), Passive(kFarSight, 65, 7), Passive(kBits, 16, 1), Passive(kBits, 16, 4),
        Passive(kPeeking, 91, 0), Passive(kWeaponSkill, 58, kSword).Set(28, kWeaponAttack),
        Passive(kBonus, 1, 0).Set(32, 10.0f).Set(36, 0.5f), Passive(kTransformed, 200, 0),
        Passive(kSecondForm, 201, 0), Passive(kBound, 202, 0)}));
    WriteTable("btCondition", test_support::Fld1(54, {
        FldRecord(54).Set(0, kBound), FldRecord(54).Set(0, kTransformed), FldRecord(54).Set(0, kSecondForm),
        FldRecord(54).Set(0, kWholeFloor), FldRecord(54).Set(0, kFarSight), FldRecord(54).Set(0, kBits),
        FldRecord(54).Set(0, kPeeking), FldRecord(54).Set(0, kWeaponSkill), FldRecord(54).Set(0, kBonus)}));
  }
  void TearDown() override {
    Forget();
    UnitTest::TearDown();
  }
  static void Forget() {
    data_test::GameStateTest::Forget();
    tovrane::data::discard_battle_state();
    tovrane::data::test::reset_valet_max_level();
    tovrane::battle::unit::test::reset_player_gauge_max();
    peeking_units().clear();
  }

  static FldRecord UnitRecord(std::int32_t id, float hp) { return FldRecord(76).Set(0, id).Set(16, 1).Set(44, hp); }
  static FldRecord Level(std::int32_t exp) { return FldRecord(12).Set<std::int32_t>(8, exp); }
  static FldRecord Passive(std::int32_t grant, std::int32_t kind, std::int32_t param) {
    return FldRecord(48).Set(0, grant).Set(12, kind).Set(16, param);
  }

  // A configuration with the given entries; every other entry up to the largest is empty, so its
  // reader's default holds.
  void Config(const std::map<int, double>& entries) const {
    const int count = entries.empty() ? 1 : entries.rbegin()->first + 1;
    WriteConfig(count, [&](test_support::TaggedDocument& doc, int id) {
      const auto at = entries.find(id);
      if (at == entries.end()) {
        doc.Null();
      } else if (at->second == static_cast<std::int32_t>(at->second)) {
        doc.Signed(static_cast<std::int32_t>(at->second));
      } else {
        doc.Double(at->second);
      }
    });
  }

  creation_record_t Record(std::int32_t master, std::uint32_t type, tovrane::horizontal_t<int> at = {3, 4}) {
    return new_creation_record(&system, &system.shared_counter, tovrane::info::unitinf_find(master), at, 2,
                               system.floor_seed, type);
  }
  // Units are entered into the system's unit map, as the battle system's factories do.
  template <class Unit, class... Args>
  std::shared_ptr<Unit> Enter(const creation_record_t& record, Args&&... args) {
    auto unit = std::make_shared<Unit>(record, std::forward<Args>(args)...);
    system.units[unit->id] = unit;
    return unit;
  }
  std::shared_ptr<player_unit_t> MakePlayer(tovrane::horizontal_t<int> at = {3, 4}) {
    return Enter<player_unit_t>(Record(kHero, type_bits::player, at));
  }
  std::shared_ptr<valet_unit_t> MakeAlly(std::int32_t order, std::int32_t master = kAlly,
                                         tovrane::horizontal_t<int> at = {3, 5}) {
    auto ally = Enter<valet_unit_t>(Record(master, 0x02, at), order, false, 0);
    system.add_ally(order, ally);
    return ally;
  }
  std::shared_ptr<enemy_unit_t> MakeEnemy(std::int32_t level, std::int32_t master = kEnemy, std::uint32_t type = 0x100) {
    return Enter<enemy_unit_t>(Record(master, type), level);
  }

  // The player's stored status for a change.
  static tovrane::data::player_status_t& PlayerStatus() {
    return tovrane::data::player_status_for_change(tovrane::data::status_store());
  }
  // The condition in the container: one entry per passive record of its id, or one entry
  // without a record (under kind 0) when it has none.
  static void AddCondition(tovrane::data::condition_passive_map& conditions, std::int32_t id) {
    const tovrane::info::conditioninf_t* condition = tovrane::info::conditioninf_find(id);
    const auto records = tovrane::info::passiveinf_run(id);
    if (records.empty()) conditions.insert(tovrane::info::passive{0}, {id, 0, nullptr, condition, 3.0});
    for (const auto& record : records) {
      conditions.insert(tovrane::info::passive{record.passive_kind()}, {id, 0, &record, condition, 3.0});
    }
  }
};

}  // namespace unit_test
