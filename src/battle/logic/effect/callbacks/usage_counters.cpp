// The providers of the usage-rate rule's counting keys.
#include "battle/logic/effect/callbacks/usage_counters.h"

#include <algorithm>

#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"

namespace tovrane::battle::logic {

namespace {

// Kind-4 traps of the floor's object list, all or only those shown.
std::uint32_t count_kind4_traps(const system_t& system, const bool shown_only) {
  std::uint32_t count = 0;
  for (const unit::cell_entry& entry : system.cells.entries()) {
    // The cast yields null both for an entry without an object and for a floor object that is no
    // trap, so one test skips the two cases.
    const auto* const trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
    if (trap == nullptr || unit::lower_kind(*trap) != counted_trap_kind) continue;
    // A trap with `ext` set is the one treated as hidden.
    if (shown_only && trap->ext) continue;
    ++count;
  }
  return count;
}

}  // namespace

std::uint32_t player_distance(system_t& system, const unit::unit_t& unit) {
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (player == nullptr) return 0;
  return static_cast<std::uint32_t>(rect_gap_distance(player->area(), unit.area()));
}

std::uint32_t count_friendly_units(const unit::unit_t& unit, const system_t& system) {
  // The side is settled once from the asking unit, and the party byte wins when both bytes are
  // set. The same byte is then read from every other unit.
  const bool by_party = party_byte(unit) != 0;
  if (!by_party && enemy_byte(unit) == 0) return 0;
  const auto side_of = [by_party](const unit::unit_t& other) {
    return by_party ? party_byte(other) : enemy_byte(other);
  };
  // The count runs over the unit map, so the asking unit is included only while it is in there.
  // Empty entries are ruled out before `side_of` dereferences them, and a unit with 0.5 HP left
  // does not count as live.
  return static_cast<std::uint32_t>(std::count_if(system.units.begin(), system.units.end(), [&](const auto& entry) {
    return entry.second != nullptr && side_of(*entry.second) != 0 && entry.second->hp_raw() >= 1.0;
  }));
}

std::uint32_t count_traps(const system_t& system) { return count_kind4_traps(system, false); }

std::uint32_t count_shown_traps(const system_t& system) { return count_kind4_traps(system, true); }

usage_count_t distance_provider(system_t& system, const unit::unit_t& unit) {
  // Only references are captured and the distance is worked out at each call, so the rule sees the
  // positions of that moment. Unit and system must both still exist then.
  return [&system, &unit] { return player_distance(system, unit); };
}

usage_count_t friendly_unit_provider(system_t& system, const unit::unit_t& unit) {
  return [&system, &unit] { return count_friendly_units(unit, system); };
}

usage_count_t trap_provider(system_t& system) {
  // Counts anew at each call, so traps laid or removed after the provider was made are taken into
  // account.
  return [&system] { return count_traps(system); };
}

usage_count_t shown_trap_provider(system_t& system) {
  return [&system] { return count_shown_traps(system); };
}

}  // namespace tovrane::battle::logic
