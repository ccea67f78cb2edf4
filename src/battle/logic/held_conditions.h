// The ids of the conditions a unit holds, as the change reports compare them.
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

}  // namespace tovrane::battle::logic
