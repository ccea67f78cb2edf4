// The ids of the conditions a unit holds, as the change reports compare them, and the flag test
// over them.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/unit/unit.h"
#include "data/passive/passive_queries.h"

namespace tovrane::battle::logic {

// Ascending, each once; none for a unit without a condition table.
inline std::vector<std::int32_t> held_condition_ids(const unit::unit_t& unit) {
  const data::condition_passive_map* const held = unit.conditions();
  return held != nullptr ? data::condition_ids(*held) : std::vector<std::int32_t>{};
}

// Whether the unit holds a condition whose record has `bit` in its first flag byte (0x33).
inline bool holds_condition_flag(const unit::unit_t& unit, const std::uint8_t bit) {
  const data::condition_passive_map* const held = unit.conditions();
  if (held == nullptr) return false;
  for (const auto& [kind, entries] : held->groups()) {
    for (const data::condition_passive_t& entry : entries) {
      if (entry.condition != nullptr && (entry.condition->condition_flags1() & bit) != 0) return true;
    }
  }
  return false;
}

}  // namespace tovrane::battle::logic
