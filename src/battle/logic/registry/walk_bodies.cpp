#include "battle/logic/registry/walk_bodies.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "battle/act/unit_helpers.h"
#include "battle/logic/status_snapshot.h"
#include "battle/stratum/grid.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle::logic {
namespace {

bool has_living_hp(const unit::unit_t& unit) { return unit.hp_raw() >= 1.0; }

horizontal_t<int> top_left(const unit::unit_t& unit) {
  const h_rect_t<int> area = unit.area();
  return {area.left, area.top};
}

bool area_covers(const h_rect_t<int>& area, horizontal_t<int> cell) {
  return area.left <= cell.x && cell.x < area.right && area.top <= cell.y && cell.y < area.bottom;
}

// Walks every unit with a body that never stops the walk.
void visit_every_unit(system_t& system, const std::function<void(const std::shared_ptr<unit::unit_t>&)>& visit) {
  for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    visit(unit);
    return false;
  });
}

// (x - y)^2 in 64 bits, saturated at INT64_MAX.
std::int64_t saturated_square(std::int32_t x, std::int32_t y) {
  const std::int64_t d = std::int64_t{x} - y;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(d < 0 ? -d : d);
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  if (magnitude > 3037000499u) return highest;  // floor(sqrt(INT64_MAX))
  return static_cast<std::int64_t>(magnitude * magnitude);
}

std::int64_t saturated_sum(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  return a > highest - b ? highest : a + b;
}

}  // namespace

bool is_ready_ally(unit::unit_t& unit) {
  if (!has_living_hp(unit)) return false;
  const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&unit);
  return (valet != nullptr && valet->record_bit) || unit.has_passive(ready_ally_passive);
}

bool is_active_unit(const unit::unit_t& unit) { return !act::is_unit_free(unit); }

// ---- The range, target and turn code ----

void collect_unit_positions(system_t& system, std::vector<horizontal_t<int>>& cells) {
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) { cells.push_back(top_left(*unit)); });
}

void collect_unit_position_set(system_t& system, cell_set& cells) {
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) { cells.insert(top_left(*unit)); });
}

bool any_unit_in_condition(system_t& system) {
  return for_each_live_unit(system, [](const std::shared_ptr<unit::unit_t>& unit) {
    return unit->has_condition(registry_marker_condition);
  });
}

bool find_ready_valet(system_t& system, const info::skillinf_t& skill, ready_valet_t& found) {
  return for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    if (!is_ready_ally(*unit)) return false;
    found.found_any = true;
    const auto* valet = dynamic_cast<const unit::valet_unit_t*>(unit.get());
    if (valet != nullptr && valet->valet_id == skill.id()) found.matched = true;
    return found.matched;
  });
}

bool find_first_in_order(system_t& system, std::uint32_t& best, const order_judge& judge,
                         std::shared_ptr<unit::unit_t>& found) {
  return for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    const auto* valet = dynamic_cast<const unit::valet_unit_t*>(unit.get());
    if (valet == nullptr) return false;
    const auto order = static_cast<std::uint32_t>(valet->order);
    if (order >= best) return false;
    const std::int32_t verdict = judge(*unit);
    if (verdict == 0) return true;
    if (verdict == 1) {
      best = order;
      found = unit;
    }
    return false;
  });
}

void for_each_unit_call(system_t& system, const std::function<void(unit::unit_t&)>& step) {
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) { step(*unit); });
}

bool collect_units_on_cell(system_t& system, const unit::unit_t& reference,
                           std::vector<std::shared_ptr<unit::unit_t>>& units) {
  const horizontal_t<int> cell = top_left(reference);
  return for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    if (unit.get() == &reference) return true;
    if (top_left(*unit) == cell) units.push_back(unit);
    return false;
  });
}

// ---- The warp ----

void add_living_unit(living_unit_set& units, const std::shared_ptr<unit::unit_t>& unit) {
  if (unit && has_living_hp(*unit)) units.insert(unit);
}

void collect_living_units(system_t& system, living_unit_set& units) {
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) { add_living_unit(units, unit); });
}

void number_units(system_t& system, unit_order_map& order, std::int32_t& counter) {
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    ++counter;
    order.try_emplace(unit.get(), counter);
  });
}

bool unit_order_less(const status_snapshot_t& a, const status_snapshot_t& b, const unit_order_map& order) {
  const auto key = [&](const status_snapshot_t& target) {
    const auto found = order.find(target.unit.get());
    return found != order.end() ? found->second : INT_MAX;
  };
  return key(a) < key(b);
}

bool any_unit_in_conditions(system_t& system, bool fallback) {
  const bool found = for_each_live_unit(system, [](const std::shared_ptr<unit::unit_t>& unit) {
    return unit->has_condition(warp_block_condition_a) || unit->has_condition(warp_block_condition_b);
  });
  return found || fallback;
}

void lift_units_off_grid(system_t& system, const std::function<void(const std::shared_ptr<unit::unit_t>&)>& lift) {
  visit_every_unit(system, lift);
}

// ---- The summons ----

void collect_live_unit_refs(system_t& system, std::vector<std::shared_ptr<unit::unit_t>>& units) {
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) { units.push_back(unit); });
}

// ---- The effect actions ----

std::shared_ptr<unit::unit_t> find_unit_by(system_t& system,
                                           const std::function<std::shared_ptr<unit::unit_t>(unit::unit_t&)>& predicate) {
  std::shared_ptr<unit::unit_t> answer;
  for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    answer = predicate(*unit);
    return answer != nullptr;
  });
  return answer;
}

bool any_unit_on_cell(system_t& system, horizontal_t<int> cell) {
  return for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    return area_covers(unit->area(), cell);
  });
}

void collect_live_units(system_t& system, std::vector<unit::unit_t*>& units) {
  units.reserve(units.size() + system.allies.size());
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) { units.push_back(unit.get()); });
}

bool any_flagged_living_unit(system_t& system) {
  return for_each_live_unit(system, [](const std::shared_ptr<unit::unit_t>& unit) { return is_ready_ally(*unit); });
}

// ---- The action choice ----

bool rect_within(const h_rect_t<int>& acting, const h_rect_t<int>& other, std::int32_t reach) {
  const std::int64_t d = reach;
  return other.left < acting.right + d && acting.left - d < other.right && other.top < acting.bottom + d &&
         acting.top - d < other.bottom;
}

bool any_unit_near(system_t& system, const unit::unit_t& acting, std::int32_t reach) {
  const h_rect_t<int> area = acting.area();
  return for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    return is_active_unit(*unit) && rect_within(area, unit->area(), reach);
  });
}

// ---- The step ends and the unit upkeep ----

void collect_unit_centres(system_t& system, std::vector<stratum::grid_fpoint>& centres) {
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    centres.push_back(stratum::grid_rect_center(unit->area()));
  });
}

bool any_registry_unit(system_t& system, const std::function<bool(unit::unit_t&)>& predicate) {
  return for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) { return predicate(*unit); });
}

// ---- The turn end and the act record ----

void collect_unit_cells(system_t& system, const unit_cell_collector& collect, std::deque<std::int32_t>& cells) {
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) { collect(*unit, cells); });
}

void min_distance_to_others(system_t& system, const unit::unit_t& a, std::int64_t& a_min, const unit::unit_t& b,
                            std::int64_t& b_min) {
  const auto lower = [](const unit::unit_t& from, const unit::unit_t& other, std::int64_t& minimum) {
    if (&from == &other) return;
    const horizontal_t<int> p = top_left(from);
    const horizontal_t<int> q = top_left(other);
    if (p.x == stratum::grid_none || p.y == stratum::grid_none || q.x == stratum::grid_none || q.y == stratum::grid_none) return;
    minimum = std::min(minimum, saturated_sum(saturated_square(p.x, q.x), saturated_square(p.y, q.y)));
  };
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    lower(a, *unit, a_min);
    lower(b, *unit, b_min);
  });
}

void collect_alive_units(system_t& system, std::vector<std::int32_t>& ids) {
  visit_every_unit(system, [&](const std::shared_ptr<unit::unit_t>& unit) {
    if (has_living_hp(*unit)) ids.push_back(unit->id);
  });
}

}  // namespace tovrane::battle::logic
