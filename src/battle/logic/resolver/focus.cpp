// The focus of an action among its target records: the aimed record, else the nearest one.
#include <algorithm>
#include <limits>

#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/resolver/resolver_rows.h"
#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"
#include "data/info/unit_records.h"

namespace tovrane::battle::logic {

namespace {

// Chooses the one target record an action centres on, writes its area and cells into the action
// and returns its units. After the shortcuts for no records and for a single empty one,
// choose_focus tries the aim, and falls back to the record nearest the user when the aim picks
// nothing. The helpers pass around pointers into the caller's record list, so that list must not
// change while a choice is being made.
bool only_object_like(const target_area_t& record) {
  return !record.units.empty() &&
         std::all_of(record.units.begin(), record.units.end(),
                     [](const std::shared_ptr<unit::unit_t>& unit) { return unit && is_object_like(*unit); });
}

// An empty record satisfies neither this test nor only_object_like, so it is never dropped for its
// contents.
bool has_unit_not_object_like(const target_area_t& record) {
  return std::any_of(record.units.begin(), record.units.end(),
                     [](const std::shared_ptr<unit::unit_t>& unit) { return unit && !is_object_like(*unit); });
}

// The candidate with the most units; the first of equals.
const target_area_t* most_units(const std::vector<const target_area_t*>& candidates) {
  const target_area_t* best = nullptr;
  for (const target_area_t* candidate : candidates) {
    if (best == nullptr || candidate->units.size() > best->units.size()) best = candidate;
  }
  // Null for an empty list, which is how choose_focus learns that the aim picked nothing.
  return best;
}

// The records a live aim picks: those with units over the aimed unit, else those in its
// direction from the user.
std::vector<const target_area_t*> aimed_candidates(const target_area_list& records, const unit::unit_t& user,
                                                   const unit::unit_t& aim) {
  std::vector<const target_area_t*> candidates;
  const h_rect_t<int>& aimed = aim.has_area_t::area;
  for (const target_area_t& record : records) {
    if (!record.units.empty() && resolver_rows::rects_overlap(record.area, aimed)) candidates.push_back(&record);
  }
  if (!candidates.empty()) return candidates;
  const stratum::grid_fpoint from = stratum::grid_rect_center(user.has_area_t::area);
  const stratum::grid_fpoint to = stratum::grid_rect_center(aimed);
  const std::int32_t direction = stratum::direction8_from_vector(to.x - from.x, to.y - from.y);
  // A negative value means no direction. Going on would match records that also give a negative
  // value.
  if (direction < 0) return candidates;
  // This pass also takes records without units, so an empty one can win when no record in that
  // direction holds any.
  for (const target_area_t& record : records) {
    const stratum::grid_fpoint centre = stratum::grid_rect_center(record.area);
    if (stratum::direction8_from_vector(centre.x - from.x, centre.y - from.y) == direction) {
      candidates.push_back(&record);
    }
  }
  return candidates;
}

// The record whose centre is nearest the user's centre (squared distance; the first of equals).
const target_area_t* nearest_record(const std::vector<const target_area_t*>& records, const unit::unit_t& user) {
  const stratum::grid_fpoint from = stratum::grid_rect_center(user.has_area_t::area);
  const target_area_t* best = nullptr;
  float best_distance = std::numeric_limits<float>::infinity();
  for (const target_area_t* record : records) {
    const stratum::grid_fpoint centre = stratum::grid_rect_center(record->area);
    const float dx = centre.x - from.x;
    const float dy = centre.y - from.y;
    // Squares are enough for comparing: offsets (3, 4) give 25 and beat (5, 1) with 26.
    const float distance = dx * dx + dy * dy;
    if (best == nullptr || distance < best_distance) {
      best = record;
      best_distance = distance;
    }
  }
  return best;
}

area_unit_list take_focus(act::action_t& action, const target_area_t& record) {
  action.target_area = record.area;
  action.focus_cells = record.cells;
  return record.units;
}

}  // namespace

bool is_object_like(const unit::unit_t& unit) { return unit.info != nullptr && (unit.info->bytes[70] & 0x02) != 0; }

area_unit_list choose_focus(act::action_t& action, target_area_list& records, const focus_inputs_t& inputs) {
  if (records.empty()) {
    // With no record the action's area is the user's own, and focus_cells is left as it was.
    action.target_area = inputs.user.has_area_t::area;
    return {};
  }
  if (records.size() == 1 && records.front().units.empty()) {
    // Called for what it writes into the action; the unit list it returns is empty here.
    take_focus(action, records.front());
    return {};
  }
  if (inputs.aim) {
    if (const target_area_t* aimed = most_units(aimed_candidates(records, inputs.user, *inputs.aim))) {
      return take_focus(action, *aimed);
    }
  }
  std::vector<const target_area_t*> kept;
  for (const target_area_t& record : records) kept.push_back(&record);
  // Both conditions are needed: the first guarantees that a record with another kind of unit
  // survives the erase, so kept is not empty and nearest_record below has something to return.
  if (inputs.prefers_units && std::any_of(records.begin(), records.end(), has_unit_not_object_like) &&
      std::any_of(records.begin(), records.end(), only_object_like)) {
    std::erase_if(kept, [](const target_area_t* record) { return only_object_like(*record); });
  }
  return take_focus(action, *nearest_record(kept, inputs.user));
}

}  // namespace tovrane::battle::logic
