// The registry walks of the turns and the action choice that ask the range code: which units the
// acting unit sees, and whether its default action reaches some unit. (The plain walks are
// `battle/logic/registry/walk_bodies.h`; these sit above the range code they call.)
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "battle/logic/registry/walk_bodies.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

// Units the acting unit sees, by the cell index of their top-left cell; equal keys keep the
// order in which they were met.
using in_view_map = std::multimap<std::int32_t, std::shared_ptr<unit::unit_t>>;

// Inserts every active unit (`is_active_unit`) that `is_in_view` accepts for the acting unit
// from the room (-1 a passage) with the view.
void collect_units_in_view(system_t& system, const unit::unit_t& acting, std::int32_t room, const unit::sight_t& view,
                           in_view_map& seen);
// Whether some active unit passes the same view test; the walk stops there.
bool any_unit_in_reach(system_t& system, const unit::unit_t& acting, std::int32_t room, const unit::sight_t& view);

// The relation test of the turn end's reach question (mode 2): whether `other` is a target for
// `unit`.
using unit_relation_test = std::function<bool(unit::unit_t& unit, unit::unit_t& other)>;
// Whether some other unit passes the relation test and has a cell of its area among the cells
// the unit's default action reaches; the walk stops there.
bool any_target_in_reach(system_t& system, unit::unit_t& unit, const unit_relation_test& relation);

}  // namespace tovrane::battle::logic
