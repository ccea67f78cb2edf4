// Units spawned from a struck target: a successor of another kind, the parts of a split, and a
// listed set of replacements. Each brings its units onto the floor behind the target, gives them
// their HP, shows them in the act order and erases the target's figure; when no unit at all could
// be made the target stays as it was.
#pragma once

#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/status_snapshot.h"

namespace tovrane::battle::logic {

// Units effects brought onto the floor since the turn bookkeeping last read and emptied the list
// (one list for the process, main thread only).
std::vector<std::weak_ptr<unit::unit_t>>& new_unit_list();

// `target` may be an element of the act order's subject list (new subjects join it).
void spawn_successor(act::action_t& action, act::subject_t& target, status_snapshot_t& snapshot);
void spawn_split(act::action_t& action, act::subject_t& target, status_snapshot_t& snapshot);
// The listed units near the best loop cell behind the target, each with its own maximum HP times
// the request's ratio (at least 1) while the ratio is below 1.0.
void spawn_replacements(act::action_t& action, act::subject_t& target, status_snapshot_t& snapshot);

}  // namespace tovrane::battle::logic
