// Units, floor objects and items that join a bare battle system, on the party fixture's tables
// with the records the joining reads: players of both model forms, an enemy with model parts,
// traps, a plain floor object, an item, a mutant chain and a passive of the floor's condition.
#pragma once

#include <cstdint>

#include "battle/stratum/grid.h"
#include "battle/unit/party_fixture.h"
#include "battle/unit/unit_factories.h"

namespace joining_test {

using unit_test::FldRecord;

enum : std::int32_t {
  kOwnHero = 10,         // the player of model 0x21FFFFFF and id 10
  kOtherHero = 14,       // the same model, another id
  kPartedEnemy = 40,     // byte 74 bit 7 and byte 70 bit 4
  kPlainEnemy = 41,      // model 2
  kMutantSource = 42,    // byte 73 bit 1, kind-49 passive naming kPlainEnemy
  kLostMutant = 43,      // byte 73 bit 1, kind-49 passive naming a missing record
  kCountTrap = 50,       // kind 5, the field at 20 is 5, count 7 at 40
  kPlainTrap = 51,       // kind 5, the field at 20 is 0
  kHidingTrap = 52,      // kind 3, byte 71 bit 0 (conceals), default level 4 at 32
  kStoneObject = 53,     // kind 1
  kMarkedObject = 54,    // kind 4, byte 70 bit 0
  kLyingItem = 0x02000009,  // kind 6
  kFloorCondition = 0x2400002F,  // the condition every unit carries while the floor's is set
};

class JoiningTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(kOwnHero, 100.0f).Set(8, 0x21FFFFFF), UnitRecord(kOtherHero, 100.0f).Set(8, 0x21FFFFFF),
        UnitRecord(unit_test::kAlly, 80.0f).Set(8, 2), UnitRecord(unit_test::kEnemy, 100.0f).Set(8, 2),
        UnitRecord(kPartedEnemy, 100.0f).Set(8, 2).Set<std::uint8_t>(70, 0x10).Set<std::uint8_t>(74, 0x80),
        UnitRecord(kPlainEnemy, 100.0f).Set(8, 2),
        UnitRecord(kMutantSource, 100.0f).Set(8, 2).Set<std::uint8_t>(73, 0x02),
        UnitRecord(kLostMutant, 100.0f).Set(8, 2).Set<std::uint8_t>(73, 0x02),
        FldRecord(76).Set(0, kCountTrap).Set(8, 2).Set(12, 5).Set(20, 5).Set(40, 7),
        FldRecord(76).Set(0, kPlainTrap).Set(8, 2).Set(12, 5).Set(40, 7),
        FldRecord(76).Set(0, kHidingTrap).Set(8, 0x21FFFFFF).Set(12, 3).Set(32, 4).Set<std::uint8_t>(71, 0x01),
        FldRecord(76).Set(0, kStoneObject).Set(8, 2).Set(12, 1).Set(16, 3),
        FldRecord(76).Set(0, kMarkedObject).Set(8, 2).Set(12, 4).Set<std::uint8_t>(70, 0x01),
        FldRecord(76).Set(0, kLyingItem).Set(8, 2).Set(12, 6)}));
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kMutantSource, 49, 0).Set(4, kPlainEnemy), Passive(kLostMutant, 49, 0).Set(4, 999),
        Passive(kFloorCondition, 5, 0)}));
    system.floor_seed = {0x11111111u, 0x80000001u, 0x12345678u, 0xF0F0F0F0u};
  }
  static const tovrane::info::unitinf_t* Info(std::int32_t id) { return tovrane::info::unitinf_find(id); }
  static tovrane::battle::system_t::summon_request_t Summon(std::int32_t master, tovrane::horizontal_t<int> at,
                                                            std::int32_t dir = 0) {
    tovrane::battle::system_t::summon_request_t request;
    request.record = Info(master);
    request.position = at;
    request.direction = dir;
    return request;
  }
};

// A 12 x 12 floor grid while it lives (units join only on the grid).
struct GridOfTwelve {
  GridOfTwelve() { tovrane::stratum::grid_width = tovrane::stratum::grid_height = 12; }
  ~GridOfTwelve() { tovrane::stratum::grid_width = tovrane::stratum::grid_height = 0; }
};

}  // namespace joining_test
