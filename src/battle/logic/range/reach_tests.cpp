// Reach and view tests over unit rectangles.
#include "battle/logic/range/reach_tests.h"

#include <algorithm>

#include "battle/logic/placement/unit_traits.h"
#include "battle/stratum/floor.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"

namespace tovrane::battle::logic {
namespace {

constexpr h_rect_t<int> no_unit_rect = {0, 0, 0, 0};

h_rect_t<int> reach_rect_of(const unit::unit_t* unit) { return unit != nullptr ? unit->area() : no_unit_rect; }

}  // namespace

bool rect_overlaps_grown(const h_rect_t<int>& rect, std::int32_t margin, const h_rect_t<int>& other) {
  const std::int64_t m = std::max(margin, 0);
  return std::int64_t{rect.left} - m < other.right && other.left < std::int64_t{rect.right} + m &&
         std::int64_t{rect.top} - m < other.bottom && other.top < std::int64_t{rect.bottom} + m;
}

bool rect_in_reach(const unit::unit_t* unit, const unit::unit_t* other, std::int32_t margin, bool follow_link) {
  std::shared_ptr<unit::unit_t> partner;
  if (follow_link && other != nullptr) {
    partner = linked_unit(*other);
    if (partner != nullptr) other = partner.get();
  }
  return rect_overlaps_grown(reach_rect_of(unit), margin, reach_rect_of(other));
}

bool thing_in_reach(const unit::unit_t* unit, const unit::object_t* thing, std::int32_t margin) {
  if (const auto* lower = dynamic_cast<const unit::lower_t*>(thing)) {
    const h_rect_t<int> area = reach_rect_of(unit);
    const std::int64_t m = std::max(margin, 0), x = lower->x, y = lower->z;
    return std::int64_t{area.left} - m <= x && x < std::int64_t{area.right} + m && std::int64_t{area.top} - m <= y &&
           y < std::int64_t{area.bottom} + m;
  }
  return rect_in_reach(unit, dynamic_cast<const unit::unit_t*>(thing), margin, false);
}

bool is_in_view(const unit::unit_t& viewer, const unit::unit_t& target, std::int32_t room, const unit::sight_t& view) {
  if (!view.whole_floor && room != -1 && target.system != nullptr && target.system->floor.floor) {
    const h_rect_t<int> area = target.area();
    if (stratum::grid_room_at(*target.system->floor.floor, {area.left, area.top}).first == room) return true;
  }
  return rect_overlaps_grown(viewer.area(), view.range, target.area());
}

}  // namespace tovrane::battle::logic
