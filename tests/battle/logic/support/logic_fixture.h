// The battle logic core on fixture tables: computer-controlled test units in the battle system's
// unit map, conditions that grant the passives the logic asks for, skill rows written as the
// "btSkill" table, an act order of the use, and the process-wide action serial and internal rows
// fresh before and after each test.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/effect/effect_factory.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/unit/unit_fixture.h"

namespace logic_test {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
using test_support::FldRecord;
using unit_test::TestUnit;

// Conditions of the fixture and the passives they grant.
enum : std::int32_t {
  kBadConditions = 0x24000200,  // kind 114
  kHolds = 0x24000201,          // kind 120
  kPresence = 0x24000202,       // kind 160
  kCounterPlain = 0x24000203,   // kind 90: 0.25
  kCounterNeeds = 0x24000204,   // kind 90: 0.5 while the unit has kMarkA
  kCounterSpared = 0x24000205,  // kind 90: 2.0 unless the unit has kMarkB
  kMarkA = 0x24000206,          // no passive
  kMarkB = 0x24000207,          // no passive
  kExpShare = 0x24000208,       // kind 15: 0.5, needs kMarkA (a test the kind-15 sum skips)
};

class LogicTest : public unit_test::UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    logic::test::set_action_serial(0);
    logic::test::reset_internal_rows();
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kBadConditions, 114), Passive(kHolds, 120), Passive(kPresence, 160),
        Passive(kCounterPlain, 90).Set(32, 0.25f), Passive(kCounterNeeds, 90).Set(16, kMarkA).Set(32, 0.5f),
        Passive(kCounterSpared, 90).Set(20, kMarkB).Set(32, 2.0f), Passive(kExpShare, 15).Set(16, kMarkA).Set(32, 0.5f)}));
    std::vector<FldRecord> conditions;
    for (const std::int32_t id : {kBadConditions, kHolds, kPresence, kCounterPlain, kCounterNeeds, kCounterSpared,
                                  kMarkA, kMarkB, kExpShare}) {
      conditions.push_back(FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
  }
  void TearDown() override {
    logic::test::set_action_serial(0);
    logic::test::reset_internal_rows();
    UnitTest::TearDown();
  }

  static FldRecord Passive(std::int32_t grant, std::int32_t kind) { return FldRecord(48).Set(0, grant).Set(12, kind); }

  // A test unit (computer-controlled) with the side bits of `type`, in the unit map.
  std::shared_ptr<TestUnit> Unit(std::uint32_t type = 0) {
    std::shared_ptr<TestUnit> unit = Make(unit_test::kPlainUnit, type);
    system.units[unit->id] = unit;
    return unit;
  }
  // Gives the unit the condition: one entry per passive record it grants, or one without.
  static void Grant(TestUnit& unit, std::int32_t id) {
    const tovrane::info::conditioninf_t* const condition = tovrane::info::conditioninf_find(id);
    const auto records = tovrane::info::passiveinf_run(id);
    if (records.empty()) unit.stored_conditions.insert(tovrane::info::passive{0}, {id, 0, nullptr, condition, 3.0});
    for (const auto& record : records) {
      unit.stored_conditions.insert(tovrane::info::passive{record.passive_kind()}, {id, 0, &record, condition, 3.0});
    }
  }
  void WriteSkills(const std::vector<SkillRow>& rows) const {
    std::vector<FldRecord> records;
    for (const SkillRow& row : rows) records.push_back(row.Record());
    WriteTable("btSkill", test_support::Fld1(88, records));
  }

  act::action_t act_order;  // the act order of the use
  logic::shared_set_t shared;
};

}  // namespace logic_test
