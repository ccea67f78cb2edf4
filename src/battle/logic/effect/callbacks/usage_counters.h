// The numbers the usage-rate rule of a computer-controlled unit's skills and items reads for its
// "distance", "friendly-unit", "trap" and "ignited-trap" keys, each as a provider the rule calls
// when it evaluates the key. The providers hold references to the unit and the battle system,
// which outlive the evaluation. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// The master kind of the traps the trap keys count.
inline constexpr std::int32_t counted_trap_kind = 4;

using usage_count_t = std::function<unsigned()>;

// The corner Chebyshev distance between the player's area and the unit's; 0 without a player.
std::uint32_t player_distance(system_t& system, const unit::unit_t& unit);
// The live units (HP at least 1) of the unit's side, the unit itself included: by the party byte
// when the unit has one, else by the enemy byte; 0 for a unit of neither side.
std::uint32_t count_friendly_units(const unit::unit_t& unit, const system_t& system);
// The floor's traps of kind 4, and those of them not hidden.
std::uint32_t count_traps(const system_t& system);
std::uint32_t count_shown_traps(const system_t& system);

// The providers of the four keys.
usage_count_t distance_provider(system_t& system, const unit::unit_t& unit);
usage_count_t friendly_unit_provider(system_t& system, const unit::unit_t& unit);
usage_count_t trap_provider(system_t& system);
usage_count_t shown_trap_provider(system_t& system);

}  // namespace tovrane::battle::logic
