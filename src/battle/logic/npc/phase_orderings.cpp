// The turn step's orderings, the spawn check's count, the floor-wide countdowns and the start of
// a turn cycle.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/npc/npc_phase.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/logic/registry/registry_walk.h"
#include "battle/logic/registry/walk_bodies.h"
#include "battle/logic/report/status_reports.h"
#include "battle/logic/turn_end/darkness.h"
#include "battle/logic/turn_end/drivers.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_flags.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_cast.h"
#include "battle/unit/valet_unit.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle::logic {
namespace {

// Decides in which order allies and enemies take their turns, whether another enemy joins the
// floor, when the alert and the silence run out, and how a new turn cycle opens. The two
// comparators rank units through a chain of tie-breaks and keep per-unit results in caches that
// copies of the comparator share, so one comparator fits one sorting and must not outlive a change
// of positions. The spawn check and the countdowns work on the step's state and append their
// orders to it. Each countdown call uses up one turn of its record, so a step calls it once.
constexpr std::int32_t alert_end_text = 149;
constexpr std::int32_t silence_end_text = 263;
constexpr std::size_t spawn_interval_offset = 88;
constexpr std::size_t spawn_low_offset = 90;
constexpr std::size_t spawn_high_offset = 91;
constexpr std::int32_t spawn_search_mode = 4;
constexpr std::size_t base_size_offset = 16;

std::int32_t base_size(const unit::unit_t& unit) {
  return unit.info != nullptr ? unit.info->field<std::int32_t>(base_size_offset) : 0;
}
// A unit without a cell gives -1, the same value the orderings below treat as standing in no room.
std::int32_t room_of(const system_t& system, const unit::unit_t& unit) {
  const std::int32_t cell = unit_cell_index(unit);
  return cell < 0 ? -1 : stratum::room_index_of_cell(system.floor, cell);
}
bool is_phase_companion(const unit::unit_t& unit) { return unit::unit_cast<unit::valet_unit_t>(unit) != nullptr; }

// Ends a countdown's record: its overlay order and line, addressed to the current actor while it
// is alive.
template <class order_type>
void push_countdown_end(npc_phase_state_t& state, std::int32_t text) {
  std::shared_ptr<unit::unit_t> actor = state.current_actor.lock();
  // An actor with less than 1 HP counts as gone: the order then names no unit and the line falls
  // back to the player's name.
  if (actor && actor->hp_now() < 1.0) actor.reset();
  auto order = std::make_shared<order_type>(0);
  order->on = false;
  order->unit = actor ? static_cast<gameid::UNIT_ID>(actor->id) : gameid::UNIT_NONE;
  state.orders.push_back(std::move(order));
  const unit::unit_t* named = actor ? actor.get() : state.player.get();
  // The overlay order is already queued here, so the effect ends on screen even when there is
  // nobody to name in a line.
  if (named == nullptr) return;
  const wstring_t line = compose_unit_line(text, *named);
  state.orders.push_back(actor ? make_log_order_for(*actor, line) : make_log_order_ex(line));
}

}  // namespace

// The player's -1 sorts ahead of registry numbers from 0 up, and INT32_MAX puts a unit without an
// entry behind the numbered ones that share its unset flag.
std::pair<std::int32_t, bool> party_order_key(const system_t& system, const unit::unit_t& unit) {
  if ((party_byte(unit) & 0x01) != 0) return {-1, false};
  auto found = system.order_by_id.find(unit.id);
  if (found == system.order_by_id.end()) return {INT32_MAX, false};
  return {static_cast<std::int32_t>(found->second.number), found->second.flag != 0};
}

// A unit is crowded when the player or a living companion stands on its own cell. The answer is
// cached per unit id, so the registry is walked once per unit and the comparator gives the same
// answer throughout a sorting.
bool valet_phase_order_t::crowded(unit::unit_t& unit) {
  auto cached = crowded_->find(unit.id);
  if (cached != crowded_->end()) return cached->second;
  const std::int32_t cell = unit_cell_index(unit);
  bool value = false;
  for (const auto& [id, other] : system_.units) {
    if (!other || other.get() == &unit || unit_cell_index(*other) != cell) continue;
    if ((party_byte(*other) & 0x01) != 0 || (is_phase_companion(*other) && other->hp_now() >= 1.0)) {
      value = true;
      break;
    }
  }
  crowded_->emplace(unit.id, value);
  return value;
}

// Ranks allies by crowded first, then unset registry flag, then lower number. For example, a
// crowded ally with number 5 goes before an uncrowded one with number 2.
bool valet_phase_order_t::operator()(const std::weak_ptr<unit::unit_t>& a_ref, const std::weak_ptr<unit::unit_t>& b_ref) {
  std::shared_ptr<unit::unit_t> a = a_ref.lock();
  std::shared_ptr<unit::unit_t> b = b_ref.lock();
  // An expired reference sorts behind a live one, and two expired ones are equal, which keeps the
  // ordering strict.
  if (!a || !b) return a != nullptr && b == nullptr;
  // Without the 0x02 party bit on both units neither goes first, so their relative order is left
  // to the sorting.
  if ((party_byte(*a) & 0x02) == 0 || (party_byte(*b) & 0x02) == 0) return false;
  const bool crowded_a = crowded(*a);
  const bool crowded_b = crowded(*b);
  if (crowded_a != crowded_b) return crowded_a;
  const auto key_a = party_order_key(system_, *a);
  const auto key_b = party_order_key(system_, *b);
  if (key_a.second != key_b.second) return !key_a.second;
  return key_a.first < key_b.first;
}

// The live registry's active units by the cell index of their top-left cell, equal cells in the
// walk's order: the order `collect_units_in_view` gives the units an enemy sees.
struct active_units_t {
  std::vector<std::pair<std::int32_t, std::shared_ptr<unit::unit_t>>> by_cell;
};

active_units_t active_units_by_cell(system_t& system) {
  active_units_t units;
  for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    if (!is_active_unit(*unit)) return false;
    const h_rect_t<int> area = unit->area();
    units.by_cell.emplace_back(stratum::grid_index({area.left, area.top}), unit);
    return false;
  });
  // The sort has to be stable: units on the same cell must stay in the order the registry walk
  // gave them.
  std::stable_sort(units.by_cell.begin(), units.by_cell.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return units;
}

// The awareness over those units: the first seen one, by cell, that is a live party unit or
// companion decides.
std::int32_t awareness_among(system_t& system, unit::unit_t& enemy, const active_units_t& units) {
  unit::sight_t view{};
  enemy.sight(view);
  const std::int32_t room = room_of(system, enemy);
  for (const auto& [cell, unit] : units.by_cell) {
    // Being out of view or below 1 HP rules a unit out, so a player who is down does not make the
    // enemy aware.
    if (!is_in_view(enemy, *unit, room, view) || unit->hp_now() < 1.0) continue;
    if ((party_byte(*unit) & 0x01) != 0 || is_phase_companion(*unit)) return 1;
  }
  return 0;
}

std::int32_t enemy_awareness(system_t& system, unit::unit_t& enemy) {
  return awareness_among(system, enemy, active_units_by_cell(system));
}

std::int32_t enemy_phase_order_t::awareness(unit::unit_t& unit) {
  auto cached = aware_->find(unit.id);
  if (cached != aware_->end()) return cached->second;
  // Nothing moves while the units are sorted: one walk serves every enemy.
  if (!active_) active_ = std::make_shared<active_units_t>(active_units_by_cell(system_));
  const std::int32_t value = awareness_among(system_, unit, *active_);
  aware_->emplace(unit.id, value);
  return value;
}

// The tests run from strongest to weakest, and each one returns as soon as it separates the two
// units: class bit, size, then for neighbours awareness or facing, and at last distance to the
// player.
bool enemy_phase_order_t::operator()(const std::weak_ptr<unit::unit_t>& a_ref, const std::weak_ptr<unit::unit_t>& b_ref) {
  std::shared_ptr<unit::unit_t> a = a_ref.lock();
  std::shared_ptr<unit::unit_t> b = b_ref.lock();
  if (!a || !b) return a != nullptr && b == nullptr;
  const std::uint8_t class_a = enemy_byte(*a);
  const std::uint8_t class_b = enemy_byte(*b);
  // The class bit decides only when both units have a nonzero enemy byte; the one with bit 0x01
  // set goes first.
  if (class_a != 0 && class_b != 0 && (class_a & 0x01) != (class_b & 0x01)) return (class_a & 0x01) != 0;
  const std::int32_t size_a = base_size(*a);
  const std::int32_t size_b = base_size(*b);
  if (size_a != size_b) return size_a < size_b;
  std::shared_ptr<unit::unit_t> player = system_.player();
  if (player && is_adjacent_rect(a->area(), b->area())) {
    const std::int32_t room_player = room_of(system_, *player);
    const std::int32_t room_a = room_of(system_, *a);
    const std::int32_t room_b = room_of(system_, *b);
    // Awareness is compared only when both neighbours share the player's room. If neither is
    // aware, the distance tests below still decide; if both are, they are equal and the comparison
    // ends here.
    if (room_player != -1 && room_a == room_player && room_b == room_player) {
      const std::int32_t aware_a = awareness(*a);
      const std::int32_t aware_b = awareness(*b);
      if (aware_a != 0 || aware_b != 0) return aware_a > aware_b;
    } else if (room_a == -1 && room_b == -1 && a->dir == b->dir) {
      const h_rect_t<int> ra = a->area();
      const h_rect_t<int> rb = b->area();
      // Outside rooms, neighbours facing the same way go front first: with direction 0 and tops 4
      // and 5, the unit at 4 moves first, so the one behind it does not come up against a cell
      // still taken. Other directions fall through to the distance tests.
      switch (a->dir) {
        case 0: return ra.top < rb.top;
        case 2: return ra.left > rb.left;
        case 4: return ra.top > rb.top;
        case 6: return ra.left < rb.left;
        default: break;
      }
    }
  }
  // The sizes are equal at this point, so testing one covers both. Larger units get no distance
  // test and stay tied.
  if (size_a == 1 && player) {
    const h_rect_t<int> p = player->area();
    const auto squared = [&p](const h_rect_t<int>& r) {
      const std::int64_t dx = r.left - p.left;
      const std::int64_t dy = r.top - p.top;
      // Squared distance between top-left cells, enough for ranking without a root: from (5, 5) to
      // (8, 9) it is 9 + 16 = 25.
      return dx * dx + dy * dy;
    };
    const std::int64_t distance_a = squared(a->area());
    const std::int64_t distance_b = squared(b->area());
    if (distance_a != distance_b) return distance_a < distance_b;
    // Whichever call runs first stores the value of both units, so the other one is answered from
    // the cache.
    return nearest_other(*a, *b) < nearest_other(*b, *a);
  }
  return false;
}

std::int64_t enemy_phase_order_t::nearest_other(unit::unit_t& unit, unit::unit_t& partner) {
  auto cached = nearest_->find(unit.id);
  if (cached != nearest_->end()) return cached->second;
  std::int64_t unit_min = INT32_MAX;
  std::int64_t partner_min = INT32_MAX;
  min_distance_to_others(system_, unit, unit_min, partner, partner_min);
  // emplace leaves an existing entry alone, so a partner that was measured earlier keeps its first
  // value for the whole sorting.
  nearest_->emplace(unit.id, unit_min);
  nearest_->emplace(partner.id, partner_min);
  return unit_min;
}

// Returns -1 for no check at all, which differs from 0: a count of 0 still lets an enemy join when
// none is living.
std::int32_t spawn_count_due(system_t& system, unit::unit_t* player) {
  const info::floorinf_t* record = system.floor_record();
  if (record == nullptr) return -1;
  const std::int32_t interval = record->field<std::int16_t>(spawn_interval_offset);
  if (interval <= 0) return -1;
  const alert_state_t* alert = system.flags ? system.flags->alert.get() : nullptr;
  const alert_state_t* silence = system.flags ? system.flags->silence.get() : nullptr;
  double factor = 1.0;
  std::int32_t count_bonus = 0;
  for (const alert_state_t* state : {alert, silence}) {
    if (state == nullptr) continue;
    factor += state->interval_bonus;
    count_bonus += state->count_bonus;
  }
  // The bonuses of both records add up before scaling: an interval of 30 with a single bonus of
  // 0.5 becomes 45. The lower bound of 1 keeps a strongly negative bonus from giving a zero or
  // negative interval.
  std::int32_t n = std::max(1, static_cast<std::int32_t>(static_cast<double>(interval) * factor));
  std::uint32_t t = static_cast<std::uint32_t>(system.en);
  // Both the counter and the interval are halved, rounding down: 88 and 45 become 44 and 22, which
  // is due, while 90 and 45 become 45 and 22, which is not.
  if (player != nullptr && player->passive_pair_27() != 0) {
    t /= 2;
    n /= 2;
  }
  // An interval of 1 halves to 0, so the zero test must come before the modulo.
  if (n == 0 || t % static_cast<std::uint32_t>(n) != 0) return -1;
  const std::int32_t low = static_cast<std::int8_t>(record->bytes[spawn_low_offset]);
  const std::int32_t high = static_cast<std::int8_t>(record->bytes[spawn_high_offset]);
  // The generator is drawn from only after the interval test has passed and when the bounds
  // differ; moving this up would use up extra draws.
  std::int32_t c = low >= high ? low : random_int_between({low, high}, data::generator_a());
  if (c < 0) return -1;
  // The bonus is added after the test for a negative count, so it cannot turn the check off: a
  // count of 2 with a bonus of -3 gives 0, not -1.
  return std::max(0, c + count_bonus);
}

bool run_spawn_check(npc_phase_state_t& state) {
  system_t& system = *state.system;
  if (!system.spawn_switch) return false;
  // Asked only once the switch is known to be on, because the call may take a random draw.
  const std::int32_t allowed = spawn_count_due(system, state.player.get());
  if (allowed < 0) return false;
  std::int32_t living = 0;
  for (const auto& [id, unit] : system.units) {
    if (!unit || (unit->type & unit::type_bits::enemy_mask) == 0) continue;
    // Enemies with this flag are left out of the count and so do not hold back a spawn.
    if (unit->info != nullptr && (unit->info->flags3() & 0x02u) != 0) continue;
    if (unit->hp_now() >= 1.0) ++living;
  }
  // Equality still spawns: with 3 allowed and 3 living a fourth joins, and with 4 living none
  // does.
  if (living > allowed) return false;
  std::vector<std::shared_ptr<unit::unit_t>> made;
  system.spawn_enemies(made, {cell_choice_t::unset_coordinate, cell_choice_t::unset_coordinate}, spawn_search_mode, 1,
                       0, false, 0.0f);
  const std::shared_ptr<unit::unit_t> source = state.current_actor.lock();
  for (const std::shared_ptr<unit::unit_t>& unit : made) {
    auto order = std::make_shared<act::add_unit_actor_t>(0);
    address_units(*order, *unit, source, true);
    order->battle_unit = unit;
    order->x = unit->area().left;
    order->y = unit->area().top;
    order->facing = unit->dir;
    state.orders.push_back(std::move(order));
  }
  state.step_state = -1;
  return true;
}

bool end_alert_countdown(npc_phase_state_t& state) {
  system_t& system = *state.system;
  if (!system.flags || !system.flags->alert) return false;
  // The count drops before the test, so a record at 2 goes to 1 and lasts, while one at 1 reaches
  // 0 and ends in this step.
  if (--system.flags->alert->turns > 0) return false;
  system.flags->alert.reset();
  push_countdown_end<act::show_alert_t>(state, alert_end_text);
  // The cells an enemy walked while it hunted the player are no way back once the alert is over.
  for (const auto& [id, unit] : system.units) {
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(unit.get());
    // The cast gives null for other units and for empty registry entries alike, so both are
    // skipped here.
    if (enemy != nullptr) get_unit_log(*enemy).trail.clear();
  }
  return true;
}

bool end_silence_countdown(npc_phase_state_t& state) {
  system_t& system = *state.system;
  if (!system.flags || !system.flags->silence) return false;
  if (--system.flags->silence->turns > 0) return false;
  system.flags->silence.reset();
  push_countdown_end<act::show_anacoustic_t>(state, silence_end_text);
  std::shared_ptr<unit::unit_t> actor = state.current_actor.lock();
  // Without a living actor there is no source for the per-unit icon orders, so the refresh is
  // handed to push_actor_condition instead.
  if (!actor || actor->hp_now() < 1.0) {
    push_actor_condition(system, state.orders);
    return true;
  }
  // The shared cache and then each unit's own are dropped after the silence record is gone and
  // before the icons are queued, so values cached under the silence are not carried into them.
  unit::reset_appended_cache();
  for (const auto& [id, unit] : system.units) {
    if (!unit) continue;
    unit->drop_caches();
    push_condition_icons(state.orders, *unit, actor);
  }
  return true;
}

void floor_effect_orders(system_t& system, order_list& orders, const unit::unit_t* source) {
  push_show_dark(system, orders, source, false);
}

order_list turn_cycle_start(system_t& system) {
  order_list orders;
  ++system.order_sequence;
  // The logs are reset before the player's turn end runs, so whatever that call records belongs to
  // the new cycle and is not wiped.
  for (const auto& [id, unit] : system.units) {
    if (unit) get_unit_log(*unit).reset_turn();
  }
  if (std::shared_ptr<unit::unit_t> player = system.player()) {
    log_t& log = get_unit_log(*player);
    // A nonzero alternate_turn skips the player's turn end for this cycle. With the passive it is
    // set back to 0 here, so the next cycle runs the turn end unless it has been set again by
    // then.
    if (log.alternate_turn == 0) {
      player_turn_end(*player, orders, player);
    } else if (player->passive_pair_28() != 0) {
      log.alternate_turn = 0;
    }
  }
  // Both side phases become due even when there is no player or the player's turn end was skipped.
  system.ally_phase_due = true;
  system.enemy_phase_due = true;
  return orders;
}

}  // namespace tovrane::battle::logic
