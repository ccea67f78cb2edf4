// The boss's fall in both forms: which bosses keep the foes on the floor, which reservations fire
// and go, the kind-4 objects, and the departures' addressing after a dark unit.
#include "battle/logic/falls/boss_fall.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/reservations/reservations.h"
#include "battle/logic/support/effect_order_dump.h"
#include "battle/logic/support/floor_effect_dump.h"
#include "battle/logic/support/skill_rows.h"
#include "data/state/tables/global_object.h"

namespace boss_fall_test {

using namespace effect_test;

// These flags go to Npc together with the same unit kind, so the flag alone makes one unit an
// ordinary foe and the other a boss.
constexpr std::uint32_t kFoe = 0x100;
constexpr std::uint32_t kBossFoe = 0x200;
constexpr std::int32_t kMarkRow = 87;  // the row type of a kind-1 reservation

// Tries the type that belongs to the boss's fall, then the floor dumper, then the effect dumper.
// The last step depends on the floor dumper writing "unknown" for a type it does not handle, so
// that word must not appear in a line it does handle.
std::string DumpBossFallSuborder(const act::suborder_t& suborder) {
  if (const auto* o = dynamic_cast<const act::dead_to_hide_like_so*>(&suborder)) {
    return order_dump::line_t("dead_to_hide_like_so").num(o->figure).num(o->kind_id).flag(o->staged)
        .flag(o->gone).str();
  }
  const std::string line = order_dump::dump_floor_suborder(suborder);
  return line.find("unknown") == std::string::npos ? line : order_dump::dump_effect_suborder(suborder);
}

// The same chain for orders. Here the line starts with the addressing from base, which the test
// with the dark unit compares.
std::string DumpBossFallOrder(const act::order_t& order) {
  if (const auto* o = dynamic_cast<const act::dead_to_hide_like_t*>(&order)) {
    return order_dump::base("dead_to_hide_like_t", *o).num(o->figure).num(o->kind_id).flag(o->flag).flag(o->gone)
        .real(o->delay).str();
  }
  const std::string line = order_dump::dump_floor_order(order);
  return line.find("unknown") == std::string::npos ? line : order_dump::dump_effect_order(order);
}

class BossFall : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // The fall receives only the action and the user, so it reaches the units and cells through
    // this pointer; it must be set before Fall is called.
    act_order.system = &system;
    tovrane::battle::logic::reservation_steps().release_kind2_units = {};
  }
  void TearDown() override {
    // The reservation steps and the global object outlive a test. Both are reset so that marks and
    // replaced steps do not carry over, and before the base takes the fixture down.
    tovrane::battle::logic::reservation_steps() = {};
    tovrane::data::global_object_install(nullptr);
    EffectTest::TearDown();
  }
  // A mark reservation held by `holder`.
  void Mark(unit::unit_t& holder, std::int32_t named) {
    const auto row = logic_test::SkillRow(0x22000100, kMarkRow).Set(32, named).Set(36, 5);
    ASSERT_TRUE(logic::reserve_before_compute(1, row.Row(), holder, act_order));
  }
  // The reservation names left, in map order.
  static std::vector<std::int32_t> Marks() {
    std::vector<std::int32_t> names;
    for (const auto& [kind, record] : tovrane::data::global_object().reservations) names.push_back(record->reserve_value);
    return names;
  }
  std::string Suborders() const {
    std::string out;
    for (const auto& suborder : act_order.suborders) out += DumpBossFallSuborder(*suborder);
    return out;
  }
  static std::string Orders(const logic::order_list& orders) {
    std::string out;
    for (const auto& order : orders) out += DumpBossFallOrder(*order);
    return out;
  }
  // The callback only notes the unit and its doa value, so a death shows up in deaths while the
  // removal of units and objects is still done by the code under test.
  void Fall(unit::unit_t& user, std::unordered_set<std::int32_t> fallen) {
    logic::push_dead_to_hide_like(act_order, user, fallen,
                                  [this](act::action_t&, act::subject_t&, act::doa doa, act::dead_reason,
                                         unit::unit_t&, unit::unit_t& unit, bool, std::shared_ptr<void>&) {
                                    deaths.push_back(std::to_string(unit.id) + " " + std::to_string(doa));
                                  });
  }

  std::vector<std::string> deaths;
};

TEST_F(BossFall, OnlyALivingBossThatIsNotExemptCounts) {
  EXPECT_FALSE(logic::any_boss_alive(system)) << "no boss at all";
  // The limit is 1 HP and not 0: a boss with 0.5 no longer counts, one with exactly 1.0 does.
  auto boss = Npc(kQuiet, 0.5, kBossFoe);
  EXPECT_FALSE(logic::any_boss_alive(system)) << "below 1 HP";
  boss->hp = 1.0;
  EXPECT_TRUE(logic::any_boss_alive(system));
  // Bit 0x04 of byte 75 exempts a boss. It is set in a copy of the record, since units of the same
  // kind can share the original.
  tovrane::info::unitinf_t exempt = *boss->base_info;
  exempt.bytes[75] |= 0x04;
  boss->base_info = &exempt;
  EXPECT_FALSE(logic::any_boss_alive(system)) << "exempt";
}

TEST_F(BossFall, ALivingBossKeepsTheFoesAndFiresOnlyTheFallenUnitsReservations) {
  // The boss with 50 HP decides the outcome: marks 1 and 3 belong to the fallen unit and fire,
  // mark 2 of the living foe stays, and nobody leaves the floor.
  auto boss = Npc(kQuiet, 50.0, kBossFoe);
  auto fallen = Npc(kQuiet, 0.0, kFoe, {8, 8});
  auto other = Npc(kQuiet, 10.0, kFoe, {9, 9});
  Mark(*fallen, 1);
  Mark(*other, 2);
  Mark(*fallen, 3);
  Fall(*player, {fallen->id});
  EXPECT_EQ(Marks(), std::vector<std::int32_t>{2});
  EXPECT_TRUE(deaths.empty());
  EXPECT_EQ(Suborders(), "");
  EXPECT_EQ(system.units.count(other->id), 1u);
}

TEST_F(BossFall, TheLastBossFiresEveryReservationAndEveryFoeLeaves) {
  auto boss = Npc(kQuiet, 0.0, kBossFoe);
  auto other = Npc(kQuiet, 10.0, kFoe, {9, 9});
  Mark(*other, 2);
  Mark(*player, 4);
  const auto kind4 = FloorObject(kKind4, {2, 2});
  // Read before the fall, because the check below expects the counter to rise by exactly one for
  // the removed object.
  const std::uint32_t version = system.cells.generation();
  Fall(*player, {boss->id});
  EXPECT_TRUE(Marks().empty()) << "also those of living units";
  const std::string b = std::to_string(boss->id), o = std::to_string(other->id);
  // The kind-4 objects go first, in a single suborder, and the departures follow. The foe leaves
  // with 10 HP left; the player had a reservation fired too but does not depart.
  EXPECT_EQ(Suborders(), "erase_actors_t [" + std::to_string(kind4->id) + "] empty 0 0\n" +
                             "dead_to_hide_like_so " + b + " " + std::to_string(kQuiet) + " 1 0\n" +
                             "dead_to_hide_like_so " + o + " " + std::to_string(kQuiet) + " 1 0\n");
  EXPECT_EQ(deaths, (std::vector<std::string>{b + " -2147483648", o + " -2147483648"}));
  EXPECT_EQ(system.cells.generation(), version + 1);
  ASSERT_EQ(act_order.subjects.size(), 2u);
  EXPECT_EQ(act_order.subjects[1].doa, act::doa_gone);
}

TEST_F(BossFall, NoKind4ObjectsMeansNoEraseAndAnUnchangedCounter) {
  auto boss = Npc(kQuiet, 0.0, kBossFoe);
  // An object of another kind lies on the floor, so the missing erase comes from the kind and not
  // from an empty floor.
  FloorObject(kStone, {2, 2});
  const std::uint32_t version = system.cells.generation();
  Fall(*player, {boss->id});
  EXPECT_EQ(Suborders().find("erase_actors_t"), std::string::npos);
  EXPECT_EQ(system.cells.generation(), version);

  // The order form runs on the same floor and names its removal del_unit_actor_t. It must leave
  // the counter alone in the same way when there is nothing to remove.
  logic::order_list orders;
  logic::push_dead_to_hide_like_orders(orders, *boss, 0, 0.5);
  EXPECT_EQ(Orders(orders).find("del_unit_actor_t"), std::string::npos);
  EXPECT_EQ(system.cells.generation(), version);
}

// This form is given the fallen boss itself instead of a set of ids, so only reservations held by
// that boss fire. The other boss at 30 HP keeps everyone in place, hence no orders at all.
TEST_F(BossFall, TheOrderFormFiresOnlyTheBossesOwnWhileAnotherBossLives) {
  auto fallen = Npc(kQuiet, 0.0, kBossFoe);
  auto living = Npc(kQuiet, 30.0, kBossFoe, {9, 9});
  Mark(*fallen, 1);
  Mark(*living, 2);
  logic::order_list orders;
  logic::push_dead_to_hide_like_orders(orders, *fallen, 0, 0.5);
  EXPECT_EQ(Marks(), std::vector<std::int32_t>{2});
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(system.units.count(living->id), 1u);
}

TEST_F(BossFall, AfterADarkUnitLaterDeparturesAddressBothFigures) {
  auto first = Npc(kQuiet, 0.0, kBossFoe, {2, 8});
  auto dark = Npc(kQuiet, 5.0, kFoe, {4, 8});
  auto later = Npc(kQuiet, 5.0, kFoe, {6, 8});
  // The held darkness is what changes the addressing. Units created before and after this one show
  // both sides of the change.
  Hold(*dark, logic::darkness_condition);
  const auto kind4 = FloorObject(kKind4, {2, 2});
  logic::order_list orders;
  logic::push_dead_to_hide_like_orders(orders, *first, 0, 0.5);
  const std::string f = std::to_string(first->id), d = std::to_string(dark->id), l = std::to_string(later->id);
  const std::string kind = std::to_string(kQuiet);
  const std::string dump = Orders(orders);
  // Compares only the part before the first show_dark order. The boss and the dark unit are each
  // addressed by their own id; the departure after them has 0 there and lists its own id together
  // with the dark unit's.
  EXPECT_EQ(dump.substr(0, dump.find("show_dark") == std::string::npos ? dump.size() : dump.find("show_dark")),
            "del_unit_actor_t 0 [] 0 1 0 " + std::to_string(kind4->id) + " 0\n" +
                "dead_to_hide_like_t " + f + " [] 0 1 1 " + f + " " + kind + " 1 0 0.5\n" +
                "dead_to_hide_like_t " + d + " [] 0 1 1 " + d + " " + kind + " 1 0 0.5\n" +
                "dead_to_hide_like_t 0 [" + l + "," + d + "] 0 1 2 " + l + " " + kind + " 1 0 0.5\n");
  // The condition is gone once its holder has left, although the unit object itself is still held
  // by this test.
  EXPECT_FALSE(dark->has_condition(logic::darkness_condition));
  EXPECT_EQ(system.units.count(first->id) + system.units.count(dark->id) + system.units.count(later->id), 0u);
  EXPECT_EQ(system.units.count(player->id), 1u) << "the party stays";
}

}  // namespace boss_fall_test
