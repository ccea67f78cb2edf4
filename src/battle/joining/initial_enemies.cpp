// The floor's starting enemies and the enemies that join during the battle: the race drawn from
// the floor's race distributer, a free cell from a candidate list shared by a call, the mutant
// rules, the held start of a guard and the living-enemy limit of a spawned batch.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "battle/act/batch.h"
#include "battle/joining/initial_placement.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/report/status_compare.h"
#include "battle/logic/report/status_reports.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit.h"
#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t count_from_floor = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t summon_floor_level = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t all_mutant_entry = 86;    // the chance that kind 2 makes every enemy a mutant
constexpr std::int32_t spawn_population_entry = 95;    // living enemies per room a spawn allows
constexpr std::int32_t held_start_condition = 0x24000019;
constexpr std::int32_t hold_passive_kind = 84;   // its value: the chance of a held start
constexpr std::int32_t held_duration = 0x7fffffff;
constexpr std::int32_t every_mutant = 0x7fffffff;
constexpr std::int32_t initial_search_mode = 4;
constexpr std::int32_t initial_distance = 6;     // from the player, for the call's candidates
constexpr std::int32_t kind2_distance_far = 3;   // kind 2 while signed variable 22 is set
constexpr std::uint32_t enemy_flags_ordinary = 0x100u, enemy_flags_boss = 0x200u, enemy_flags_special = 0x400u,
                        enemy_flags_mutant = 0x800u;

// The call's state that the spawns and the mutant rule share.
struct initial_call_t {
  std::int32_t count = 0;
  std::int32_t bonus = 0;        // enemies still to be made mutants at once
  bool reservation = false;      // the reserved mutant roll may still be taken
  std::optional<std::vector<std::int32_t>> candidates;
};

// Preloads the presentation of every race the distributer may draw, once after a floor load.
system_t::race_distributer_t& ready_distributer(system_t& system) {
  system_t::race_distributer_t& races = system.make_race_distributer();
  if (system.distributer_pending) {
    system.distributer_pending = false;
    std::vector<std::int32_t> ids;
    for (const auto& entry : races.entries) {
      if (entry.weight > 0.0) ids.push_back(static_cast<std::int32_t>(entry.value));
    }
    if (system.interface && system.interface->impl) system.interface->impl->presentation_preload_list(ids);
  }
  return races;
}

// Whether a draw of the distributer can give a race at all.
bool has_drawable_race(const system_t::race_distributer_t& races) {
  return std::any_of(races.entries.begin(), races.entries.end(), [](const auto& entry) { return entry.weight > 0.0; });
}

// Removes the last occurrence of the cell.
void drop_last_cell(std::vector<std::int32_t>& cells, const std::int32_t cell) {
  const auto at = std::find(cells.rbegin(), cells.rend(), cell);
  if (at != cells.rend()) cells.erase(std::next(at).base());
}

struct spawn_setup_t {
  const info::unitinf_t* record = nullptr;
  horizontal_t<int> position{cell_choice_t::unset_coordinate, cell_choice_t::unset_coordinate};
  std::int32_t search_mode = initial_search_mode;
  std::optional<std::vector<std::int32_t>>* candidates = nullptr;
  free_cell_request_t first_list;
  double room_balance_chance = 0.0;
  bool no_actor = false;
  std::function<bool(const info::unitinf_t&)> mutant;
  bool* no_free_cell = nullptr;  // set when no cell could be picked for the unit
};

// Where the unit stands and how it faces; the list its cell is to leave (null: none).
struct spawn_cell_t {
  cell_choice_t choice;
  std::vector<std::int32_t>* list = nullptr;
  bool found = false;
};

system_t::joined_t spawn_one(system_t& system, const spawn_setup_t& setup) {
  const bool at_position = setup.position.x != cell_choice_t::unset_coordinate &&
                           setup.position.y != cell_choice_t::unset_coordinate;
  cell_choice_t choice;
  choice.direction = 4;
  std::vector<std::int32_t> fallback;
  std::vector<std::int32_t>* list = nullptr;
  bool placed = false;
  if (at_position) {
    // The record's kind is the placement mode, so the unit never lands on another; the search
    // mode is the spiral's start direction.
    logic::placement_query_t query;
    query.mode = setup.record->type();
    query.size = setup.record->field<std::int32_t>(16);
    query.master_id = setup.record->id();
    query.battle = &system;
    const logic::found_cell_t found =
        logic::find_free_cell(setup.position, setup.search_mode, query, 0, setup.position);
    if (found.found) {
      choice.x = found.x;
      choice.y = found.y;
      choice.direction = stratum::direction_of(setup.position.x - found.x, setup.position.y - found.y);
      placed = true;
    } else {
      fallback = system.collect_free_cells({});
      list = &fallback;
    }
  } else {
    if (!*setup.candidates) *setup.candidates = system.collect_free_cells(setup.first_list);
    list = &**setup.candidates;
  }
  if (!placed && !system.pick_cell(*setup.record, choice, *list, setup.room_balance_chance)) {
    if (setup.no_free_cell != nullptr) *setup.no_free_cell = true;
    return {};
  }
  system_t::summon_request_t request;
  request.record = setup.record;
  request.position = {choice.x, choice.y};
  request.direction = choice.direction;
  request.level_mode = 1;
  request.level = summon_floor_level;
  request.mutant = setup.mutant(*setup.record);
  request.no_actor = setup.no_actor;
  system_t::joined_t joined = system.add_summoned_unit(request);
  const stratum::floor_t* floor = system.floor.floor.get();
  if (joined.object && list != nullptr && floor != nullptr) drop_last_cell(*list, choice.y * floor->tipW + choice.x);
  return joined;
}

// The mutant rule of the call: the bonus first, then the reserved roll on a defeated kind.
bool initial_mutant_rule(system_t& system, initial_call_t& call, const info::unitinf_t& record) {
  if (call.bonus > 0) {
    --call.bonus;
    return true;
  }
  if (!call.reservation) return false;
  const data::int_set& defeated = data::lazy_access(data::game_tables().defeated_kinds);
  if (!defeated.contains(record.id())) return false;
  call.reservation = false;
  data::floor_state_holder& state = data::battle_state();
  const double p = joining::mutant_chance(system.floor_mode.level, data::floor_state(state).mutant_count);
  if (!Xorshift::xorshift32_chance(data::floor_chance_generator(state), p)) return false;
  if (info::captureinf_find(record.id()) == nullptr) return false;
  ++call.count;
  ++data::floor_state_for_change(state).mutant_count;
  return true;
}

// The largest value among the unit's passives of `kind`; none without one.
std::optional<double> largest_passive_value(unit::unit_t& unit, const std::int32_t kind) {
  std::optional<double> largest;
  for (const auto& [record, count] : unit.collect_passives(kind)) {
    if (record == nullptr || count == 0) continue;
    const double value = record->rate(0);
    if (!largest || value > *largest) largest = value;
  }
  return largest;
}

// The held start's presentation after the actor command: the change report played when the chain
// reaches it, the figure refreshed from the record's model with the appearance factors, then the
// footer.
void present_held_start(system_t& system, unit::unit_t& unit, const system_t::node_ptr& chain,
                        logic::status_order_list reports) {
  if (!system.interface || !chain) return;
  Interface::interface_t& facade = *system.interface;
  const auto figure = static_cast<gameid::UNIT_ID>(unit.id);
  system_t::node_ptr tail = chain;
  if (!reports.empty()) {
    tail = tail->push(Interface::make_call_callback(*facade.impl, [&system, reports = std::move(reports)] {
      if (system.interface) act::play_orders(*system.interface, reports);
    }));
  }
  const logic::status_figure_t look = logic::status_figure_of(unit, false, false);
  tail = tail->push(Interface::make_modify_actor_callback(*facade.impl, figure, look.shape, look.size_factor,
                                                          look.veil_factor, 0, 0));
  tail->push(facade.footer(figure, unit.name()));
}

// A guard that may start the floor held: the largest kind-84 value is its chance.
void roll_held_start(system_t& system, unit::unit_t& unit, const system_t::joined_t& joined) {
  if ((unit.type & (enemy_flags_boss | enemy_flags_special | enemy_flags_mutant)) != 0 || !joined.chain) return;
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (npc == nullptr || !unit.has_passive(hold_passive_kind)) return;
  const info::conditioninf_t* condition = info::conditioninf_find(held_start_condition);
  if (condition == nullptr) return;
  const std::optional<double> chance = largest_passive_value(unit, hold_passive_kind);
  if (!chance || !Xorshift::xorshift_chance(logic::get_ai(*npc).randoms[0], *chance)) return;
  const logic::condition_ids before = logic::held_condition_ids(unit);
  unit.add_condition(*condition, held_duration);
  logic::status_order_list reports;
  logic::report_unit_change(reports, unit, before, logic::held_condition_ids(unit), {}, nullptr, 0, 0);
  present_held_start(system, unit, joined.chain, std::move(reports));
}

}  // namespace

namespace joining {

std::int32_t floor_room_count(const system_t& system) {
  const stratum::floor_t* floor = system.floor.floor.get();
  return floor != nullptr ? floor->roomCount : 0;
}

std::int32_t draw_place_count(const info::place_count_t pair, Xorshift::xorshift_t<64>& generator) {
  if (pair.minimum >= pair.maximum) return pair.minimum;
  return Xorshift::xorshift_random_range({pair.minimum, pair.maximum}, generator);
}

double mutant_chance(const std::int32_t level, const std::int32_t mutants) {
  const double low_level = btconfig_int(122, 1), high_level = btconfig_int(123, 55);
  const double low_h = btconfig_double(124, 12.0), high_h = btconfig_double(125, 6.0);
  double h = low_h;
  if (high_level != low_level) h = low_h + (high_h - low_h) * (level - low_level) / (high_level - low_level);
  h = std::clamp(h, std::min(low_h, high_h), std::max(low_h, high_h));
  return 1.0 / std::pow(h, static_cast<double>(mutants) + 1.0);
}

bool spawn_mutant_chance(const double p) {
  if (p >= 1.0) return true;
  if (!(p > 0.0)) return false;
  return Xorshift::xorshift32_chance(data::floor_chance_generator(data::battle_state()), p);
}

bool population_allows(system_t& system, population_state_t& state) {
  if (state == population_state_t::undecided) {
    std::int32_t living = 0;
    for (const auto& [id, unit] : system.units) {
      if (!unit || (unit->type & (enemy_flags_ordinary | enemy_flags_special)) == 0) continue;
      if (unit->info != nullptr && (unit->info->flags3() & 0x02u) != 0) continue;
      if (unit->hp_now() >= 1.0) ++living;
    }
    const double limit = std::nearbyint(joining::floor_room_count(system) * btconfig_double(spawn_population_entry, 1.0));
    state = living < limit ? population_state_t::allowed : population_state_t::refused;
  }
  return state == population_state_t::allowed;
}

std::int32_t enemy_population_draw(system_t& system, population_state_t& state) {
  if (!population_allows(system, state)) return 0;
  return static_cast<std::int32_t>(system.make_race_distributer().draw(static_cast<gameid::RACE_ID>(0)));
}

}  // namespace joining

bool system_t::add_initial_enemies(const std::int32_t kind, std::int32_t count) {
  if (count == count_from_floor) {
    const info::floorinf_t* record = floor_record();
    count = record != nullptr ? joining::draw_place_count(record->enemy_count(), rng_trap) : std::max(1, joining::floor_room_count(*this) - 1);
  }
  if (count < 1) return false;
  initial_call_t call;
  call.count = count;
  call.reservation = kind != 1 && mutant_reserved != 0;
  if (kind == 1) {
    call.bonus = 1;
  } else if (kind == 2) {
    const double chance = btconfig_double(all_mutant_entry, 0.1);
    call.bonus = Xorshift::xorshift32_chance(data::floor_chance_generator(data::battle_state()), chance) ? every_mutant : 0;
    const std::int32_t distance = data::get_signed(22) != 0 ? kind2_distance_far : 1;
    call.candidates = collect_free_cells({distance, false, false, false, std::nullopt});
  }
  // A script's count reaches the int32 limits: the attempts are counted in 64 bits.
  const std::int64_t attempts = 5 - static_cast<std::int64_t>(static_cast<double>(count) * -1.5);
  std::int32_t placed = 0;
  for (std::int64_t attempt = 0; attempt < attempts && placed < call.count; ++attempt) {
    system_t::race_distributer_t& races = ready_distributer(*this);
    const info::unitinf_t* record = info::unitinf_find(static_cast<std::int32_t>(races.draw(static_cast<gameid::RACE_ID>(0))));
    if (record == nullptr) {
      if (!has_drawable_race(races)) break;  // no draw can ever give a unit
      continue;
    }
    spawn_setup_t setup;
    setup.record = record;
    setup.candidates = &call.candidates;
    setup.first_list = {initial_distance, false, false, true, std::nullopt};
    setup.room_balance_chance = std::sqrt(static_cast<double>(placed) / call.count);
    setup.mutant = [this, &call](const info::unitinf_t& made) { return initial_mutant_rule(*this, call, made); };
    bool no_free_cell = false;
    setup.no_free_cell = &no_free_cell;
    const joined_t joined = spawn_one(*this, setup);
    // A floor with no free cell left takes no more: further attempts could only fail the same way.
    if (no_free_cell) break;
    auto* unit = dynamic_cast<unit::unit_t*>(joined.object.get());
    if (unit == nullptr) continue;
    roll_held_start(*this, *unit, joined);
    if (++placed >= call.count) return true;
  }
  return placed > 0;
}

system_t::joined_t system_t::spawn_enemy(const spawn_request_t& request) {
  ready_distributer(*this);
  const info::unitinf_t* record = info::unitinf_find(request.race_draw ? request.race_draw() : 0);
  if (record == nullptr || request.candidates == nullptr) return {};
  spawn_setup_t setup;
  setup.record = record;
  setup.position = request.position;
  setup.search_mode = request.search_mode;
  setup.candidates = request.candidates;
  setup.first_list = {initial_distance, false, false, true, std::nullopt};
  setup.room_balance_chance = request.room_balance_chance;
  setup.no_actor = true;
  setup.mutant = [&request](const info::unitinf_t&) { return request.mutant_draw && request.mutant_draw(); };
  return spawn_one(*this, setup);
}

void system_t::spawn_enemies(std::vector<std::shared_ptr<unit::unit_t>>& out, const horizontal_t<int> position,
                             const std::int32_t search_mode, const std::int32_t count, std::int32_t /*unused*/,
                             const bool force, const float mutant_chance) {
  if (count < 1) return;
  joining::population_state_t population =
      force ? joining::population_state_t::allowed : joining::population_state_t::undecided;
  std::optional<std::vector<std::int32_t>> candidates;
  spawn_request_t request;
  request.position = position;
  request.search_mode = search_mode;
  request.race_draw = [this, &population] { return joining::enemy_population_draw(*this, population); };
  request.mutant_draw = [mutant_chance] { return joining::spawn_mutant_chance(mutant_chance); };
  request.candidates = &candidates;
  request.room_balance_chance = 0.75;
  for (std::int32_t i = 0; i < count; ++i) {
    const joined_t joined = spawn_enemy(request);
    if (auto unit = std::dynamic_pointer_cast<unit::unit_t>(joined.object)) out.push_back(std::move(unit));
  }
}

}  // namespace tovrane::battle
