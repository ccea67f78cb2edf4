// The battle system's player and units by id, and the ally registry with its walks: members of
// `system_t` (battle/system/system.h) that walk the units, defined here beside the units' own
// definitions, since the system sits below the units.
#include "battle/system/system.h"

#include "battle/unit/unit.h"

namespace tovrane::battle {
namespace {

// Finds units by role, id or base record, and keeps the allies in an ordered registry. The units
// map holds shared pointers, while the registry holds weak ones, so an ally's entry can outlive
// the ally and is cleared during a later walk. The searches for a neighbour and the collecting
// queries go through walk_allies, which tolerates changes to the registry while a visitor runs. A
// unit counts as live from 1.0 HP; several walks also hand out fallen allies, so callers must
// choose the live filter they need.
bool is_live(const unit::unit_t& unit) { return unit.hp_raw() >= 1.0; }

}  // namespace

std::shared_ptr<unit::unit_t> system_t::player() {
  // The weak cache answers as long as something keeps that unit alive, without testing its type
  // bit again; once it expires, the scan below refills it.
  if (std::shared_ptr<unit::unit_t> cached = player_.lock()) return cached;
  for (const auto& [id, unit] : units) {
    if (unit && (unit->type & unit::type_bits::player) != 0) {
      player_ = unit;
      return unit;
    }
  }
  return nullptr;
}

std::shared_ptr<unit::unit_t> system_t::unit_by_id(std::int32_t id) const {
  const auto found = units.find(id);
  return found != units.end() ? found->second : nullptr;
}

std::deque<horizontal_t<int>> system_t::collect_unit_cells() {
  std::deque<horizontal_t<int>> cells;
  // A call made while another collection is running gets an empty list instead of recursing.
  if (cell_collections_ != 0) return cells;
  ++cell_collections_;
  // The destructor lowers the depth on every way out, exceptions included; a depth left raised
  // would make later calls return nothing.
  struct leave_t {
    std::int32_t& depth;
    ~leave_t() { --depth; }
  } leave{cell_collections_};
  for (const auto& [id, unit] : units) {
    if (!unit || unit->hp_raw() < 1.0) continue;
    const h_rect_t<int> area = unit->area();
    // Right and bottom are exclusive: an area from (3, 5) to (5, 7) gives (3, 5), (4, 5), (3, 6)
    // and (4, 6). Overlapping units repeat a cell.
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      for (std::int32_t x = area.left; x < area.right; ++x) cells.push_back({x, y});
    }
  }
  return cells;
}

std::shared_ptr<unit::unit_t> system_t::unit_by_master(const std::int32_t master_id) const {
  for (const auto& [id, unit] : units) {
    // The match is on base_info, which set_form leaves alone, so a unit in another form is still
    // found; HP is not considered.
    if (unit && unit->base_info != nullptr && unit->base_info->id() == master_id) return unit;
  }
  return nullptr;
}

void system_t::add_ally(const ally_order_key_t order, const std::shared_ptr<unit::unit_t>& ally) {
  // An order already in use is overwritten. A null ally leaves an empty entry, which is not noted
  // and which a later outermost walk erases.
  allies[order] = ally;
  if (ally) note_ally(order, ally);
}

std::vector<horizontal_t<int>> system_t::chain_cells() {
  std::vector<horizontal_t<int>> cells;
  cells.reserve(allies.size());
  for_each_ally([&](const std::shared_ptr<unit::unit_t>& ally) {
    const h_rect_t<int> area = ally->area();
    // Each ally gives one cell, its top left corner, whatever its size, and fallen allies are
    // included.
    cells.push_back({area.left, area.top});
  });
  return cells;
}

std::vector<std::shared_ptr<unit::unit_t>> system_t::chain_units_without(const std::int32_t passive_kind) {
  std::vector<std::shared_ptr<unit::unit_t>> found;
  for_each_ally([&](const std::shared_ptr<unit::unit_t>& ally) {
    if (is_live(*ally) && !ally->has_passive(passive_kind)) found.push_back(ally);
  });
  return found;
}

bool system_t::remove_floor_object(const std::int32_t id) {
  if (cells.erase_id(id) == 0) return false;
  cells.bump();
  return true;
}

std::size_t system_t::chain_living_count() {
  std::size_t count = 0;
  for_each_ally([&](const std::shared_ptr<unit::unit_t>& ally) { count += is_live(*ally) ? 1 : 0; });
  return count;
}

// Returns the first ally for which stop answers true, or null at the end. With keys 10, 20 and 30
// and a start at 20 excluded, a forward walk begins at upper_bound, 30; a backward one takes
// lower_bound, 20, and steps back to 10 before reading.
std::shared_ptr<unit::unit_t> system_t::walk_allies(const ally_order_key_t key, bool forward, bool include_key,
                                                    const std::function<bool(const std::shared_ptr<unit::unit_t>&)>& stop) {
  ++ally_walks_;
  struct depth_guard {
    std::int32_t& depth;
    ~depth_guard() { --depth; }
  } guard{ally_walks_};
  // Each step looks the next entry up by key again: a visit may add entries or walk again.
  auto at = forward == include_key ? allies.lower_bound(key) : allies.upper_bound(key);
  while (forward ? at != allies.end() : at != allies.begin()) {
    if (!forward) --at;
    const ally_order_key_t here = at->first;
    // The locked pointer keeps the ally alive while stop runs, even if the visitor removes it from
    // the system.
    std::shared_ptr<unit::unit_t> ally = at->second.lock();
    if (!ally) {
      // Only the outermost walk erases expired entries; a nested walk steps over them. The key was
      // copied beforehand, so losing the iterator does no harm.
      if (ally_walks_ == 1) allies.erase(at);
    } else if (stop(ally)) {
      return ally;
    }
    // Searching from the copied key works whether or not its entry still exists. Entries added
    // ahead of it are met in this walk, those behind it are not.
    at = forward ? allies.upper_bound(here) : allies.lower_bound(here);
  }
  return nullptr;
}

ally_order_key_t system_t::ally_key(const unit::unit_t& ally, const ally_order_key_t order) const {
  const auto found = allies.find(order);
  // The given order is only a hint. If another ally holds it the registry is searched, and an
  // unregistered ally falls back to the hint as a starting point.
  if (found != allies.end() && found->second.lock().get() == &ally) return order;
  for (const auto& [key, entry] : allies) {
    if (entry.lock().get() == &ally) return key;
  }
  return order;
}

std::shared_ptr<unit::unit_t> system_t::first_ally(bool live_only) {
  return walk_allies(ally_order_key_t{}, true, true, [&](const std::shared_ptr<unit::unit_t>& ally) { return !live_only || is_live(*ally); });
}

std::shared_ptr<unit::unit_t> system_t::previous_ally(const unit::unit_t& ally, const ally_order_key_t order,
                                                      bool player_live_only, bool ally_live_only) {
  std::shared_ptr<unit::unit_t> earlier = walk_allies(
      ally_key(ally, order), false, false, [&](const std::shared_ptr<unit::unit_t>& other) { return !ally_live_only || is_live(*other); });
  if (earlier) return earlier;
  // The player stands before the first ally, so it is the answer once no earlier ally fits, under
  // its own live test.
  std::shared_ptr<unit::unit_t> leader = player();
  if (leader && (!player_live_only || is_live(*leader))) return leader;
  return nullptr;
}

std::shared_ptr<unit::unit_t> system_t::next_ally(const unit::unit_t& ally, const ally_order_key_t order, bool live_only) {
  return walk_allies(ally_key(ally, order), true, false,
                     [&](const std::shared_ptr<unit::unit_t>& other) { return !live_only || is_live(*other); });
}

void system_t::for_each_ally(const std::function<void(const std::shared_ptr<unit::unit_t>&)>& visit) {
  walk_allies(ally_order_key_t{}, true, true, [&](const std::shared_ptr<unit::unit_t>& ally) {
    visit(ally);
    // Answering false keeps the walk going to the end.
    return false;
  });
}

std::vector<std::shared_ptr<unit::unit_t>> system_t::collect_registry_units() {
  std::vector<std::shared_ptr<unit::unit_t>> members;
  for_each_ally([&members](const std::shared_ptr<unit::unit_t>& ally) { members.push_back(ally); });
  return members;
}

void sum_condition_rates(unit::unit_t& unit, double& total) {
  for (const auto& [record, count] : unit.collect_passives(trap_rate_kind)) {
    // Adds to the caller's total without resetting it: a count of 2 with a bonus of 5 raises it by
    // 10.
    total += static_cast<double>(count) * static_cast<double>(record->weapon_bonus());
  }
}

void system_t::sum_ally_condition_rates(double& total) {
  for_each_ally([&](const std::shared_ptr<unit::unit_t>& ally) {
    if (is_live(*ally)) sum_condition_rates(*ally, total);
  });
}

}  // namespace tovrane::battle
