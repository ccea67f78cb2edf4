// Whole battles on generated floors, headless: the player (scripted inputs: walk toward the
// nearest foe, attack it when beside it, a sweeping skill every third attack, a wait every sixth
// turn), a valet and four enemies play 30 turns. The player's action goes through the step or
// the resolver, then every computer-controlled unit in unit-map order through the NPC turn
// dispatch. Each turn's log lines and order dumps are compared with the reference text of the
// seed, and a second uninterrupted run from the same seed gives the same text byte for byte.
// These are logic-only replays: they are compared only with logic-only runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/movement/perform_step.h"
#include "battle/logic/npc/npc_dispatch.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/support/action_dump.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/hand_map.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/valet_unit.h"
#include "support/golden_text.h"
#include "tlib/sys/random.h"

namespace battle_replay_test {
namespace {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using Cell = tovrane::horizontal_t<int>;
using test_support::FldRecord;

constexpr std::int32_t kStrike = 0x13000070;  // a damage attack on the neighbour in the facing
constexpr std::int32_t kSweep = 0x13000071;   // a damage attack on the eight neighbours
constexpr std::int32_t kAhead = 0x22000011;
constexpr std::int32_t kAround = 0x22000012;
constexpr std::int32_t kGoblin = 47;  // an enemy of 3 HP
constexpr int kTurns = 30;

class BattleReplay : public effect_test::EffectTest, public testing::WithParamInterface<std::uint32_t> {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    saved_state_ = global_xorshift128();
    logic_test::SkillRow strike(kStrike, 2);
    strike.Set<std::int32_t>(12, kAhead).Set<std::uint8_t>(84, 0x20).Bit(85, 0);
    logic_test::SkillRow sweep(kSweep, 2);
    sweep.Set<std::int32_t>(12, kAround).Set<std::uint8_t>(84, 0x20).Bit(85, 0);
    WriteTable("btSkill", test_support::Fld1(88, {strike.Record(), sweep.Record()}));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    test_support::TaggedDocument ranges = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(ranges, kAhead).Facings(1, 0, {0, -1}, {1, -1}); }
    { range_test::RangeWriter(ranges, kAround).Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1}); }
    range_test::UseDocument(ranges);
    logic::set_step_hooks({.has_pending_action = {}, .note_unit_move = [](unit::unit_t& moved, logic::act_orders_t&,
                                                                          const std::shared_ptr<act::move_t>&) {
                             NoteMove(moved);
                           }});
  }
  void TearDown() override {
    logic::set_step_hooks({});
    logic::test::reset_range_table();
    global_xorshift128() = saved_state_;
    EffectTest::TearDown();
  }
  std::vector<FldRecord> ExtraMasters() const override { return {UnitRecord(kGoblin, 3.0f)}; }

  // The move bookkeeping of the phase driver: the unit acted, its trail, a valet's leader cell.
  static void NoteMove(unit::unit_t& moved) {
    logic::log_t& log = logic::get_unit_log(moved);
    log.acted = true;
    logic::remember_cell(log.trail, tovrane::stratum::grid_index({moved.area().left, moved.area().top}),
                         logic::trail_limit);
    if (auto* const valet = dynamic_cast<unit::valet_unit_t*>(&moved)) {
      if (const auto leader = valet->previous_unit(false, true)) {
        logic::get_ai(*valet).leader_cell = tovrane::stratum::grid_index({leader->area().left, leader->area().top});
      }
    }
  }

  void GiveSkills(unit::unit_t& of, std::int32_t id) {
    auto list = std::make_unique<unit::skill_slots_t>();
    tovrane::info::skill_entry_t& entry = entries_.emplace_back();
    entry.set_field<std::int32_t>(0, id);
    entry.set_field<float>(8, 100.0f);
    list->slots.push_back({&entry, 0, true});
    list->summary = 1;
    of.skills.list = std::move(list);
  }

  static void Place(unit::unit_t& who, Cell at) { who.has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1}; }
  static Cell At(const unit::unit_t& who) { return {who.area().left, who.area().top}; }
  static bool Alive(const unit::unit_t& who) { return who.hp_raw() >= 1.0; }

  // A free cell of the room, scanning from its far corner.
  Cell FreeCellOf(const tovrane::h_rect_t<int>& room) {
    for (int y = room.bottom - 1; y >= room.top; --y) {
      for (int x = room.right - 1; x >= room.left; --x) {
        bool taken = false;
        for (const auto& [id, other] : system.units) taken = taken || At(*other) == Cell{x, y};
        if (!taken) return {x, y};
      }
    }
    return {room.left, room.top};
  }

  // The nearest living enemy to the player, by Chebyshev distance, then by unit id.
  std::shared_ptr<unit::unit_t> NearestFoe() const {
    std::shared_ptr<unit::unit_t> best;
    std::int32_t best_distance = std::numeric_limits<std::int32_t>::max();
    for (const auto& foe : enemies_) {
      if (!Alive(*foe)) continue;
      const std::int32_t d = logic::cell_distance(At(*player), At(*foe));
      if (d < best_distance) {
        best_distance = d;
        best = foe;
      }
    }
    return best;
  }

  // The player's scripted input of the turn; answers its label.
  std::string PlayerTurn(int turn, logic::act_orders_t& orders) {
    const std::shared_ptr<unit::unit_t> foe = NearestFoe();
    if (foe && logic::cell_distance(At(*player), At(*foe)) == 1) {
      const Cell p = At(*player), f = At(*foe);
      player->dir = tovrane::stratum::direction_of(f.x - p.x, f.y - p.y);
      const bool sweep = ++attacks_ % 3 == 0;
      logic::action_context_t request(tovrane::info::skillinf_find(sweep ? kSweep : kStrike));
      logic::perform_player_action(orders.entries, *player, request);
      return std::string(sweep ? "sweep" : "strike") + " facing " + std::to_string(player->dir);
    }
    if (!foe || turn % 6 == 5) return "wait";
    const Cell p = At(*player), f = At(*foe);
    const std::int32_t toward = tovrane::stratum::direction_of(f.x - p.x, f.y - p.y);
    for (const std::int32_t turn_by : {0, 1, -1, 2, -2}) {
      const std::int32_t dir = tovrane::stratum::rotate_direction8(toward, turn_by);
      if (!logic::step_test(*player, dir, 0)) continue;
      logic::perform_step(orders, *player, 0, 0, dir, false);
      return "walk " + std::to_string(dir);
    }
    return "wait";
  }

  // One whole battle of the seed, printed turn by turn.
  std::string RunBattle(std::uint32_t seed) {
    global_xorshift128() = xorshift128_t{seed, 2, 3, 4};
    system.floor.floor.reset();
    const xorshift128_t floor_seed{seed, 2, 3, 4};
    if (!tovrane::stratum::make_rogue_generator(system.floor, &floor_seed, nullptr, nullptr, 0, 1, nullptr)) {
      return "no floor\n";
    }
    const tovrane::stratum::floor_t& floor = *system.floor.floor;
    std::ostringstream out;
    out << "seed " << seed << " rooms " << floor.roomCount << "\n";
    if (floor.roomCount < 2) return out.str() + "too few rooms\n";
    const tovrane::h_rect_t<int> first = floor.roomRects[0];
    Place(*player, {first.left, first.top});
    player->dir = 4;
    Place(*ally, {first.left, std::min(first.top + 1, first.bottom - 1)});
    GiveSkills(*ally, kStrike);
    enemies_.clear();
    for (int i = 0; i < 4; ++i) {
      const tovrane::h_rect_t<int> room = floor.roomRects[i % 2 == 0 ? 0 : 1 + (i / 2) % (floor.roomCount - 1)];
      auto enemy = Enter<unit::enemy_unit_t>(Record(i < 2 ? kGoblin : unit_test::kEnemy, 0x100, FreeCellOf(room)), 1);
      GiveSkills(*enemy, kStrike);
      enemies_.push_back(enemy);
    }
    for (const auto& [id, who] : system.units) NoteMove(*who);
    for (const auto& [id, who] : system.units) logic::get_unit_log(*who).acted = false;
    system.en = 1;

    for (int turn = 0; turn < kTurns; ++turn) {
      for (const auto& [id, who] : system.units) logic::get_unit_log(*who).reset_turn();
      logic::act_orders_t orders;
      out << "turn " << turn + 1 << ": " << PlayerTurn(turn, orders) << "\n";
      for (const auto& [id, who] : std::map(system.units)) {
        auto* const npc = dynamic_cast<unit::npc_unit_t*>(who.get());
        if (npc == nullptr || !Alive(*who)) continue;
        std::shared_ptr<act::action_t> made;
        const std::int32_t result = logic::run_npc_turn(orders, &made, *who, *player, {.phase_kind = 2});
        logic::ai_t& ai = logic::get_ai(*npc);
        if (result > 0) ai.turn_flags[0] = true;
        if (result < 0) ai.turn_flags[1] = ai.turn_flags[2] = true;
        out << "  unit " << id << " -> " << result << "\n";
      }
      Print(out, orders);
      ++system.en;
    }
    return out.str();
  }

  // A move order by its figure, cell and direction; every other order by the order dumpers.
  static std::string Dump(const act::order_t* order) {
    if (order == nullptr) return "null\n";
    if (const auto* move = dynamic_cast<const act::move_t*>(order)) {
      return "move_t " + std::to_string(static_cast<std::int64_t>(move->figure)) + " (" + std::to_string(move->target.x) +
             "," + std::to_string(move->target.y) + ") " + std::to_string(move->direction) + "\n";
    }
    return order_dump::dump_any_order(*order);
  }

  void Print(std::ostringstream& out, const logic::act_orders_t& orders) const {
    for (const auto& [id, who] : system.units) {
      out << "  " << id << " (" << At(*who).x << "," << At(*who).y << ") facing " << who->dir << " hp "
          << who->hp_now() << "\n";
    }
    for (const auto& order : orders.entries) {
      if (const auto* action = dynamic_cast<const act::action_t*>(order.get())) {
        for (const auto& suborder : action->suborders) {
          if (const auto* line = dynamic_cast<const act::show_log_t<0>*>(suborder.get())) {
            const tovrane::u8string_t text = tovrane::wstring_to_u8string(line->text);
            out << "  log: " << reinterpret_cast<const char*>(text.c_str()) << "\n";
          }
        }
      }
    }
    for (const auto& order : orders.entries) out << "  " << Dump(order.get());
  }

  xorshift128_t saved_state_{};
  test_support::GridGlobalsGuard grid_guard_;
  std::deque<tovrane::info::skill_entry_t> entries_;
  std::vector<std::shared_ptr<unit::unit_t>> enemies_;
  int attacks_ = 0;
};

std::string ReferenceOf(std::uint32_t seed) { return "battle/logic/battle_replay_seed" + std::to_string(seed) + ".txt"; }

TEST_P(BattleReplay, ThirtyTurnsMatchTheSeedsReference) {
  EXPECT_TRUE(test_support::MatchesGoldenText(RunBattle(GetParam()), ReferenceOf(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Seeds, BattleReplay, testing::Values(1u, 7u, 42u));

// The same seed again, in the same process after the other runs: the same text byte for byte.
class BattleReplayAgain : public BattleReplay {};
TEST_F(BattleReplayAgain, ASecondUninterruptedRunGivesTheSameText) {
  EXPECT_TRUE(test_support::MatchesGoldenText(RunBattle(1), ReferenceOf(1)));
}

}  // namespace
}  // namespace battle_replay_test
