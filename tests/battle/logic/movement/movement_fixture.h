// Units of the party fixture on a floor drawn as text, for the movement of computer-controlled
// units: a room with one exit onto an open passage area, a room without exits, floor objects of
// chosen records, the passives the step reads, and the floor-state streams at set states.
//
//   x 01234567890123
//   0 ##############
//   1 #11111#......#
//   2 #11111.......#
//   3 #11111#......#
//   4 #11111########
//   5 #######222####
//   6 #######222####
//   7 ##############
#pragma once

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/movement/perform_step.h"
#include "battle/logic/movement/step_memories.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/records/act_orders.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/unit/lower.h"
#include "battle/unit/party_fixture.h"
#include "data/state/tables/floor_streams.h"

namespace movement_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
using Cell = tovrane::horizontal_t<int>;
using Rect = tovrane::h_rect_t<int>;
using test_support::FldRecord;

// Master records beside the party's.
enum : std::int32_t {
  kWalker = 60,           // an enemy whose step takes 30 frames
  kWalkThrough = 1014,    // floor objects that never stop the walk
  kAvoidedA = 1015,       // floor objects steps keep away from
  kAvoidedB = 1016,
  kPlainObject = 1017,
};

// Grants of the passives the movement reads.
enum : std::int32_t {
  kStaggerGrant = 0x24000600,   // 26
  kVeerGrant = 0x24000601,      // 43
  kReachShyGrant = 0x24000602,  // 166
  kSideGrant = 0x24000603,      // 157, chance 0.75
  kBackGrant = 0x24000604,      // 158, chance 0.9999, blocked by kMarked
  kMarked = 0x24000605,         // a condition of no passive
  kReachGrant = 0x24000606,     // 94: the reach skill kReachSkill
};
// Relation 2 (foes or neutral), no line check, over the range 0x22000001 (tests that need it write it).
inline constexpr std::int32_t kReachSkill = 0x22000700;

class MovementTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    logic::test::reset_stop_watch();
    logic::reset_step_generators();
    saved_skip_ = tovrane::Settings().BtlSkipEnable;
    tovrane::Settings().BtlSkipEnable = 0;
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f), UnitRecord(unit_test::kAlly, 80.0f),
        UnitRecord(unit_test::kEnemy, 100.0f), UnitRecord(kWalker, 100.0f).Set(24, 30),
        UnitRecord(kWalkThrough, 10.0f).Set(12, 4), UnitRecord(kAvoidedA, 10.0f).Set(12, 4),
        UnitRecord(kAvoidedB, 10.0f).Set(12, 4), UnitRecord(kPlainObject, 10.0f).Set(12, 4)}));
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kStaggerGrant, 26, 0), Passive(kVeerGrant, 43, 0), Passive(kReachShyGrant, 166, 0),
        Passive(kSideGrant, 157, 0).Set(32, 0.75f), Passive(kBackGrant, 158, kMarked).Set(32, 0.9999f),
        Passive(kReachGrant, 94, kReachSkill)}));
    WriteTable("btSkill", test_support::Fld1(88, {FldRecord(88).Set(0, kReachSkill).Set(12, 0x22000001).Set<std::uint8_t>(84, 0x20)}));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    WriteTable("btCondition", test_support::Fld1(54, {
        FldRecord(54).Set(0, kStaggerGrant), FldRecord(54).Set(0, kVeerGrant), FldRecord(54).Set(0, kReachShyGrant),
        FldRecord(54).Set(0, kSideGrant), FldRecord(54).Set(0, kBackGrant), FldRecord(54).Set(0, kMarked),
        FldRecord(54).Set(0, kReachGrant)}));
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##############",
        "#11111#......#",
        "#11111.......#",
        "#11111#......#",
        "#11111########",
        "#######222####",
        "#######222####",
        "##############",
    }));
    system.en = 1;
  }
  void TearDown() override {
    logic::test::reset_range_table();
    logic::set_step_hooks({});
    logic::test::reset_stop_watch();
    logic::reset_step_generators();
    tovrane::Settings().BtlSkipEnable = saved_skip_;
    PartyTest::TearDown();
  }

  std::shared_ptr<unit::enemy_unit_t> EnemyAt(Cell at, std::int32_t master = unit_test::kEnemy) {
    return Enter<unit::enemy_unit_t>(Record(master, 0x100, at), 1);
  }
  std::shared_ptr<unit::ltrap_t> ObjectAt(Cell at, std::int32_t record_id) {
    unit::lower_creation_record_t record;
    record.system = &system;
    record.id = static_cast<std::int32_t>(++system.shared_counter);
    record.info = tovrane::info::unitinf_find(record_id);
    record.x = at.x;
    record.z = at.y;
    auto object = std::make_shared<unit::ltrap_t>(record);
    system.cells.add(object);
    return object;
  }
  void Grant(unit::unit_t& holder, std::int32_t grant) {
    AddCondition(holder.conditions_for_change(), grant);
    holder.drop_caches();
  }
  // The plain attack range: the eight cells around a unit.
  static void UsePlainAttackRange() {
    logic::test::reset_range_table();
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(doc, 0x22000001).Facings(1, 0x200, {0, -1}, {1, -1}); }
    range_test::UseDocument(doc);
  }
  // The floor-state streams A and B at set states.
  static void SeedStreams(std::uint32_t a, std::uint32_t b) {
    tovrane::data::generator_a() = tovrane::Xorshift::xorshift_t<32>(a);
    tovrane::data::generator_b() = tovrane::Xorshift::xorshift_t<32>(b);
  }
  static Cell At(const unit::unit_t& unit) { return {unit.area().left, unit.area().top}; }
  // The move orders appended, in order.
  std::vector<std::shared_ptr<act::move_t>> Moves() const {
    std::vector<std::shared_ptr<act::move_t>> moves;
    for (const auto& entry : orders.entries) {
      if (auto move = std::dynamic_pointer_cast<act::move_t>(entry)) moves.push_back(move);
    }
    return moves;
  }

  logic::act_orders_t orders;
  test_support::GridGlobalsGuard globals_;

 private:
  std::int32_t saved_skip_ = 0;
};

}  // namespace movement_test
