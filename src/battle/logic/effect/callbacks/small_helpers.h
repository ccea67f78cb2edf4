// Small helpers of the effect actions: every unit's condition icons as suborders of an act action
// (the silence effects), the zone's floor-object filter, and the replacement of a solely owned
// object. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::act {
class action_t;
}

namespace tovrane::battle::unit {
class lower_t;
}

namespace tovrane::battle::logic {

// The icons and passive marks of every unit of the battle, in key order, each computed afresh, as
// one condition suborder per unit at the end of the action's list; the cache of appended
// conditions is emptied first, also for a battle without units.
void push_actor_condition_sos(system_t& system, act::action_t& action);

// The zone's floor-object lookup: stops at the first object that is neither a trap of kind 4 with
// record kind 7 nor of kind 12, storing it in `found`.
std::function<bool(unit::lower_t&)> zone_object_filter(unit::lower_t*& found);

// Stores `object` in `holder` and destroys the object held before, if any.
template <class T>
void unique_ptr_reset(std::unique_ptr<T>& holder, std::unique_ptr<T> object) {
  holder = std::move(object);
}

}  // namespace tovrane::battle::logic
