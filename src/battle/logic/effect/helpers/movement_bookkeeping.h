// What the walk and dash effects and the repositioning note while they move units. Every map
// inserts only when the key is absent: the first value entered for a key stays.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "battle/act/views.h"
#include "battle/gameid.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/grid_types.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

// The walk effect's notes: where every allied unit stood before anyone moved (by the unit's
// address), and where each unit it moved aside stood before (by id).
struct walk_bookkeeping_t {
  std::map<std::shared_ptr<unit::unit_t>, horizontal_t<int>> ally_cells;
  std::map<gameid::UNIT_ID, horizontal_t<int>> displaced_cells;

  // Each answers whether it entered the value (false: the key had one, which stays).
  bool note_ally_cell(const std::shared_ptr<unit::unit_t>& unit, const horizontal_t<int> cell) {
    return ally_cells.try_emplace(unit, cell).second;
  }
  bool note_displaced_cell(const gameid::UNIT_ID id, const horizontal_t<int> cell) {
    return displaced_cells.try_emplace(id, cell).second;
  }
};

// One unit a dash moved: its view as it was taken and its areas before and after the dash.
struct dash_move_t {
  act::pre_unit_t view;
  h_rect_t<int> area_before{};
  h_rect_t<int> area_after{};
};

// The dash effect's notes: one move per moved unit (by id), and a cell per unit (by address).
struct dash_bookkeeping_t {
  std::map<gameid::UNIT_ID, dash_move_t> dash_moves;
  std::map<const unit::unit_t*, horizontal_t<int>> dash_cells;

  // Takes the unit's view and enters the move unless the unit has one; answers whether it did.
  bool note_move(const unit::unit_t& unit, const h_rect_t<int>& area_before, const h_rect_t<int>& area_after) {
    const auto id = static_cast<gameid::UNIT_ID>(unit.id);
    if (dash_moves.contains(id)) return false;
    return dash_moves.try_emplace(id, dash_move_t{act::pre_unit_t(unit), area_before, area_after}).second;
  }
  bool note_cell(const unit::unit_t& unit, const horizontal_t<int> cell) { return dash_cells.try_emplace(&unit, cell).second; }
  // The unit's cell; a unit without one gets (0, 0), entered.
  horizontal_t<int>& cell_of(const unit::unit_t& unit) { return dash_cells.try_emplace(&unit, horizontal_t<int>{0, 0}).first->second; }
};

// Where a unit stood for the repositioning: its cell index on the floor grid (-1 off it) and
// its facing.
struct unit_position_t {
  std::int32_t cell = -1;
  std::int32_t facing = 0;
};
// By the id at the head of the unit's record.
using unit_positions_t = std::map<std::int32_t, unit_position_t>;

// The repositioning's step over every unit: enters the unit's top-left cell index and facing
// under its record's id unless that id has an entry (the first unit of an id stays).
inline void record_unit_position(unit_positions_t& positions, const unit::unit_t& unit) {
  const std::int32_t id = unit.info != nullptr ? unit.info->id() : 0;
  if (positions.contains(id)) return;
  const h_rect_t<int> area = unit.area();
  positions.emplace(id, unit_position_t{stratum::grid_index_xy(area.left, area.top), unit.dir});
}

}  // namespace tovrane::battle::logic
