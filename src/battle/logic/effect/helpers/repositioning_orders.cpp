// The orderings of the repositioning, the combining and the equipment drop.
#include "battle/logic/effect/helpers/repositioning_orders.h"

#include <algorithm>

#include "battle/logic/placement/placement_helpers.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// Right and bottom are exclusive: {2, 2, 4, 4} covers (3, 3) but not (4, 4), and an area without
// width or height covers nothing.
bool area_covers_cell(const h_rect_t<int>& area, const horizontal_t<int> cell) {
  return cell.x >= area.left && cell.x < area.right && cell.y >= area.top && cell.y < area.bottom;
}

ally_order_key_t slot_order_key(const valet_slot_t& slot) {
  return slot.unit != nullptr ? ally_order_key(*slot.unit) : ally_order_key_t{};
}

// "a comes before b" for each facing 0..7.
bool cell_before_for_facing(const std::int32_t facing, const horizontal_t<int>& a, const horizontal_t<int>& b) {
  // Every case is a strict comparison, as std::sort requires. Even facings compare one axis, so
  // cells level on it count as equal; odd ones add the second axis. Facing 1 puts (3, 1), (2, 5),
  // (2, 4) in the order (2, 4), (2, 5), (3, 1).
  switch (facing) {
    case 0: return a.x < b.x;
    case 1: return a.x < b.x || (a.x == b.x && a.y < b.y);
    case 2: return a.y < b.y;
    case 3: return a.y < b.y || (a.y == b.y && a.x > b.x);
    case 4: return a.x > b.x;
    case 5: return a.x > b.x || (a.x == b.x && a.y > b.y);
    case 6: return a.y > b.y;
    case 7: return a.y > b.y || (a.y == b.y && a.x < b.x);
    default: return false;
  }
}

// A null unit also gives 0, so the id sort accepts null pointers and puts them level with units
// that have no record.
std::int32_t head_id(const unit::unit_t* unit) {
  return unit != nullptr && unit->info != nullptr ? unit->info->id() : 0;
}

}  // namespace

unit_map_t::const_iterator find_unit_on_cell(const unit_map_t& units, const horizontal_t<int> cell) {
  return find_unit_matching(units, [cell](unit::unit_t& unit) { return area_covers_cell(unit.area(), cell); });
}

// Only the slot's unit counts; facing, cell and flags play no part. Both keys are worked out anew
// in each comparison, so whatever they are derived from must not change during a sort.
bool valet_slot_less(const valet_slot_t& a, const valet_slot_t& b) {
  return ally_order_before(slot_order_key(a), slot_order_key(b));
}

void sort_valet_slots(std::vector<valet_slot_t>& slots) { std::sort(slots.begin(), slots.end(), valet_slot_less); }

void sort_cells_for_facing(std::vector<horizontal_t<int>>& cells, const std::int32_t facing) {
  if (facing < 0 || facing > 7) return;
  std::sort(cells.begin(), cells.end(),
            [facing](const horizontal_t<int>& a, const horizontal_t<int>& b) { return cell_before_for_facing(facing, a, b); });
}

// The order passed in must be a strict weak one, answering false for equal cells, or std::sort has
// undefined behaviour. It is held by reference, for the length of the call only.
void sort_cells_around(std::vector<horizontal_t<int>>& cells, const cell_less& less) {
  std::sort(cells.begin(), cells.end(),
            [&less](const horizontal_t<int>& a, const horizontal_t<int>& b) { return less(a, b); });
}

void stable_sort_cells_by_direction(std::vector<horizontal_t<int>>& cells, const cell_key& key) {
  // Each key once, then a stable sort of the keyed cells.
  std::vector<std::pair<std::int32_t, horizontal_t<int>>> keyed;
  keyed.reserve(cells.size());
  for (const horizontal_t<int>& cell : cells) keyed.emplace_back(key(cell), cell);
  // Only the key is compared, never the cell, which leaves ties to the stable sort: cells A, B, C,
  // D with keys 2, 0, 2, 1 come out as B, D, A, C.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) cells[i] = keyed[i].second;
}

void sort_units_by_info_id(std::vector<unit::unit_t*>& units) {
  std::sort(units.begin(), units.end(),
            [](const unit::unit_t* a, const unit::unit_t* b) { return head_id(a) < head_id(b); });
}

// Distance alone decides; a caller that needs a fixed choice among equally distant cells has to
// settle it itself.
void sort_drop_cells(std::vector<drop_cell_t>& cells) {
  std::sort(cells.begin(), cells.end(),
            [](const drop_cell_t& a, const drop_cell_t& b) { return a.distance < b.distance; });
}

}  // namespace tovrane::battle::logic
