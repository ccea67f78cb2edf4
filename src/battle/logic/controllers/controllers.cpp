// The controllers' lifecycle: construction for a unit, the per-turn reset, the accessors that
// make a controller on first use, and the routines over a controller's histories and picks.
#include "battle/logic/controllers/controllers.h"

#include <algorithm>

#include "battle/stratum/floor.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_cast.h"
#include "data/info/unit_records.h"
#include "data/state/tables/global_object.h"

namespace tovrane::battle::logic {
namespace {

// This mask is tested in the ai_t constructor, where it decides whether the two tracking marks are
// taken at all.
constexpr std::uint32_t valet_party_bit = 0x02;  // bit 1 of the unit's `party` byte
constexpr std::int32_t listed_unit_passive = 84;

// The turn-tracking counter as a unit notes it: one less, wrapping like the counter itself.
std::int32_t tracking_mark_of(std::int32_t counter) {
  // The subtraction is done unsigned because signed overflow would be undefined: a counter of 0
  // gives -1, and the lowest int32 value wraps to the highest.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) - 1u);
}

// The unit table's records whose ids lie in [low, high].
std::span<const info::unitinf_t> listed_unit_records(std::int32_t low, std::int32_t high) {
  // Both searches are binary, so the table must be sorted by ascending id. With ids 5, 7 and 9,
  // the bounds 6 and 9 give the span 7, 9. Bounds in reverse order give an empty span. The span
  // points into the table and copies no record.
  auto& table = master_table<info::unitinf_t>();
  const info::unitinf_t* const first = table.begin();
  const info::unitinf_t* const last = table.end();
  const auto by_id = [](const info::unitinf_t& record, std::int32_t id) { return record.id() < id; };
  const info::unitinf_t* const from = std::lower_bound(first, last, low, by_id);
  const info::unitinf_t* to = from;
  if (low <= high) {
    to = std::upper_bound(from, last, high, [](std::int32_t id, const info::unitinf_t& record) { return id < record.id(); });
  }
  return {from, static_cast<std::size_t>(to - from)};
}

}  // namespace

log_t::~log_t() = default;
void log_t::reset_turn() { acted = false; }

ai_t::ai_t(const unit::unit_t& unit) {
  restoring = true;
  // Every generator starts as a copy of the unit's seeds, and the loop then moves generator i on
  // by i steps, so no two start at the same point of the sequence. The unit's own generator does
  // not advance.
  randoms.fill(unit.seeds);
  for (std::size_t i = 1; i < randoms.size(); ++i) randoms[i].discard(i);
  if ((unit.type & valet_party_bit) != 0) {
    const data::global_object_t& tracking = data::global_object();
    tracking_mark_a = tracking_mark_of(tracking.step_count);
    tracking_mark_b = tracking_mark_of(tracking.step_count_b);
  }
  restoring = false;
}

ai_t::~ai_t() = default;

void ai_t::reset_turn() {
  log_t::reset_turn();
  turn_flags.fill(false);
  seizing = false;
}

ai_t& get_ai(unit::npc_unit_t& unit) {
  // The constructor copies the unit's seeds as they stand at this first call, so making the
  // controller earlier or later can change what its generators yield.
  if (!unit.ai) unit.ai = std::make_shared<ai_t>(unit);
  return *unit.ai;
}

pc_t& get_pc(unit::player_unit_t& unit) {
  if (!unit.pc) unit.pc = std::make_shared<pc_t>();
  return *unit.pc;
}

// Both typed branches create the controller through its accessor before the pointer is copied, so
// the result is never null. The unit keeps its own reference, which is why get_unit_log may return
// a reference through the temporary pointer.
std::shared_ptr<log_t> shared_unit_log(unit::unit_t& unit) {
  if (auto* const npc = unit::unit_cast<unit::npc_unit_t>(unit)) {
    get_ai(*npc);
    return unit.ai;
  }
  if (auto* const player = unit::unit_cast<unit::player_unit_t>(unit)) {
    get_pc(*player);
    return unit.pc;
  }
  if (!unit.log) unit.log = std::make_shared<log_t>();
  return unit.log;
}

Xorshift::xorshift_t<64>& action_random_of(unit::unit_t& unit) {
  log_t& log = get_unit_log(unit);
  if (!log.action_random) {
    log.action_random = std::make_shared<Xorshift::xorshift_t<64>>(unit.seeds);
    // The controller's numbered generators start at offsets from 0 upward, the last of the four at
    // 3, so four steps start this one just past them.
    log.action_random->discard(4);
  }
  return *log.action_random;
}

void remember_cell(std::deque<std::int32_t>& history, std::int32_t cell, std::size_t limit) {
  if (history.empty()) {
    history.push_front(cell);
    return;
  }
  // From here on the history is not empty and the cell is neither -1 nor the front one. Erasing an
  // older occurrence before the push keeps the cells distinct: with a limit of 3, the history 5,
  // 3, 9 becomes 3, 5, 9 for cell 3 and 7, 5, 3 for cell 7.
  if (history.front() == cell || cell == -1) return;
  if (history.front() == -1) history.pop_front();
  std::erase(history, cell);
  history.push_front(cell);
  if (history.size() > limit) history.resize(limit);
}

chosen_unit_t pick_listed_unit(unit::unit_t& unit) {
  chosen_unit_t chosen{unit.seeds, 0};
  // The ranges first, then the pick by position: no list of every listed id is built.
  std::vector<std::span<const info::unitinf_t>> ranges;
  std::uint64_t count = 0;
  unit.test_passives(listed_unit_passive, [&](const info::passiveinf_t& record) {
    ranges.push_back(listed_unit_records(record.id_pattern(0), record.id_pattern(1)));
    // Ranges that overlap count their shared ids once per range, so such an id is more likely to
    // be drawn.
    count += ranges.back().size();
    return false;
  });
  // Leaving here also keeps the modulo below from dividing by zero.
  if (count == 0) return chosen;
  std::uint64_t pick = chosen.random.next() % count;
  for (const std::span<const info::unitinf_t>& range : ranges) {
    // The pick is an index into the ranges laid end to end. With sizes 3 and 2 and a pick of 4,
    // the first range is skipped, 1 remains, and the second record of the second range is taken.
    if (pick < range.size()) {
      chosen.unit_id = range[pick].id();
      break;
    }
    pick -= range.size();
  }
  return chosen;
}

void mark_player_moved(system_t& system) {
  for (const auto& [id, held] : system.units) {
    if (auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(held.get())) get_ai(*enemy).player_moved = true;
  }
}

void reseed_controller(unit::npc_unit_t& unit) {
  ai_t& ai = get_ai(unit);
  // Each generator takes its own count, in array order, so reordering these calls would hand the
  // counts to different generators.
  for (Xorshift::xorshift_t<64>& generator : ai.randoms) generator.discard(unit::next_reseed_steps());
  if (ai.extra_random) ai.extra_random->discard(unit::next_reseed_steps());
}

std::span<const std::vector<stratum::grid_no>> room_exit_table(const stratum::floor_holder_t& holder) {
  if (!holder.floor) return {};
  const std::vector<std::vector<stratum::grid_no>>& exits = holder.floor->exitCells;
  const auto rooms = static_cast<std::size_t>(std::max(holder.floor->roomCount, 0));
  // The smaller of the two sizes keeps the span inside the table, and a negative room count
  // becomes 0. The span refers to the floor's own lists, so it must not outlive them.
  return {exits.data(), std::min(rooms, exits.size())};
}

}  // namespace tovrane::battle::logic
