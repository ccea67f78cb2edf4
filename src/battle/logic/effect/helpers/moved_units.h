// The units that moved during a step: one process-wide list of weak references, filled by the
// effects and drained by the turn's collection of moved units. Main thread only, no lock.
#pragma once

#include <memory>
#include <vector>

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

using moved_unit_list_t = std::vector<std::weak_ptr<unit::unit_t>>;

// The list itself (the collection empties it).
moved_unit_list_t& moved_unit_list();
// Appends a weak reference to the unit (a unit owned by no shared pointer appends an empty one).
void queue_moved_unit(unit::unit_t& unit);

namespace test {
void reset_moved_units();
}  // namespace test

}  // namespace tovrane::battle::logic
