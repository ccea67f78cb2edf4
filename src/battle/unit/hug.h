// The hold of one unit on another: the shared record the holder owns and the held unit watches,
// how a hold starts and ends, where the held unit is put down, the displayed area of a carried
// unit, and the hold's backup ("hug2") and relink after a restore.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/stratum/grid_types.h"
#include "battle/unit/object.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::battle::unit {

class unit_t;

class hug_t {
 public:
  std::int32_t holder_id = 0;
  std::weak_ptr<unit_t> holder;
  std::int32_t held_id = 0;
  std::weak_ptr<unit_t> held;
  std::int32_t holder_x = 0;  // moved with the holder by the battle logic
  std::int32_t holder_z = 0;
  std::int32_t start_x = 0;  // the holder's cell when the hold started or was last confirmed
  std::int32_t start_z = 0;
  std::int32_t held_x = 0;  // the held unit's displayed cell when the hold started
  std::int32_t held_z = 0;
  std::int32_t dir = 0;  // 0-7, from the holder to the held unit
};

struct hold_facing_t {
  std::shared_ptr<hug_t> hold;
  std::int32_t facing = -1;  // the held unit faces the holder; -1 without a direction
};

struct hold_end_t {
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::shared_ptr<unit_t> holder;
  std::shared_ptr<unit_t> held;
};

// Ends every earlier hold of both units, then makes the holder hold `held`.
std::shared_ptr<hug_t> start_hold(unit_t& holder, unit_t& held);
hold_facing_t start_hold_facing(unit_t& holder, unit_t& held);
// Clears the holder's `hold`; the release cell and both units while the held unit lives,
// else zeros.
hold_end_t end_hold(std::shared_ptr<hug_t>& hold);
// Releases the unit's `hold` and `held_by`.
void drop_hold_links(unit_t& unit);
// A held unit that ends ends the hold on it: the holder's `hold` goes, so no backup keeps the
// gone unit's id (the unit's destructor calls this).
void end_hold_of_ending_unit(unit_t& held);
// The held unit's start cell while the holder has not moved, else the cell beside the holder
// on the `dir` side.
horizontal_t<int> release_cell(const hug_t& hold);
h_rect_t<int> held_area(const hug_t& hold);
// The unit's area moved to the cell of its last live carrier (expired carriers at the end are
// dropped); its own area without one.
h_rect_t<int> display_area(unit_t& unit);
// After a restore: maps the stored ids and holds the partner again when both ids were stored
// units' own (keys of the map) and the partner exists, else drops the hold. True when the hold
// was made again.
bool relink_hold(unit_t& unit, const id_map_t& ids);
// A hold from the "hug2" array with empty links; missing values take their defaults. A cell
// out of the stored range refuses the hold (null, one log line).
std::shared_ptr<hug_t> hold_from_backup(const value_array& values);
// Writes the nine values of the "hug2" array.
void write_hold(value_writer& array, const hug_t& hold);

}  // namespace tovrane::battle::unit
