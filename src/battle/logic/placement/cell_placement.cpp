// Cell placement and step tests.
#include "battle/logic/placement/cell_placement.h"

#include <cmath>
#include <optional>

#include "battle/logic/placement/placement_helpers.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

constexpr float placement_one_degree = 0.017453292f;
constexpr float placement_eighth_turn = 0.78539819f;  // pi / 4 in single precision
constexpr float placement_full_turn = 6.2831855f;

// Right and bottom are exclusive, so rectangles that only share an edge do not overlap: columns 0
// to 2 and 2 to 4 are apart.
bool placement_overlap(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The rectangle moved by the offset, or none when a side would leave the 32-bit range.
std::optional<h_rect_t<int>> placement_moved_rect(const h_rect_t<int>& rect, std::int64_t dx, std::int64_t dy) {
  // The sums are made in 64 bits, so a side near the 32-bit limit is detected instead of
  // overflowing.
  const std::int64_t sides[4] = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
  for (const std::int64_t side : sides) {
    if (side < INT32_MIN || side > INT32_MAX) return std::nullopt;
  }
  return h_rect_t<int>{static_cast<int>(sides[0]), static_cast<int>(sides[1]), static_cast<int>(sides[2]),
                       static_cast<int>(sides[3])};
}

std::optional<h_rect_t<int>> stepped_rect(const unit::unit_t& unit, std::int32_t direction) {
  const stratum::grid_offset step = stratum::dir_offset(direction);
  return placement_moved_rect(unit.area(), step.dx, step.dy);
}

// A unit without a battle system has no floor, and `rect_all_open` then refuses every rectangle
// that is not empty.
const stratum::floor_t* placement_floor(const unit::unit_t& unit) {
  return unit.system != nullptr ? unit.system->floor.floor.get() : nullptr;
}

// -1 or +1: the side of the direction that the wanted angle lies on, when it lies more than a
// degree away from the direction's own angle; 0 otherwise (NaN included).
std::int32_t angle_side(std::int32_t direction, float wanted_angle) {
  // The remainder wraps the difference into half a turn either way, so the sides stay right across
  // the zero angle. For direction 7 and a wanted angle of 0 the raw difference is about -5.5,
  // which wraps to about +0.79 and gives side 1.
  const float difference =
      std::remainder(wanted_angle - static_cast<float>(direction) * placement_eighth_turn, placement_full_turn);
  // The test is negated because a comparison with NaN is false; that sends NaN to 0 as well.
  if (!(std::fabs(difference) > placement_one_degree)) return 0;
  return difference > 0.0f ? 1 : -1;
}

// The slide of a diagonal step whose two orthogonal neighbours both take the unit.
std::int32_t slide_between(unit::unit_t& player, std::int32_t direction, std::int32_t side) {
  // The neighbour needs no second test here: `slide_step` calls this only after both neighbours
  // took the unit in mode 0, and an orthogonal step has no corner condition.
  if (side != 0) return stratum::rotate_direction8(direction, side);
  const h_rect_t<int> area = player.area();
  if (std::int64_t{area.right} - area.left > 1 || std::int64_t{area.bottom} - area.top > 1) return -1;
  if (player.system == nullptr) return -1;
  const std::int32_t a = stratum::rotate_direction8(direction, -1), b = stratum::rotate_direction8(direction, 1);
  const std::optional<h_rect_t<int>> rect_a = stepped_rect(player, a), rect_b = stepped_rect(player, b);
  if (!rect_a || !rect_b) return -1;
  placement_helpers_t& helpers = placement_helpers();
  const bool in_a = helpers.rect_in_room(*player.system, *rect_a), in_b = helpers.rect_in_room(*player.system, *rect_b);
  if (in_a == in_b) return -1;
  // Exactly one neighbour is in a room at this point, and the one that matches the unit's present
  // state wins. A unit in a passage with `a` in a room and `b` outside takes `b`, so it stays in
  // the passage.
  const std::int32_t agreeing = in_a == helpers.rect_in_room(*player.system, area) ? a : b;
  return step_test(player, agreeing, 0) ? agreeing : -1;
}

}  // namespace

bool rect_all_open(const stratum::floor_t* floor, const h_rect_t<int>& rect) {
  // Tested before the floor pointer, so an empty rectangle is open even when there is no floor.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return true;
  if (floor == nullptr || rect.left < 0 || rect.top < 0 || rect.right > floor->tipW || rect.bottom > floor->tipH) {
    return false;  // some cell lies outside the floor
  }
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    for (std::int32_t x = rect.left; x < rect.right; ++x) {
      if (stratum::cell_at(*floor, {x, y}).flag == 0) return false;
    }
  }
  return true;
}

bool can_stand_on(unit::unit_t& unit, std::int32_t mode, const h_rect_t<int>& rect, hidden_unit_list* met_hidden) {
  if (!rect_all_open(placement_floor(unit), rect)) return false;
  // A unit without a system gets this far only with an empty rectangle, since the floor test has
  // refused the others.
  if (mode == 2 || unit.system == nullptr) return true;
  // Returns false in every case so that callers can return its result directly. The search stops
  // at the first blocker, so one call adds at most one unit to `met_hidden`, and earlier entries
  // are kept.
  const auto blocked_by = [met_hidden](const std::shared_ptr<unit::unit_t>& blocker) {
    if (met_hidden != nullptr && is_hidden_unit(*blocker) && !master_flags::passable(blocker->info)) {
      met_hidden->push_back(blocker);
    }
    return false;
  };
  if (mode == 0 && party_byte(unit) != 0) {
    const std::shared_ptr<unit::unit_t> blocker = placement_helpers().swap_blocker(unit, rect);
    return blocker == nullptr || blocked_by(blocker);
  }
  const bool ghost = master_flags::ghost_walker(unit.info);
  for (const auto& [id, other] : unit.system->units) {
    // The unit itself is skipped because a unit wider than one cell still overlaps its old area
    // after a single step.
    if (other == nullptr || other.get() == &unit || !placement_overlap(other->area(), rect)) continue;
    if (mode == 1) {
      if (!is_valet(*other) || linked_unit(*other) != nullptr || link_record_active(*other)) return blocked_by(other);
    } else if (!(ghost && master_flags::passable(other->info))) {
      return blocked_by(other);
    }
  }
  return true;
}

bool step_test(unit::unit_t& unit, std::int32_t direction, std::int32_t mode, hidden_unit_list* met_hidden) {
  const std::optional<h_rect_t<int>> target = stepped_rect(unit, direction);
  if (!target || !can_stand_on(unit, mode, *target, met_hidden)) return false;
  // Even directions are orthogonal and are finished here. A diagonal must not cut a corner: from
  // (4, 4) with a step of (1, 1), cells (5, 4) and (4, 5) must be open too. Only their floor
  // counts, not units standing there.
  if (direction < 0 || direction > 7 || direction % 2 == 0) return true;
  const stratum::grid_offset step = stratum::dir_offset(direction);
  const std::optional<h_rect_t<int>> across = placement_moved_rect(unit.area(), step.dx, 0);
  const std::optional<h_rect_t<int>> along = placement_moved_rect(unit.area(), 0, step.dy);
  const stratum::floor_t* floor = placement_floor(unit);
  return across && along && rect_all_open(floor, *across) && rect_all_open(floor, *along);
}

bool place_test(unit::unit_t& unit, std::int32_t mode, horizontal_t<int> position, hidden_unit_list* met_hidden) {
  const std::optional<h_rect_t<int>> rect = placement_moved_rect({0, 0, unit.size, unit.size}, position.x, position.y);
  return rect && can_stand_on(unit, mode, *rect, met_hidden);
}

bool is_cell_placeable(system_t& battle, horizontal_t<int> cell, std::int32_t master_id, std::int32_t size,
                       std::int32_t mode, bool exit_rule, const unit::lower_predicate* object_filter) {
  // At least one cell is tested, so the rectangle is never empty. Passing the floor test below
  // therefore proves that the floor exists and that `cell` lies on it, which the exit rule relies
  // on when it dereferences `floor`.
  const std::int32_t side = size < 1 ? 1 : size;
  const std::optional<h_rect_t<int>> rect = placement_moved_rect({0, 0, side, side}, cell.x, cell.y);
  const stratum::floor_t* floor = battle.floor.floor.get();
  if (!rect || !rect_all_open(floor, *rect)) return false;
  const info::unitinf_t* record = info::unitinf_find(master_id);
  if (mode == 1) {
    const bool ghost = master_flags::ghost_walker(record);
    for (const auto& [id, other] : battle.units) {
      if (other == nullptr || !placement_overlap(other->area(), *rect)) continue;
      if (!(ghost && master_flags::passable(other->info))) return false;
    }
  } else if (mode >= 3 && mode <= 12) {
    const unit::lower_predicate any_object = [](const unit::lower_t&) { return true; };
    // A missing filter and an empty function both fall back to the predicate that accepts every
    // object.
    if (battle.cells.any_in_rect(*rect, object_filter != nullptr && *object_filter ? *object_filter : any_object)) {
      return false;
    }
    for (const auto& [id, other] : battle.units) {
      if (other != nullptr && placement_overlap(other->area(), *rect) && master_flags::passable(other->info)) return false;
    }
  }
  if (!exit_rule) return true;
  // The exit rule looks at the top-left cell alone, whatever the size. Room numbers on cells start
  // at 1, hence the `room - 1` for the exit lookup; zero or less means a passage.
  const std::int32_t room = stratum::cell_at(*floor, cell).room;
  if (room <= 0) {
    for (std::int32_t direction = 0; direction < 8; ++direction) {
      const stratum::grid_offset step = stratum::dir_offset(direction);
      if (stratum::cell_at(*floor, {cell.x + step.dx, cell.y + step.dy}).room > 0) return false;
    }
    return true;
  }
  for (const stratum::grid_no exit : stratum::room_exit_cells(battle.floor, room - 1)) {
    const horizontal_t<int> at = stratum::grid_cell_from_index(exit);
    // Horizontal and vertical distances are added, so an exit at (5, 5) refuses itself and (5, 6)
    // but leaves the diagonal neighbour (6, 6) alone.
    const std::int64_t dx = std::int64_t{at.x} - cell.x, dy = std::int64_t{at.y} - cell.y;
    if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= 1) return false;
  }
  return true;
}

bool is_cell_placeable(const placement_query_t& query, horizontal_t<int> cell) {
  return query.battle != nullptr && is_cell_placeable(*query.battle, cell, query.master_id, query.size, query.mode,
                                                      query.exit_rule, query.object_filter);
}

bool placeable_for_record(system_t& battle, std::int32_t master_id, std::int32_t size, std::int32_t x,
                          std::int32_t z) {
  const info::unitinf_t* record = info::unitinf_find(master_id);
  // An unknown master id falls back to mode 0, which tests only the floor.
  return is_cell_placeable(battle, {x, z}, master_id, size, record != nullptr ? record->type() : 0, false);
}

std::int32_t slide_step(unit::unit_t& player, std::int32_t direction, float wanted_angle) {
  if (direction < 0 || direction > 7) return -1;
  if (step_test(player, direction, 1)) return direction;
  const std::optional<h_rect_t<int>> moved = stepped_rect(player, direction);
  if (!moved || player.system == nullptr) return -1;
  // Any unit on the target other than a valet stops the step outright; sliding is left for steps
  // blocked by the floor or by valets.
  for (const auto& [id, other] : player.system->units) {
    if (other != nullptr && other.get() != &player && placement_overlap(other->area(), *moved) && !is_valet(*other)) {
      return -1;
    }
  }
  const std::int32_t side = angle_side(direction, wanted_angle);
  const auto takes_unit = [&player](std::int32_t d) {
    const std::optional<h_rect_t<int>> rect = stepped_rect(player, d);
    return rect && can_stand_on(player, 0, *rect);
  };
  if (direction % 2 == 0) {
    // An orthogonal step slides only towards a clear side. For direction 2 (about 1.57) and a
    // wanted angle of 1.4 the side is -1 and direction 1 is tried; with side 0 the rotation would
    // give back the blocked direction, so it is refused.
    const std::int32_t slid = stratum::rotate_direction8(direction, side);
    return side != 0 && takes_unit(slid) ? slid : -1;
  }
  const std::int32_t a = stratum::rotate_direction8(direction, -1), b = stratum::rotate_direction8(direction, 1);
  const bool a_takes = takes_unit(a), b_takes = takes_unit(b);
  // The wanted angle matters only when both neighbours take the unit. With just one free, that one
  // is used even if the angle points to the other side.
  if (a_takes && b_takes) return slide_between(player, direction, side);
  if (a_takes) return step_test(player, a, 0) ? a : -1;
  if (b_takes) return step_test(player, b, 0) ? b : -1;
  return -1;
}

}  // namespace tovrane::battle::logic
