// The one walk over the battle system's unit registry (the ally registry, `system_t::allies`):
// every question about the units on it is one call with a small body.
#pragma once

#include <functional>
#include <memory>

#include "battle/system/system.h"

namespace tovrane::battle::logic {

// A walk body: receives a live unit (held for the call) and answers true to stop the walk.
using live_unit_body = std::function<bool(const std::shared_ptr<unit::unit_t>&)>;

// Runs the body on each unit of the registry that still exists, in key order, and answers
// whether a body stopped the walk. Walks may nest: the outermost one erases the entries of units
// that are gone, a walk started from inside a body skips them. The walk depth is restored on
// every exit, also when a body throws.
bool for_each_live_unit(system_t& system, const live_unit_body& body);

}  // namespace tovrane::battle::logic
