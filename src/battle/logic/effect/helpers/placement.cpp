// The placement helpers: a unit off the board and back, with its act orders.
#include "battle/logic/effect/helpers/placement.h"

#include <optional>
#include <set>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

// The status comparison's two forms (`logic/report/status_reports.h`, a folder above this one).
void report_unit_change_ex(act::action_t& action, unit::unit_t& unit, const std::vector<std::int32_t>& before,
                           const std::vector<std::int32_t>& after, const std::set<std::int32_t>& excluded,
                           std::uint8_t end_text_variant, const std::int32_t& default_timing);
// Declared by hand, so the parameters must match the definition exactly. A difference would
// declare another overload, which compiles here and fails only at link time.
void report_unit_change(std::vector<std::shared_ptr<act::order_t>>& orders, unit::unit_t& unit,
                        const std::vector<std::int32_t>& before, const std::vector<std::int32_t>& after,
                        const std::set<std::int32_t>& excluded, const std::shared_ptr<unit::unit_t>& source,
                        std::uint8_t end_text_variant, std::int32_t expiry);

namespace {

constexpr std::int32_t hug_condition = 0x24000007;
// Negative on purpose: `return_unit_to_board` knows a lifted unit by a left or top below 0.
constexpr std::int32_t off_board_corner = -100;

// A link at either end counts, whether the unit has a hold of its own or its lock is held by
// another.
bool holds_hug_link(const unit::unit_t& unit) { return unit.hold != nullptr || unit.lock_held_by() != nullptr; }


// Removes the hug condition; the ids before when it went.
std::optional<std::vector<std::int32_t>> remove_hug_condition(unit::unit_t& unit) {
  // Without a link the conditions are not touched at all, even if the unit has the hug condition.
  if (!holds_hug_link(unit)) return std::nullopt;
  // Must be read before the filter runs, because the reports find the lost condition by comparing
  // the ids before with those after.
  std::vector<std::int32_t> before = held_condition_ids(unit);
  // An empty answer also covers a filter that removed nothing, so the callers report only a real
  // change.
  if (!unit.filter_conditions(hug_condition).changed) return std::nullopt;
  return before;
}

bool on_unit_map(const system_t& system, const unit::unit_t& unit) {
  const auto found = system.units.find(unit.id);
  // Compares the object as well as the id: a different unit object stored under the same id does
  // not count.
  return found != system.units.end() && found->second.get() == &unit;
}

bool unit_area_holds(const h_rect_t<int>& area, const horizontal_t<int> cell) {
  // Right and bottom are exclusive: an area from 2 to 4 holds x 2 and 3, but not 4.
  return area.left <= cell.x && cell.x < area.right && area.top <= cell.y && cell.y < area.bottom;
}

}  // namespace

bool release_hug_link(act::action_t& action, unit::unit_t& unit) {
  const auto before = remove_hug_condition(unit);
  if (!before) return false;
  // The condition is already gone at this point, so the second id list is the state after the
  // release.
  report_unit_change_ex(action, unit, *before, held_condition_ids(unit), {}, hug_release_reason, 0);
  return true;
}

bool release_hug_link(std::vector<std::shared_ptr<act::order_t>>& orders, unit::unit_t& unit,
                      const std::shared_ptr<unit::unit_t>& source) {
  const auto before = remove_hug_condition(unit);
  if (!before) return false;
  report_unit_change(orders, unit, *before, held_condition_ids(unit), {}, source, hug_release_reason, 0);
  return true;
}

// The unit stays in the system's unit map and only its area changes, which is how `place_unit` can
// find it again by id. A unit that is not on the map is refused before anything is touched.
bool take_off_board(system_t& system, act::action_t& action, unit::unit_t& unit) {
  if (!on_unit_map(system, unit)) return false;
  release_hug_link(action, unit);
  const h_rect_t<int> area = unit.has_area_t::area;
  // Keeps width and height, which the return needs to rebuild the area: a unit from 3 to 5 goes to
  // -100 to -98.
  unit.has_area_t::area = {off_board_corner, off_board_corner, off_board_corner + (area.right - area.left),
                           off_board_corner + (area.bottom - area.top)};
  action.direction = unit.dir;
  return true;
}

bool find_free_placement(system_t& system, const unit::unit_t& unit, const horizontal_t<int> cell) {
  const std::int32_t master = unit.info != nullptr ? unit.info->id() : 0;
  if (!placeable_for_record(system, master, unit.size, cell.x, cell.y)) return false;
  for (const auto& [id, other] : system.units) {
    // The unit itself is skipped, so its own area cannot block its placement.
    if (other != nullptr && other.get() != &unit && unit_area_holds(other->area(), cell)) return false;
  }
  return true;
}

placement_change_t return_unit_to_board(system_t& system, unit::unit_t& unit, const horizontal_t<int> preferred) {
  h_rect_t<int> area = unit.has_area_t::area;
  // A unit already on the board is left where it is, and the answer carries its present area.
  if (area.left >= 0 && area.top >= 0) return {false, area, true, unit.dir};
  horizontal_t<int> cell = preferred;
  if (!find_free_placement(system, unit, cell)) {
    // The search runs only when the preferred cell fails, and it judges each candidate by the same
    // test.
    const found_cell_t searched = find_free_cell(
        preferred, unit.dir, [&](const horizontal_t<int> c) { return find_free_placement(system, unit, c); }, 0,
        std::nullopt);
    // With no free cell the unit stays off the board, and the area in the answer is still the
    // negative one.
    if (!searched.found) return {false, area, true, unit.dir};
    cell = {searched.x, searched.y};
  }
  // The old area supplies the size and the cell the new corner: -100 to -98 placed at x 4 becomes
  // 4 to 6.
  area = {cell.x, cell.y, cell.x + (area.right - area.left), cell.y + (area.bottom - area.top)};
  unit.has_area_t::area = area;
  return {true, area, true, unit.dir};
}

placement_change_t place_unit(system_t& system, act::action_t& action, const std::int32_t unit_id,
                              const horizontal_t<int> preferred) {
  const auto found = system.units.find(unit_id);
  // An unknown id or an empty entry gives a default change and leaves the act's area and direction
  // as they were.
  if (found == system.units.end() || found->second == nullptr) return {};
  const placement_change_t change = return_unit_to_board(system, *found->second, preferred);
  // Written even when the unit did not move, so the act carries its actual area in that case too.
  action.target_area = change.area;
  action.direction = change.facing;
  return change;
}

void install_placement_steps() {
  // Fills a slot in the shared step table, so it has to run before anyone relies on that step. A
  // unit that belongs to no system gets a default change.
  reservation_steps().lift_and_replace_unit = [](unit::unit_t& unit, const horizontal_t<int> cell) {
    return unit.system != nullptr ? return_unit_to_board(*unit.system, unit, cell) : placement_change_t{};
  };
}

// Reads the place and facing at the moment of the call, so call it after the move that the order
// is to show.
std::unique_ptr<act::imm_move_t> make_imm_move(const unit::unit_t& unit) {
  auto order = std::make_unique<act::imm_move_t>(0);
  order->figure = static_cast<gameid::UNIT_ID>(unit.id);
  order->position = {unit.area().left, unit.area().top};
  order->direction = unit.dir;
  return order;
}

std::vector<std::int32_t> collect_floor_objects_of(system_t& system, const std::int32_t unit_id) {
  std::vector<std::int32_t> ids;
  const auto found = system.units.find(unit_id);
  if (found == system.units.end() || found->second == nullptr) return ids;
  const h_rect_t<int> area = found->second->area();
  for (const unit::cell_entry& entry : system.cells.entries()) {
    // An object belongs to the unit's area by its top-left corner alone, whatever its own size.
    if (entry.object != nullptr && unit_area_holds(area, {entry.object->area().left, entry.object->area().top})) ids.push_back(entry.object->id);
  }
  return ids;
}

void push_del_unit_actor(std::vector<std::shared_ptr<act::order_t>>& orders, system_t& system,
                         const unit::unit_t& unit) {
  // One order per object found, naming both the object and the unit. The objects are not removed
  // here, and a unit id that is not on the map adds no orders.
  for (const std::int32_t id : collect_floor_objects_of(system, unit.id)) {
    std::shared_ptr<act::del_unit_actor_t> order = make_del_unit_actor(static_cast<gameid::UNIT_ID>(id));
    order->unit = static_cast<gameid::UNIT_ID>(unit.id);
    orders.push_back(std::move(order));
  }
}

}  // namespace tovrane::battle::logic
