// Holds between units: start and end, the release cell, displayed areas of carried units, and
// the hold's backup and relink.
#include "battle/unit/hug.h"

#include <cmath>

#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/tagged_numbers.h"
#include "tlib/sys/log.h"

namespace tovrane::battle::unit {
namespace {

// Ties two units together through one shared record that the holder owns in `hold` and the held
// unit only watches through `held_by`. The cells noted when a hold starts are compared again by
// release_cell to decide where the held unit comes down, so end_hold reads that cell as it takes
// the links apart. For a backup, the record goes out as nine numbers in a fixed order and comes
// back without links; relink_hold then maps the stored ids to live units and puts the stored cells
// back over the freshly taken ones.
constexpr float half_pi = 1.5707964f;
constexpr float full_turn = 6.2831855f;

// The cast is needed because the weak reference is typed to the base object. The result is null
// when no shared pointer owns the unit, which is also the case during its construction and
// destruction.
std::shared_ptr<unit_t> self_of(unit_t& unit) {
  return std::static_pointer_cast<unit_t>(unit.weak_from_this().lock());
}

// The direction 0-7 from centre `from` to centre `to`; 0 for coinciding centres or no angle.
std::int32_t direction_between(stratum::grid_fpoint from, stratum::grid_fpoint to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  // The negated comparison also catches NaN. The limit applies to the squared distance, so centres
  // up to 0.1 apart count as coinciding.
  if (!(dx * dx + dy * dy > 0.01f)) return 0;
  // The added quarter turn makes direction 0 point to smaller y: (0, -1) gives angle 0 and
  // direction 0, (1, 0) gives 2, (0, 1) gives 4 and (-1, 0) gives 6.
  float angle = std::fmod(std::atan2(dy, dx) + half_pi, full_turn);
  if (angle < 0.0f) angle += full_turn;
  const float step = std::nearbyint(angle * 8.0f / full_turn);
  // Casting a non-finite float to an integer is undefined, so this test has to precede the cast.
  if (!std::isfinite(step)) return 0;
  // An angle just below a full turn rounds up to 8, which the remainder wraps to direction 0.
  const auto dir = static_cast<std::int32_t>(step) % 8;
  return dir >= 0 && dir < 8 ? dir : 0;
}

}  // namespace

std::shared_ptr<hug_t> start_hold(unit_t& holder, unit_t& held) {
  drop_hold_links(held);
  drop_hold_links(holder);
  auto hold = std::make_shared<hug_t>();
  hold->holder_id = holder.id;
  hold->holder = self_of(holder);
  hold->held_id = held.id;
  hold->held = self_of(held);
  const h_rect_t<int> holder_area = holder.has_area_t::area;
  // Start and current cell begin equal, which release_cell reads as "the holder has not moved".
  hold->holder_x = hold->start_x = holder_area.left;
  hold->holder_z = hold->start_z = holder_area.top;
  // The displayed area is used because the held unit may be carried, and its own area then differs
  // from where it is shown. The call may also drop expired carriers from the held unit.
  const h_rect_t<int> shown = display_area(held);
  hold->held_x = shown.left;
  hold->held_z = shown.top;
  hold->dir = direction_between(stratum::grid_rect_center(holder_area), stratum::grid_rect_center(shown));
  held.held_by = hold;
  holder.hold = hold;
  return hold;
}

hold_facing_t start_hold_facing(unit_t& holder, unit_t& held) {
  hold_facing_t result{start_hold(holder, held), -1};
  const std::int32_t dir = result.hold->dir;
  // Half a turn is four of the eight steps: a held unit in direction 6 from the holder faces (6 +
  // 4) % 8 = 2, back towards it.
  if (dir >= 0 && dir < 8) result.facing = (dir + 4) % 8;
  return result;
}

hold_end_t end_hold(std::shared_ptr<hug_t>& hold) {
  const std::shared_ptr<hug_t> record = hold;  // `hold` is the holder's member, cleared below
  if (!record) return {};
  std::shared_ptr<unit_t> held = record->held.lock();
  std::shared_ptr<unit_t> holder = record->holder.lock();
  const horizontal_t<int> cell = release_cell(*record);
  hold.reset();
  if (!held) return {};
  // Needed even though the holder's member is already cleared: `record` still keeps the hold alive
  // here, so `held_by` would not have expired yet.
  held->held_by.reset();
  return {cell.x, cell.y, std::move(holder), std::move(held)};
}

void drop_hold_links(unit_t& unit) {
  unit.hold.reset();
  unit.held_by.reset();
}

void end_hold_of_ending_unit(unit_t& held) {
  const std::shared_ptr<hug_t> hold = held.held_by.lock();
  if (!hold) return;
  // The comparison spares a newer hold that the holder may have started on another unit since.
  if (const std::shared_ptr<unit_t> holder = hold->holder.lock(); holder && holder->hold == hold) holder->hold.reset();
}

horizontal_t<int> release_cell(const hug_t& hold) {
  // With start (4, 7) and the holder still at (4, 7), the stored held cell is returned. Once the
  // holder is at (6, 7), the offset of `dir` is added to (6, 7). A holder that comes back to its
  // start cell counts as unmoved again.
  if (hold.holder_x == hold.start_x && hold.holder_z == hold.start_z) return {hold.held_x, hold.held_z};
  const stratum::grid_offset offset = stratum::dir_offset(hold.dir);
  return {hold.holder_x + offset.dx, hold.holder_z + offset.dy};
}

h_rect_t<int> held_area(const hug_t& hold) {
  const horizontal_t<int> cell = release_cell(hold);
  const std::shared_ptr<unit_t> held = hold.held.lock();
  // Without the held unit its size is unknown, so a single cell is returned.
  if (!held) return {cell.x, cell.y, cell.x + 1, cell.y + 1};
  const h_rect_t<int>& area = held->has_area_t::area;
  return {cell.x, cell.y, cell.x + (area.right - area.left), cell.y + (area.bottom - area.top)};
}

h_rect_t<int> display_area(unit_t& unit) {
  const h_rect_t<int>& area = unit.has_area_t::area;
  while (!unit.carriers.empty()) {
    // The last entry wins. An expired one is popped and the entry before it tried, so the loop
    // ends at a live carrier or an empty list. The locked pointer keeps the carrier alive while
    // its cell is read.
    if (const std::shared_ptr<const carrier_t> carrier = unit.carriers.back().lock()) {
      return {carrier->x, carrier->z, carrier->x + (area.right - area.left), carrier->z + (area.bottom - area.top)};
    }
    unit.carriers.pop_back();
  }
  return area;
}

bool relink_hold(unit_t& unit, const id_map_t& ids) {
  const std::shared_ptr<hug_t> old = unit.hold;  // start_hold replaces the member
  // A unit that is itself held keeps its `hold` untouched here and is not linked again.
  if (!old || !unit.held_by.expired()) return false;
  // Only ids of units that were stored together map: an id the map lacks (a unit gone before the
  // backup) may since have been handed to another unit, which must not be held instead.
  const auto holder_at = ids.find(old->holder_id);
  const auto held_at = ids.find(old->held_id);
  std::shared_ptr<unit_t> partner;
  // Both ids must map, and the holder's must lead to this very unit: with stored holder id 12 and
  // a map entry 12 to 40, the unit's id has to be 40.
  if (holder_at != ids.end() && held_at != ids.end() && holder_at->second == unit.id && unit.system != nullptr) {
    old->holder_id = holder_at->second;
    old->held_id = held_at->second;
    const auto found = unit.system->units.find(old->held_id);
    if (found != unit.system->units.end()) partner = found->second;
  }
  if (!partner) {
    drop_hold_links(unit);
    return false;
  }
  const std::shared_ptr<hug_t> hold = start_hold(unit, *partner);
  // start_hold has just taken the cells and direction from the present positions. The stored
  // values replace them so that release_cell answers as it did before the backup; the ids stay
  // those of the live units.
  hold->dir = old->dir;
  hold->holder_x = old->holder_x;
  hold->holder_z = old->holder_z;
  hold->start_x = old->start_x;
  hold->start_z = old->start_z;
  hold->held_x = old->held_x;
  hold->held_z = old->held_z;
  return true;
}

std::shared_ptr<hug_t> hold_from_backup(const value_array& values) {
  const auto value = [&](std::size_t index, std::int32_t fallback) {
    return index < values.size() ? data::tdl_value_to_int_or(values[index], fallback) : fallback;
  };
  auto hold = std::make_shared<hug_t>();
  // The indices must match the order in which write_hold writes, with the held unit's id first.
  hold->held_id = value(0, 0);
  hold->holder_id = value(1, 0);
  hold->dir = value(2, -1);
  hold->holder_x = value(3, -1);
  hold->holder_z = value(4, -1);
  // The start default of -2 differs from the holder default of -1, so a record lacking these
  // values counts as moved instead of releasing at the held cell.
  hold->start_x = value(5, -2);
  hold->start_z = value(6, -2);
  hold->held_x = value(7, -1);
  hold->held_z = value(8, -1);
  for (const std::int32_t cell : {hold->holder_x, hold->holder_z, hold->start_x, hold->start_z, hold->held_x, hold->held_z}) {
    if (stored_cell_in_range(cell)) continue;
    LogPrintfA("hold backup refused: cell value %d out of range.", cell);
    return nullptr;
  }
  return hold;
}

void write_hold(value_writer& array, const hug_t& hold) {
  // hold_from_backup reads these by position, so reordering them or inserting a value would make
  // existing backups load wrongly.
  for (const std::int32_t value : {hold.held_id, hold.holder_id, hold.dir, hold.holder_x, hold.holder_z,
                                   hold.start_x, hold.start_z, hold.held_x, hold.held_z}) {
    data::tdl_write_signed(array, value);
  }
}

}  // namespace tovrane::battle::unit
