// Placement helpers: the unit anchor (the world point just above a unit's figure on the grid
// area it stands on), the pop-up callbacks placed at it, and the direction point around the
// origin. Anchors are computed when a maker is called. Main thread only.
#pragma once

#include <cstdint>

#include "battle/gameid.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/stratum/grid_types.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::Interface {

// The area's centre on the ground (NaN on an axis whose first value is none), raised by the
// unit's actor height plus `extra` (not raised without an actor).
D3DXVECTOR3 unit_anchor(implement_t& owner, const h_rect_t<int>& area, gameid::UNIT_ID unit, float extra = 0.0f);

// The level-up effect at the unit's anchor, with "se076" when `with_sound` is set.
callback_ptr make_levelup_popup_callback(implement_t& owner, const h_rect_t<int>& area, gameid::UNIT_ID unit,
                                         bool with_sound);
// The number |value| at the unit's anchor (rising for a positive value, falling for a negative
// one, for 0 falling when `alternate` is set).
callback_ptr make_number_popup_callback(implement_t& owner, const h_rect_t<int>& area, gameid::UNIT_ID unit,
                                        double value, bool alternate);
// The subject marker at the unit's anchor raised by `extra`.
callback_ptr make_subject_marker_callback(implement_t& owner, const h_rect_t<int>& area, gameid::UNIT_ID unit,
                                          float extra);
// The number pop-up at the midpoint of the two areas' centres, raised by the actor height.
callback_ptr make_area_number_popup_callback(implement_t& owner, const h_rect_t<int>& first,
                                             const h_rect_t<int>& second, gameid::UNIT_ID unit, double value,
                                             bool alternate);

// The point at `distance` from the origin seen at `yaw` about the vertical axis and `pitch`
// below the horizon: (d cos p sin y, -d sin p, d cos p cos y).
D3DXVECTOR3 project_origin(float yaw, float pitch, float distance);

}  // namespace tovrane::Interface
