// The after-move follow-up on a floor of two rooms joined by a corridor: the party fixture with
// records of its own (a unit that shows the aura, one whose move checks the immediate queue, one
// that acts at once when felled, an inert one), units placed by cell, and a dump of the orders
// with the aura and marker orders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/order_dump.h"
#include "battle/logic/view/view_fixture.h"
#include "battle/stratum/floor.h"
#include "battle/unit/lower.h"

namespace follow_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
using cell_t = tovrane::horizontal_t<int>;

// Room 1 (index 0) has nine exits: four above, four below and (8,2) into the corridor; room 2
// (index 1) has one, (10,2).
inline const std::vector<std::string> kTwoRooms = {
    "#.#.#.#.######",
    "#1111111###22#",
    "#1111111...22#",
    "#1111111###22#",
    "#.#.#.#.######",
};
constexpr std::int32_t kWidth = 14;
constexpr std::int32_t Cell(cell_t at) { return at.x + at.y * kWidth; }

enum : std::int32_t {
  kGlowing = 40,      // an enemy record
  kChecker = 41,      // byte 0x4A bit 0x01: its moves check the immediate queue
  kStubborn = 42,     // byte 0x45 bit 0x40: acts at once when felled
  kInert = 43,        // byte 0x46 bit 0x02
  kAuraObject = 0x3F6,
};
enum : std::int32_t {
  kAura = 0x24000110,      // kind 0x4F
  kAuraPair = 0x24000111,  // kind 0x77: 1.5 and 0.25
};

// One line per order, with the aura and marker orders the shared dump leaves out.
inline std::string DumpFollowOrders(const std::vector<std::shared_ptr<act::order_t>>& orders) {
  std::string out;
  for (const auto& order : orders) {
    if (const auto* o = dynamic_cast<const act::change_aura_t*>(order.get())) {
      out += order_dump::base("change_aura_t", *o).num(o->figure).num(o->kind).real(o->value[0]).real(o->value[1])
                 .flag(o->on).str();
    } else if (const auto* m = dynamic_cast<const act::upd_marker_t*>(order.get())) {
      out += order_dump::base("upd_marker_t", *m).flag(m->set_mode).num(m->mode).flag(m->flag).str();
    } else {
      out += order_dump::dump_order(*order);
    }
  }
  return out;
}

class FollowTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    using test_support::FldRecord;
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f).Set(4, 501), UnitRecord(unit_test::kAlly, 80.0f),
        UnitRecord(unit_test::kEnemy, 100.0f), UnitRecord(kGlowing, 100.0f),
        UnitRecord(kChecker, 100.0f).Set<std::uint8_t>(74, 0x01),
        UnitRecord(kStubborn, 100.0f).Set<std::uint8_t>(69, 0x40),
        UnitRecord(kInert, 100.0f).Set<std::uint8_t>(70, 0x02), FldRecord(76).Set(0, kAuraObject).Set(12, 1)}));
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(unit_test::kWholeFloor, 29, 0), Passive(unit_test::kBits, 16, 1), Passive(unit_test::kBits, 16, 4),
        Passive(kAura, 0x4F, 0), Passive(kAuraPair, 0x77, 0).Set(32, 1.5f).Set(36, 0.25f)}));
    WriteTable("btCondition", test_support::Fld1(54, {
        FldRecord(54).Set(0, unit_test::kWholeFloor), FldRecord(54).Set(0, unit_test::kBits),
        FldRecord(54).Set(0, kAura), FldRecord(54).Set(0, kAuraPair)}));
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, kTwoRooms));
  }

  std::shared_ptr<unit::enemy_unit_t> EnemyAt(cell_t at, std::int32_t master = unit_test::kEnemy) {
    return Enter<unit::enemy_unit_t>(Record(master, 0x100, at), 1);
  }
  // Gives the unit the condition (one entry per passive record of its id).
  static void Grant(unit::unit_t& unit, std::int32_t id) {
    AddCondition(unit.conditions_for_change(), id);
    unit.drop_caches();
  }
  static void UngrantAll(unit::unit_t& unit) {
    unit.conditions_for_change().clear();
    unit.drop_caches();
  }
  static void MoveTo(unit::unit_t& unit, cell_t at) {
    tovrane::h_rect_t<int>& area = unit.has_area_t::area;
    area = {at.x, at.y, at.x + area.right - area.left, at.y + area.bottom - area.top};
  }
  std::shared_ptr<unit::lower_t> ObjectAt(std::int32_t master, cell_t at) {
    unit::lower_creation_record_t record;
    record.system = &system;
    record.id = unit::allocate_object_id(system.shared_counter);
    record.info = tovrane::info::unitinf_find(master);
    record.x = at.x;
    record.z = at.y;
    auto object = std::make_shared<unit::lower_t>(record);
    system.cells.add(object);
    return object;
  }
};

}  // namespace follow_test
