// The view scope: which unit figures and floor objects the player sees, collected in a batch
// (hide tokens to make, tokens to let go, markers to refresh) and flushed into suborders of the
// running act action.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/suborders/suborders.h"
#include "battle/logic/records/logic_types.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class object_t;
class unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// One batch of visibility changes. A hidden figure's object owns a token; the hide suborder holds
// it weakly and the show list hands it to a discard, so the figure returns when it is let go.
class scoped_t {
 public:
  explicit scoped_t(pc_t::blind_record_t& blind) : blind(&blind) {}

  std::vector<std::shared_ptr<void>> show_list;
  std::set<std::int32_t> marker_ids;
  bool marker_dirty = false;
  pc_t::blind_record_t* blind;  // the player's controller's; outlives the batch
  std::uint8_t marker_byte = 0;
  std::vector<act::hide_entry_t> hide_list;  // {unit id, hide level, weak token}
};

// Hides (makes a token when the object has none) or shows (hands its token to the show list)
// the object's figure; `mark` adds it to the markers. With "BtlExclamation" on, enemies seen
// anew share one exclamation token.
void set_object_visibility(scoped_t& batch, unit::object_t& object, bool visible, bool mark);

// Whether the unit is seen wherever it stands: an enemy without passive 0x55, in mode 2 always,
// in other modes but 1 only with record kind 1 while the floor reveals (its flag byte's bit 1).
bool is_unit_revealed(unit::unit_t& unit, std::int32_t mode);

// The reveal mode of the current floor: 2 while its flag byte has bit 1, else 1.
std::int32_t floor_reveal_mode();

// Whether the object lies within the viewer's area grown by `margin` cells (a held unit where
// its holder stands).
bool is_within_view(const unit::unit_t& viewer, std::int32_t margin, const unit::object_t& object);

// One object: visible within the view or revealed (units only); marked when visible and able to act.
void refresh_view_of(scoped_t& batch, const unit::unit_t& viewer, std::int32_t margin, unit::object_t& object,
                     std::int32_t mode);
// Every unit but the player in id order, then every floor object (no reveal test).
void refresh_view_all(scoped_t& batch, system_t& system, const unit::unit_t& viewer, std::int32_t margin);
// Everything shown when `room` is a room (-1: everything hidden, nothing marked); marked when it
// can act and its id is in the filter, or (no filter or not in it) it stands in the room, lies
// within the view or is revealed. The filter is consumed.
void refresh_view_at(scoped_t& batch, system_t& system, const unit::unit_t& viewer, std::int32_t margin,
                     std::unique_ptr<std::set<std::int32_t>>& filter, std::int32_t room);

// Appends the batch's suborders to the action: the hides at moment 5, the discards at moment 4,
// the blind switch when the mode changes (to 1 or 2) and the markers when they changed.
void flush_view_batch(act::action_t& action, scoped_t& batch, std::uint8_t hide_flag, std::int32_t blind_mode,
                      bool force_markers);

// Units called onto the floor, each seen by the player within the view margin its controller
// keeps while its view is limited (none otherwise), each batch flushed into the action; the hide
// tokens the view gave them, by unit id.
std::map<std::int32_t, std::weak_ptr<void>> refresh_called_units_view(system_t& system, act::action_t& action,
                                                                     const std::vector<std::shared_ptr<unit::unit_t>>& units);

}  // namespace tovrane::battle::logic
