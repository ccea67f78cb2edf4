// Units on the battle system's unit registry (the ally registry): plain computer-controlled test
// units and allies entered under chosen keys, the conditions the walks look for, and a passive
// 0x86 that makes any unit a ready ally.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/registry/walk_bodies.h"
#include "battle/unit/party_fixture.h"

namespace registry_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using tovrane::horizontal_t;
using test_support::FldRecord;

enum : std::int32_t {
  kMarker = 0x24000028,  // the registry marker condition
  kWarpBlockA = 0x24000012,
  kWarpBlockB = 0x24000021,
  kReady = 0x24000300,     // grants passive 0x86
  kExtraTurn = 0x24000301, // grants passive 0x1B
};

class RegistryTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kReady, 0x86, 0), Passive(kExtraTurn, 0x1B, 0)}));
    std::vector<FldRecord> conditions;
    for (const std::int32_t id : {kMarker, kWarpBlockA, kWarpBlockB, kReady, kExtraTurn}) {
      conditions.push_back(FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
  }

  // A plain computer-controlled unit entered into the registry under `key`.
  std::shared_ptr<unit_test::TestUnit> Registered(std::int32_t key, horizontal_t<int> at = {3, 4}, double hp = 100.0) {
    std::shared_ptr<unit_test::TestUnit> made = Make(unit_test::kAlly, 0, at);
    made->hp = hp;
    system.add_ally(key, made);
    kept.push_back(made);
    return made;
  }
  // An entry whose unit is already gone.
  void RegisterGone(std::int32_t key) {
    auto made = Make(unit_test::kAlly);
    system.add_ally(key, made);
  }
  // An ally with its own order number, entered under `key`.
  std::shared_ptr<unit::valet_unit_t> RegisteredAlly(std::int32_t key, std::int32_t order,
                                                     std::int32_t master = unit_test::kAlly) {
    auto ally = Enter<unit::valet_unit_t>(Record(master, 0x02), order, false, 0);
    system.add_ally(key, ally);
    return ally;
  }
  static void Place(unit::unit_t& target, const tovrane::h_rect_t<int>& rect) {
    static_cast<unit::has_area_t&>(target).area = rect;
  }
  static void Give(unit::unit_t& target, std::int32_t condition) {
    AddCondition(target.conditions_for_change(), condition);
    target.drop_caches();
  }

  std::vector<std::shared_ptr<unit::unit_t>> kept;  // the registry holds its units weakly
};

}  // namespace registry_test
