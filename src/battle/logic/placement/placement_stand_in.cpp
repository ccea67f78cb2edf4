// The built-in placement helpers: least forms that answer until the battle logic's shared
// helpers install theirs. No unit swaps places here: every overlapping unit blocks.
#include <algorithm>

#include "battle/logic/placement/placement_helpers.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// Answers the placement questions from the battle's unit map and the floor's room rectangles
// alone. One object does this, and placement_helpers() returns it until set_placement_helpers
// installs another; passing null brings it back. The blocker search returns the first other unit
// whose half-open area overlaps, without looking at sides, holds or order.
bool stand_in_overlap(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class stand_in_helpers_t final : public placement_helpers_t {
 public:
  std::shared_ptr<unit::unit_t> swap_blocker(unit::unit_t& unit, const h_rect_t<int>& area) override {
    // A unit outside a battle has no map to search, so nothing blocks it.
    if (unit.system == nullptr) return nullptr;
    for (const auto& [id, other] : unit.system->units) {
      if (other != nullptr && other.get() != &unit && stand_in_overlap(other->area(), area)) return other;
    }
    return nullptr;
  }
  bool rect_in_room(const system_t& battle, const h_rect_t<int>& area) override {
    const stratum::floor_t* floor = battle.floor.floor.get();
    if (floor == nullptr) return false;
    return std::any_of(floor->roomRects.begin(), floor->roomRects.end(), [&area](const h_rect_t<int>& room) {
      return room.left <= area.left && area.right <= room.right && room.top <= area.top && area.bottom <= room.bottom;
    });
  }
  std::int32_t rect_distance(horizontal_t<int> cell, const h_rect_t<int>& rect) override {
    // The right and bottom edges are exclusive, so the last column and row lie one before them;
    // 64-bit values keep that subtraction and the gaps below from overflowing.
    const std::int64_t xs[2] = {rect.left, std::int64_t{rect.right} - 1}, ys[2] = {rect.top, std::int64_t{rect.bottom} - 1};
    std::int64_t best = INT64_MAX;
    for (const std::int64_t x : xs) {
      for (const std::int64_t y : ys) {
        const std::int64_t dx = x - cell.x, dy = y - cell.y;
        // Each corner cell counts by its larger axis gap, and the smallest wins: from (0, 0) to
        // columns 2-3 and rows 1-2, corner (2, 1) gives 2.
        best = std::min(best, std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
      }
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(best, INT32_MAX));
  }
};

placement_helpers_t*& installed_placement_helpers() {
  static placement_helpers_t* installed = nullptr;
  return installed;
}

}  // namespace

placement_helpers_t& placement_helpers() {
  static stand_in_helpers_t stand_in;
  placement_helpers_t* installed = installed_placement_helpers();
  return installed != nullptr ? *installed : stand_in;
}

void set_placement_helpers(placement_helpers_t* helpers) { installed_placement_helpers() = helpers; }

}  // namespace tovrane::battle::logic
