#include "battle_replay/replay_battle.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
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
#include "tlib/sys/random.h"

namespace battle_replay {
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

}  // namespace

// The battle logic's fixture as a rig: the tables (units, skills, ranges), the party, the move
// bookkeeping of the phase driver installed as the step hook, and the engine's globals put back
// at the end.
struct rig_base_t : effect_test::EffectTest {
  rig_base_t() { SetUp(); }
  ~rig_base_t() override { TearDown(); }
  rig_base_t(const rig_base_t&) = delete;
  rig_base_t& operator=(const rig_base_t&) = delete;
  void TestBody() override {}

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

  // Every living computer-controlled unit in unit-map order through the NPC turn dispatch, with
  // the turn flags the phase sets from the result; `out` (may be null) gets each result. With
  // `enemies_only` the other computer-controlled units sit the phase out.
  void NpcPhase(logic::act_orders_t& orders, std::ostringstream* out, bool enemies_only = false) {
    for (const auto& [id, who] : std::map(system.units)) {
      auto* const npc = dynamic_cast<unit::npc_unit_t*>(who.get());
      if (npc == nullptr || !Alive(*who)) continue;
      if (enemies_only && dynamic_cast<unit::enemy_unit_t*>(npc) == nullptr) continue;
      std::shared_ptr<act::action_t> made;
      const std::int32_t result = logic::run_npc_turn(orders, &made, *who, *player, {.phase_kind = 2});
      logic::ai_t& ai = logic::get_ai(*npc);
      if (result > 0) ai.turn_flags[0] = true;
      if (result < 0) ai.turn_flags[1] = ai.turn_flags[2] = true;
      if (out != nullptr) *out << "  unit " << id << " -> " << result << "\n";
    }
  }

  xorshift128_t saved_state_{};
  test_support::GridGlobalsGuard grid_guard_;
  std::deque<tovrane::info::skill_entry_t> entries_;
};

namespace {

class replay_rig_t : public rig_base_t {
 public:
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

  std::string Attack(const unit::unit_t& foe, bool sweep, logic::act_orders_t& orders) {
    const Cell p = At(*player), f = At(foe);
    player->dir = tovrane::stratum::direction_of(f.x - p.x, f.y - p.y);
    logic::action_context_t request(tovrane::info::skillinf_find(sweep ? kSweep : kStrike));
    logic::perform_player_action(orders.entries, *player, request);
    return std::string(sweep ? "sweep" : "strike") + " facing " + std::to_string(player->dir);
  }

  std::string Walk(const unit::unit_t& foe, logic::act_orders_t& orders) {
    const Cell p = At(*player), f = At(foe);
    const std::int32_t toward = tovrane::stratum::direction_of(f.x - p.x, f.y - p.y);
    for (const std::int32_t turn_by : {0, 1, -1, 2, -2}) {
      const std::int32_t dir = tovrane::stratum::rotate_direction8(toward, turn_by);
      if (!logic::step_test(*player, dir, 0)) continue;
      logic::perform_step(orders, *player, 0, 0, dir, false);
      return "walk " + std::to_string(dir);
    }
    return "wait";
  }

  // The player's input of the turn; answers its label.
  std::string PlayerTurn(int turn, input_t input, logic::act_orders_t& orders) {
    const std::shared_ptr<unit::unit_t> foe = NearestFoe();
    const bool beside = foe && logic::cell_distance(At(*player), At(*foe)) == 1;
    switch (input) {
      case input_t::automatic:
        if (beside) return Attack(*foe, ++attacks_ % 3 == 0, orders);
        if (!foe || turn % 6 == 5) return "wait";
        return Walk(*foe, orders);
      case input_t::walk:
        return foe ? Walk(*foe, orders) : "wait";
      case input_t::attack:
        return beside ? Attack(*foe, false, orders) : "wait";
      case input_t::skill:
        if (foe && beside) return Attack(*foe, true, orders);
        {
          logic::action_context_t request(tovrane::info::skillinf_find(kSweep));
          logic::perform_player_action(orders.entries, *player, request);
        }
        return "sweep facing " + std::to_string(player->dir);
      case input_t::wait:
        break;
    }
    return "wait";
  }

  std::string RunBattle(const options_t& options) {
    const std::uint32_t seed = options.seed;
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

    for (int turn = 0; turn < options.turns; ++turn) {
      for (const auto& [id, who] : system.units) logic::get_unit_log(*who).reset_turn();
      logic::act_orders_t orders;
      const input_t input = static_cast<std::size_t>(turn) < options.inputs.size() ? options.inputs[turn]
                                                                                  : input_t::automatic;
      out << "turn " << turn + 1 << ": " << PlayerTurn(turn, input, orders) << "\n";
      NpcPhase(orders, &out);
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

  std::vector<std::shared_ptr<unit::unit_t>> enemies_;
  int attacks_ = 0;
};

}  // namespace

std::optional<input_t> input_named(const std::string& word) {
  static const std::pair<const char*, input_t> names[] = {{"auto", input_t::automatic},
                                                          {"walk", input_t::walk},
                                                          {"attack", input_t::attack},
                                                          {"skill", input_t::skill},
                                                          {"wait", input_t::wait}};
  for (const auto& [name, input] : names) {
    if (word == name) return input;
  }
  return std::nullopt;
}

std::vector<input_t> parse_inputs(const std::string& text, std::string& error) {
  std::vector<input_t> inputs;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::size_t begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos || line[begin] == '#') continue;
    const std::size_t end = line.find_last_not_of(" \t\r");
    const std::string word = line.substr(begin, end + 1 - begin);
    const std::optional<input_t> input = input_named(word);
    if (!input) {
      error = "line " + std::to_string(number) + ": unknown input \"" + word +
              "\" (auto, walk, attack, skill or wait)";
      return {};
    }
    inputs.push_back(*input);
  }
  return inputs;
}

std::string run_battle(const options_t& options) {
  replay_rig_t rig;
  return rig.RunBattle(options);
}

// The benchmark's floor: one room of 62 x 62 cells inside a wall, the player in the middle, the
// valet below it and the enemies round them.
struct enemy_phase_t::rig_t : rig_base_t {
  explicit rig_t(int count) {
    std::vector<std::string> rows(64, std::string(64, '#'));
    for (int y = 1; y < 63; ++y) rows[y].replace(1, 62, 62, '1');
    system.floor.floor.reset();
    tovrane::stratum::build_stratum(system.floor, nullptr, nullptr, test_support::HandMap(rows, {{}}));
    Place(*player, {32, 32});
    player->dir = 4;
    Place(*ally, {32, 33});
    // The enemies fill the rings round the player from the nearest, row by row.
    std::vector<Cell> cells;
    for (int ring = 1; static_cast<int>(cells.size()) < count && ring < 31; ++ring) {
      for (int y = 32 - ring; y <= 32 + ring; ++y) {
        for (int x = 32 - ring; x <= 32 + ring; ++x) {
          const bool on_ring = std::max(std::abs(x - 32), std::abs(y - 32)) == ring;
          if (on_ring && Cell{x, y} != At(*ally) && static_cast<int>(cells.size()) < count) cells.push_back({x, y});
        }
      }
    }
    for (const Cell& at : cells) {
      auto enemy = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, at), 1);
      GiveSkills(*enemy, kStrike);
      enemies.push_back({enemy, at});
    }
    for (const auto& [id, who] : system.units) NoteMove(*who);
    start_state = global_xorshift128();
    start_hp = player->hp_raw();
    start_ally_hp = ally->hp_raw();
    start_enemy_hp = enemies.empty() ? 0.0 : enemies.front().first->hp_raw();
    system.en = 1;
  }

  std::size_t Phase(bool waits) {
    global_xorshift128() = start_state;
    player->set_hp(start_hp, false);
    ally->set_hp(start_ally_hp, false);
    Place(*ally, {32, 33});
    for (const auto& [enemy, at] : enemies) {
      Place(*enemy, at);
      enemy->dir = 4;
      enemy->set_hp(start_enemy_hp, false);
    }
    for (const auto& [id, who] : system.units) logic::get_unit_log(*who).reset_turn();
    logic::act_orders_t orders;
    // With waits every enemy's skill list is empty for the phase: its action choice finds
    // nothing to use, and the rest of its turn (perception, chase, movement) runs as before.
    std::vector<std::unique_ptr<unit::skill_slots_t>> held;
    if (waits) {
      for (const auto& [enemy, at] : enemies) {
        held.push_back(std::move(enemy->skills.list));
        enemy->skills.list = std::make_unique<unit::skill_slots_t>();
      }
    }
    NpcPhase(orders, nullptr, true);
    for (std::size_t i = 0; i < held.size(); ++i) enemies[i].first->skills.list = std::move(held[i]);
    return orders.entries.size();
  }

  std::vector<std::pair<std::shared_ptr<unit::unit_t>, Cell>> enemies;
  xorshift128_t start_state{};
  double start_hp = 0.0;
  double start_ally_hp = 0.0;
  double start_enemy_hp = 0.0;
};

enemy_phase_t::enemy_phase_t(int enemies) : rig_(new rig_t(enemies)) {}
enemy_phase_t::~enemy_phase_t() { delete rig_; }
std::size_t enemy_phase_t::phase(bool waits) { return rig_->Phase(waits); }

}  // namespace battle_replay
