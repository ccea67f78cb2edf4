// The corner of a multi-cell unit moved under its figure, and area origins and moves.
#include "battle/logic/effect/helpers/relocation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/act/action.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// Units span a few cells; an area wider than this is taken as damaged and left alone rather
// than scanned cell by cell.
constexpr std::int64_t relocatable_extent = 64;

}  // namespace

horizontal_t<int> area_origin(const unit::object_t& object) {
  const h_rect_t<int> area = object.area();
  return {area.left, area.top};
}

void move_area_to(unit::unit_t& unit, const horizontal_t<int> cell) {
  const h_rect_t<int> area = unit.area();
  // The size comes from the area copied before the write, so width and height survive: {2, 3, 4,
  // 6} moved to (10, 10) becomes {10, 10, 12, 13}.
  unit.has_area_t::area = {cell.x, cell.y, cell.x + (area.right - area.left), cell.y + (area.bottom - area.top)};
}

bool relocate_unit(unit::unit_t& unit, const stratum::grid_fpoint figure, const relocated_t& moved) {
  const h_rect_t<int> area = unit.has_area_t::area;
  if (area.left == act::unset_word || std::isnan(figure.x) || std::isnan(figure.y)) return false;
  // The extents are taken in 64 bits, so corners far apart cannot overflow the subtraction before
  // the limit is tested.
  const std::int64_t width = std::int64_t{area.right} - area.left;
  const std::int64_t height = std::int64_t{area.bottom} - area.top;
  // Both sides must be at most 1 to count as a single cell; a 1 by 3 unit goes on to the scan.
  if ((width <= 1 && height <= 1) || width > relocatable_extent || height > relocatable_extent) return false;
  horizontal_t<int> best{area.left, area.top};
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    for (std::int32_t x = area.left; x < area.right; ++x) {
      const double dx = x - static_cast<double>(figure.x);
      const double dy = y - static_cast<double>(figure.y);
      const double distance = dx * dx + dy * dy;
      // Strict less keeps the earlier cell of a tie in row order. For area {4, 4, 6, 6} and figure
      // (5.2, 4.4) the squared distances are 1.6, 0.2, 1.8 and 0.4, so (5, 4) wins and the area
      // becomes {5, 4, 7, 6}.
      if (distance < best_distance) {
        best_distance = distance;
        best = {x, y};
      }
    }
  }
  if (best.x == area.left && best.y == area.top) return false;
  unit.has_area_t::area = {best.x, best.y, static_cast<std::int32_t>(best.x + width),
                           static_cast<std::int32_t>(best.y + height)};
  // The area is already written here, so the callback reads the new one from the unit and gets the
  // old one as its argument; an empty callback is skipped.
  if (moved) moved(unit, area);
  return true;
}

bool relocate_unit_in_act(act::action_t& action, unit::unit_t& unit, const stratum::grid_fpoint figure) {
  const bool relocated = relocate_unit(unit, figure, [&action](unit::unit_t& u, const h_rect_t<int>& old_area) {
    const auto id = static_cast<gameid::UNIT_ID>(u.id);
    const h_rect_t<int> now = u.has_area_t::area;
    // The first match wins: a unit that is both user and subject has its new area written to the
    // user only.
    if (action.user.unit == id) {
      action.user_area = now;
      return;
    }
    const auto subject = std::find_if(action.subjects.begin(), action.subjects.end(),
                                      [id](const act::subject_t& s) { return s.unit == id; });
    if (subject != action.subjects.end()) {
      subject->area_after = now;
      return;
    }
    const auto [entry, added] = action.followers.try_emplace(id, u);
    // The entry is made from a unit that has already moved, so the start must come from old_area.
    // An existing entry keeps its first start, which makes several moves in one act read as a
    // single one.
    if (added) entry->second.area_before = old_area;
    entry->second.area_after = now;
  });
  queue_moved_unit(unit);
  return relocated;
}

}  // namespace tovrane::battle::logic
