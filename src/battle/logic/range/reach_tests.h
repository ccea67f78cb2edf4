// Whether a unit or floor object lies within a margin of a unit, and whether a unit sees
// another (same room, or within its sight radius).
#pragma once

#include <cstdint>

#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

// The rectangle grown by max(margin, 0) cells on every side overlaps the other (computed in 64
// bits, so rectangles of no cell never wrap around).
bool rect_overlaps_grown(const h_rect_t<int>& rect, std::int32_t margin, const h_rect_t<int>& other);

// The other unit's rectangle overlaps the unit's grown by the margin. With `follow_link` the
// unit the other's link reports takes its place; a missing unit has an empty rectangle at the
// origin.
bool rect_in_reach(const unit::unit_t* unit, const unit::unit_t* other, std::int32_t margin, bool follow_link);
// `rect_in_reach` for a unit; a floor object's cell must lie inside the grown rectangle.
bool thing_in_reach(const unit::unit_t* unit, const unit::object_t* thing, std::int32_t margin);

// With the room rule (`view.whole_floor` false and `room` not -1): the target's top-left cell
// lies in the room of that index; otherwise the target's rectangle overlaps the viewer's grown
// by max(`view.range`, 0).
bool is_in_view(const unit::unit_t& viewer, const unit::unit_t& target, std::int32_t room, const unit::sight_t& view);

}  // namespace tovrane::battle::logic
