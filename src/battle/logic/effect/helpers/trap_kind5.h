// The test for a trap of kind 5 (the kind that protects its cell) under a unit.
#pragma once

#include <cstdint>
#include <map>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {
class lower_t;
}

namespace tovrane::battle::logic {

class status_snapshot_t;

// The kind a trap's record gives it (int32 at 20 of its record).
inline constexpr std::int32_t protecting_trap_kind = 5;

// A trap whose record's kind is 5 (the floor-object scans of the removal and of the resolver).
bool trap_kind5_filter(const unit::lower_t& object);

// Only for a one-cell rectangle: whether a trap whose record's kind is 5 lies in that cell.
// Larger rectangles and an empty or unplaced one give false.
bool trap_kind5_at(system_t& system, const h_rect_t<int>& rect);

// The last cell asked for each snapshot and its answer: `trap_kind5_at` runs again only when the
// snapshot's unit stands on another cell.
class trap_kind5_memo {
 public:
  bool at(system_t& system, const status_snapshot_t& snapshot);

 private:
  struct entry_t {
    h_rect_t<int> area{};
    bool answer = false;
  };
  std::map<const status_snapshot_t*, entry_t> last_;
};

}  // namespace tovrane::battle::logic
