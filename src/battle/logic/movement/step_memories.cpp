/*
 * Decides whether a unit gets its back step or side step and beside which unit. `prepare` has to
 * build the data first, since `try_step` does nothing without it. `try_step` then runs at most
 * once per turn value: it checks the conditions, draws the chance and looks for a fitting unit,
 * the target before the party. The choice waits in the memory until `take_choice` collects it or
 * `release` lets it lapse. The generators are kept per key for the whole process until they are
 * reset.
 */
#include "battle/logic/movement/step_memories.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle::logic {

namespace {

// A record kind whose units never count for the back step's scan.
constexpr std::int32_t scan_exempt_record = 0x22000001;

bool is_back_step(const bs_step_t& memory) { return dynamic_cast<const back_step_t*>(&memory) != nullptr; }

std::map<std::pair<std::int32_t, std::int32_t>, Xorshift::xorshift_t<64>>& step_generators() {
  static std::map<std::pair<std::int32_t, std::int32_t>, Xorshift::xorshift_t<64>> generators;
  return generators;
}

std::int32_t room_of(const unit::unit_t& unit) {
  if (unit.system == nullptr) return -1;
  const h_rect_t<int> area = unit.area();
  return stratum::room_index_of_cell(unit.system->floor, stratum::grid_index({area.left, area.top}));
}

// The first unit of the unit map that could stand beside the stepper for the player's side is
// next to it: then no back step at all.
bool party_side_beside(unit::unit_t& unit) {
  for (const auto& [id, other] : unit.system->units) {
    // Health below 1 counts as down, so a unit left with 0.4 is passed over.
    if (other == nullptr || party_byte(*other) == 0 || !(other->hp_now() >= 1.0)) continue;
    if (is_hidden_for_meddling(*other)) continue;
    if (other->info != nullptr && other->info->id() == scan_exempt_record) continue;
    return is_adjacent_rect(unit.area(), other->area());
  }
  return false;
}

// 1 accepts the candidate, -1 rejects only this one, and 0 ends the whole choice. Needs a back
// step's data.
std::int32_t evaluate_back_step(back_step_t::data_t& data, unit::unit_t& unit, const unit::unit_t& candidate) {
  if (!is_adjacent_rect(unit.area(), candidate.area())) return -1;
  // `can_try` sets the flag, so the scan runs once per try, at the first adjacent candidate; later
  // candidates skip it.
  if (data.scan_pending) {
    data.scan_pending = false;
    if (unit.system != nullptr && party_side_beside(unit)) return 0;
  }
  for (const std::int32_t condition : data.blocking_conditions) {
    if (candidate.has_condition(condition)) return -1;
  }
  const std::int32_t d = direction_away(unit.area(), candidate.area());
  if (d == -1 || unit.system == nullptr) return -1;
  const stratum::grid_offset o = stratum::dir_offset(d);
  const std::int32_t master = unit.info != nullptr ? unit.info->id() : 0;
  // The whole rectangle, moved one cell away from the candidate, must be placeable. A unit without
  // a record is tested with id 0.
  return placeable_for_record(*unit.system, master, unit.size, unit.area().left + o.dx, unit.area().top + o.dy) ? 1
                                                                                                             : -1;
}

// The player, then the valets in chain order.
std::vector<std::shared_ptr<unit::unit_t>> party_chain(system_t& battle) {
  std::vector<std::shared_ptr<unit::unit_t>> chain;
  if (std::shared_ptr<unit::unit_t> player = battle.player()) chain.push_back(std::move(player));
  battle.for_each_ally([&chain](const std::shared_ptr<unit::unit_t>& ally) { chain.push_back(ally); });
  return chain;
}

}  // namespace

std::unique_ptr<bs_step_t::data_t> make_data(const bs_step_t& memory, unit::unit_t& unit) {
  std::unique_ptr<bs_step_t::data_t> data;
  std::vector<std::int32_t> blocking;
  if (is_back_step(memory)) {
    data = std::make_unique<back_step_t::data_t>();
  } else {
    data = std::make_unique<side_step_t::data_t>();
  }
  for (const auto& [record, count] : unit.collect_passives(memory.passive)) {
    // Several passives do not add up: rates of 0.2 and 0.35 give 0.35.
    data->chance = std::max(data->chance, static_cast<double>(record->rate(0)));
    if (record->param(0) != 0) blocking.push_back(record->param(0));
  }
  if (auto* back = dynamic_cast<back_step_t::data_t*>(data.get())) {
    std::ranges::sort(blocking);
    // `unique` removes only neighbouring duplicates, hence the sort before it. The side step's
    // data takes no conditions, so there the list is dropped.
    blocking.erase(std::unique(blocking.begin(), blocking.end()), blocking.end());
    back->blocking_conditions = std::move(blocking);
  }
  return data;
}

void prepare(bs_step_t& memory, unit::unit_t& unit) {
  // Cleared even when the unit lacks the passive; data made earlier then stays as it was.
  memory.needs_prepare = false;
  if (unit.has_passive(memory.passive)) memory.data = make_data(memory, unit);
}

void release(bs_step_t& memory) {
  if (!memory.data) return;
  // A fresh choice survives one release: the first call only disarms it, the second drops it.
  if (memory.data->armed) {
    memory.data->armed = false;
  } else {
    memory.data->choice.reset();
  }
}

std::shared_ptr<unit::unit_t> take_choice(bs_step_t& memory) {
  if (!memory.data) return nullptr;
  // The memory does not own the chosen unit, so the result is null when that unit is gone by now.
  // Either way the choice can be taken only once.
  std::shared_ptr<unit::unit_t> chosen = memory.data->choice.lock();
  memory.data->armed = false;
  memory.data->choice.reset();
  return chosen;
}

std::int32_t direction_away(const h_rect_t<int>& unit_rect, const h_rect_t<int>& other_rect) {
  const stratum::grid_fpoint a = stratum::grid_rect_center(unit_rect);
  const stratum::grid_fpoint b = stratum::grid_rect_center(other_rect);
  const std::int32_t toward = stratum::direction8_from_vector(b.x - a.x, b.y - a.y);
  // Half a turn is four of the eight directions: toward 6 gives 10 % 8 = 2. Without a direction
  // between the centres the result stays -1.
  return toward == -1 ? -1 : (toward + 4) % 8;
}

bool can_try(const bs_step_t& memory, unit::unit_t& unit, const unit::unit_t& target) {
  if (auto* back = dynamic_cast<back_step_t::data_t*>(memory.data.get())) {
    // Set before the conditions are read, so each try begins with a new scan of the party's side.
    back->scan_pending = true;
    return !unit.has_condition(back_step_blocker_a) && !unit.has_condition(back_step_blocker_b);
  }
  const std::int32_t room = room_of(unit);
  // A side step needs both units in the same room; two units in passages both have -1 and are
  // refused.
  return room != -1 && room == room_of(target);
}

std::int32_t evaluate(const bs_step_t& memory, unit::unit_t& unit, const unit::unit_t& candidate) {
  if (auto* back = dynamic_cast<back_step_t::data_t*>(memory.data.get())) return evaluate_back_step(*back, unit, candidate);
  return is_adjacent_rect(unit.area(), candidate.area()) ? 1 : -1;
}

std::shared_ptr<unit::unit_t> choose_step_unit(const bs_step_t& memory, unit::unit_t& unit,
                                               const std::shared_ptr<unit::unit_t>& target) {
  // The target is dereferenced untested, so it must not be null. Its health is not checked either,
  // unlike that of the party members below.
  const std::int32_t first = evaluate(memory, unit, *target);
  if (first == 0) return nullptr;
  if (first == 1) return target;
  if (unit.system == nullptr) return nullptr;
  // The walk is in chain order, so the first fitting member is the nearest the head.
  for (const std::shared_ptr<unit::unit_t>& member : party_chain(*unit.system)) {
    if (member == nullptr || !(member->hp_now() >= 1.0)) continue;
    const std::int32_t r = evaluate(memory, unit, *member);
    if (r == 0) return nullptr;
    if (r == 1) return member;
  }
  return nullptr;
}

void try_step(bs_step_t& memory, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& target) {
  bs_step_t::data_t* const data = memory.data.get();
  if (data == nullptr || target == nullptr || unit.system == nullptr) return;
  const std::int32_t turn = unit.system->en;
  if (data->turn == turn) return;
  // Stored before the checks, so a refused or failed try also uses up the turn.
  data->turn = turn;
  data->armed = false;
  data->choice.reset();
  if (!can_try(memory, unit, *target)) return;
  Xorshift::xorshift_t<64>& generator = step_generator(memory.key);
  const Xorshift::xorshift_t<64> before = generator;
  // A failed chance leaves the generator advanced; only a won draw that finds no unit is taken
  // back below.
  if (!Xorshift::xorshift_chance(generator, data->chance)) return;
  if (const std::shared_ptr<unit::unit_t> chosen = choose_step_unit(memory, unit, target)) {
    data->choice = chosen;
    data->armed = true;
  } else {
    // Puts the draw back, so a try without a fitting unit leaves the later random sequence
    // unchanged.
    generator = before;
  }
}

// The state is built on first use from four stored words and the key, so later changes to those
// words do not reach an existing generator. Map entries stay in place when others are added, so
// the returned reference holds until the reset.
Xorshift::xorshift_t<64>& step_generator(const std::int32_t key) {
  auto& generators = step_generators();
  const std::pair<std::int32_t, std::int32_t> slot{-1, key};
  if (const auto found = generators.find(slot); found != generators.end()) return found->second;
  const auto word = [](const std::uint32_t n) { return static_cast<std::uint32_t>(data::get_signed(n)); };
  const std::uint32_t k = static_cast<std::uint32_t>(key);
  const std::uint32_t low = ~word(11) ^ word(9) ^ k;
  const std::uint32_t high = ~word(10) ^ word(8) ^ k;
  const std::uint64_t state = (std::uint64_t{high} << 32) | low;
  // A xorshift generator never leaves state 0, so the default state replaces it.
  const Xorshift::xorshift_t<64> made(state != 0 ? state : Xorshift::xorshift_t<64>::default_state);
  return generators.emplace(slot, made).first->second;
}

void reset_step_generators() { step_generators().clear(); }

}  // namespace tovrane::battle::logic
