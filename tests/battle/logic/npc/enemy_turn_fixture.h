// Enemies on the movement floor with a probe attack (`logic_test::ProbeEffect`) the resolver
// carries out: seeded controllers, passives for fear, blindness and the reach skill, and a dump
// of the orders a turn step gives (move orders by unit, cell and direction; act orders and log
// lines by the shared dumpers) followed by the enemy's controller state.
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
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/effect_factory.h"
#include "battle/logic/movement/movement_fixture.h"
#include "battle/logic/npc/enemy_turn.h"
#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/support/action_dump.h"
#include "battle/logic/support/probe_effect.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"

namespace enemy_turn_test {

namespace logic = movement_test::logic;
namespace unit = movement_test::unit;
namespace act = movement_test::act;
using movement_test::Cell;
using test_support::FldRecord;

inline constexpr std::int32_t kAttack = 0x13000060;     // a foe attack on the eight neighbours
inline constexpr std::int32_t kBackStep = 0x100000A0;   // the back-step attack
inline constexpr std::int32_t kAdjacent = 0x22000010;   // the eight neighbours, facing-free
inline constexpr std::int32_t kBlindGrant = 0x24000700;   // passive 29: sightless
inline constexpr std::int32_t kFearGrant = 0x24000701;    // passive 52, first value 0: always afraid
inline constexpr std::int32_t kWaryGrant = 0x24000702;    // passive 52, first value 1: filtered

// Tests place units with Seeded and the base fixture's helpers, then call Run, which adds its
// orders to `list`; Dump and the two counters read `list` and the enemy's state afterwards.
// Nothing in this class empties `list` or zeroes `applied` between steps, so a test that takes
// several steps has to do so wherever its checks are per step.
class EnemyTurnTest : public movement_test::MovementTest {
 protected:
  // The base set-up runs first, so the rows written here come after its own work. Each WriteTable
  // is followed by a reset of the matching master table, so rows loaded before the write do not
  // stay in use.
  void SetUp() override {
    MovementTest::SetUp();
    using movement_test::kBackGrant;
    using movement_test::kReachGrant;
    using movement_test::kReachSkill;
    using movement_test::kSideGrant;
    // Passive takes the grant's id, the passive's number and its first value; Set(32, ...) then
    // puts a float into the 48-byte row.
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kSideGrant, 157, 0).Set(32, 0.75f), Passive(kBackGrant, 158, movement_test::kMarked).Set(32, 0.9999f),
        Passive(kReachGrant, 94, kReachSkill), Passive(kBlindGrant, 29, 0), Passive(kFearGrant, 52, 0),
        Passive(kWaryGrant, 52, 1)}));
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    std::vector<FldRecord> conditions;
    // kMarked has no passive row: it is listed because the passive of kBackGrant names it as its
    // first value. The condition rows set nothing but the id.
    const std::initializer_list<std::int32_t> grants = {kSideGrant,  kBackGrant, movement_test::kMarked, kReachGrant,
                                                        kBlindGrant, kFearGrant, kWaryGrant};
    for (const std::int32_t id : grants) {
      conditions.push_back(FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    // Offset 12 of a skill row holds a range id, which must be one of the two defined further
    // down.
    std::vector<FldRecord> skills = {FldRecord(88).Set(0, kReachSkill).Set(12, 0x22000001).Set<std::uint8_t>(84, 0x20)};
    for (const std::int32_t id : {kAttack, kBackStep}) {
      logic_test::SkillRow row(id, 2);
      row.Set<std::int32_t>(12, kAdjacent).Set<std::int32_t>(16, 0).Set<std::uint8_t>(84, 0x20);
      skills.push_back(row.Record());
    }
    WriteTable("btSkill", test_support::Fld1(88, skills));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    // The numbers of the first shape pair up as offsets from -1 -1 to 1 1 with 0 0 left out, so
    // the user's own cell is not covered.
    test_support::TaggedDocument ranges = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(ranges, kAdjacent).Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1}); }
    { range_test::RangeWriter(ranges, 0x22000001).Facings(1, 0x200, {0, -1}, {1, -1}); }
    range_test::UseDocument(ranges);
    // The probe counts its hits in `applied`, a member of this fixture, so the maker must not stay
    // installed once the fixture is gone.
    logic::test::extra_effect_maker() = logic_test::ProbeMaker({kAttack, kBackStep}, applied, on_apply);
    system.order_sequence = 1;
  }
  void TearDown() override {
    // Cleared before the base tears down, so no later test gets a maker tied to this one's
    // counter.
    logic::test::extra_effect_maker() = nullptr;
    MovementTest::TearDown();
  }

  // An enemy with its four generators seeded from `seed`, facing `facing`.
  std::shared_ptr<unit::enemy_unit_t> Seeded(Cell at, std::uint64_t seed, std::int32_t facing = 4,
                                             std::uint32_t type = 0x100) {
    auto enemy = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, type, at), 1);
    enemy->dir = facing;
    logic::ai_t& ai = logic::get_ai(*enemy);
    // The seed is spread by the multiplier and the index sets the generators apart: seed 1 gives
    // 0x9E3779B97F4A7C16 for the first and one more for each next. Seed 0 would give 1, 2, 3 and
    // so on, not zero. From seed 2 the product wraps, which is well defined for unsigned values.
    for (std::size_t i = 0; i < ai.randoms.size(); ++i) ai.randoms[i].set_state(seed * 0x9E3779B97F4A7C15ull + i + 1);
    return enemy;
  }
  // The unit's usable skills, each at rate 100.
  void GiveSkills(unit::unit_t& of, const std::vector<std::int32_t>& ids) {
    auto list = std::make_unique<unit::skill_slots_t>();
    for (const std::int32_t id : ids) {
      // The slots keep pointers to these entries. Growing a deque at its end leaves references to
      // its elements valid, which a vector would not promise.
      tovrane::info::skill_entry_t& entry = entries.emplace_back();
      entry.set_field<std::int32_t>(0, id);
      entry.set_field<float>(8, 100.0f);
      list->slots.push_back({&entry, 0, true});
    }
    list->summary = 3;
    // This replaces the unit's whole list, so a second call for the same unit does not add to the
    // first.
    of.skills.list = std::move(list);
  }
  // The defaults describe a free step in phase 2: the enemy may both act and move, in move mode 0.
  std::int32_t Run(unit::enemy_unit_t& enemy, unit::unit_t* player, std::int32_t phase = 2, bool may_act = true,
                   bool may_move = true, std::int32_t move_mode = 0) {
    return logic::run_enemy_turn(list, &made, enemy, move_mode, player, phase, may_act, may_move);
  }
  // The orders of the step, then the result and the enemy's controller state.
  std::string Dump(const unit::enemy_unit_t& enemy, std::int32_t result) const {
    // Pairs the orders now in `list` with the enemy's state as it is now, so it has to be called
    // after Run and before the list is cleared or another step is taken.
    std::string out;
    for (const auto& order : list) {
      // A null entry gives a null cast and also fails the test below, so it leaves no line in the
      // dump.
      if (const auto* move = dynamic_cast<const act::move_t*>(order.get())) {
        out += "move " + std::to_string(static_cast<std::int64_t>(move->figure)) + " " + std::to_string(move->target.x) +
               " " + std::to_string(move->target.y) + " " + std::to_string(move->direction) + "\n";
      } else if (order) {
        out += order_dump::dump_any_order(*order);
      }
    }
    // get_ai takes a non-const unit; the cast is there for that alone, as the state is just read
    // here.
    const logic::ai_t& ai = logic::get_ai(const_cast<unit::enemy_unit_t&>(enemy));
    out += "result " + std::to_string(result) + "\ncell " + std::to_string(enemy.area().left) + " " +
           std::to_string(enemy.area().top) + " facing " + std::to_string(enemy.dir) + "\npatience " +
           std::to_string(ai.patience) + " sweep " + std::to_string(ai.sweep_sign) + " goal " +
           std::to_string(ai.goal_cell) + " steps " + std::to_string(ai.step_count) + " wait " +
           std::to_string(ai.wait_count) + "\nmemory_b " + std::to_string(ai.memory_b.cell) + " " +
           std::to_string(ai.memory_b.facing) + " " + std::to_string(ai.memory_b.turn) + "\n";
    return out;
  }
  std::size_t MoveCount() const {
    std::size_t count = 0;
    // A null order casts to null and counts as 0.
    for (const auto& order : list) count += dynamic_cast<const act::move_t*>(order.get()) != nullptr ? 1 : 0;
    return count;
  }
  std::size_t ActionCount() const {
    std::size_t count = 0;
    for (const auto& order : list) count += dynamic_cast<const act::action_t*>(order.get()) != nullptr ? 1 : 0;
    return count;
  }

  // Holds the entries the skill slots point to, so they live as long as the fixture. Calls to
  // GiveSkills for several units share it.
  std::deque<tovrane::info::skill_entry_t> entries;
  int applied = 0;
  std::function<void()> on_apply;
  logic::order_list list;
  // Passed by address to each step and kept from one step to the next.
  std::shared_ptr<act::action_t> made;
};

}  // namespace enemy_turn_test
