// Unit anchors, their pop-ups and the direction point.
#include "battle/presentation/callbacks/placement.h"

#include <cmath>

#include "battle/presentation/callbacks/effect_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"

namespace tovrane::Interface {
namespace {

// A NaN height means there is no height to add. The test keeps the point on the ground, since
// adding NaN would make y NaN and lose a valid ground position.
D3DXVECTOR3 raised(const stratum::grid_fpoint centre, const float height) {
  D3DXVECTOR3 point = stratum::fpoint_to_world(centre);
  if (!std::isnan(height)) point.y += height;
  return point;
}

// The second part of the actor's size is its height. `extra` goes into the size query instead of
// being added here, so a NaN answer stays NaN and `raised` can still recognise it.
float actor_height(implement_t& owner, const gameid::UNIT_ID unit, const float extra) {
  return owner.facade->actor_size(unit, extra).second;
}

}  // namespace

D3DXVECTOR3 unit_anchor(implement_t& owner, const h_rect_t<int>& area, const gameid::UNIT_ID unit,
                        const float extra) {
  return raised(stratum::grid_rect_center(area), actor_height(owner, unit, extra));
}

// The anchor is fixed here, before the chain runs, so a unit that moves in the meantime leaves the
// pop-up at the old place.
callback_ptr make_levelup_popup_callback(implement_t& owner, const h_rect_t<int>& area, const gameid::UNIT_ID unit,
                                         const bool with_sound) {
  return make_levelup_at(owner, unit_anchor(owner, area, unit), with_sound);
}

callback_ptr make_number_popup_callback(implement_t& owner, const h_rect_t<int>& area, const gameid::UNIT_ID unit,
                                        const double value, const bool alternate) {
  return make_number_popup_at(owner, unit_anchor(owner, area, unit), value, alternate);
}

callback_ptr make_subject_marker_callback(implement_t& owner, const h_rect_t<int>& area, const gameid::UNIT_ID unit,
                                          const float extra) {
  return make_subject_marker_at(owner, unit_anchor(owner, area, unit, extra));
}

callback_ptr make_area_number_popup_callback(implement_t& owner, const h_rect_t<int>& first,
                                             const h_rect_t<int>& second, const gameid::UNIT_ID unit,
                                             const double value, const bool alternate) {
  // One unit's height serves for both areas, and 0 is passed as the extra height.
  const D3DXVECTOR3 point = raised(stratum::grid_rects_midpoint(first, second), actor_height(owner, unit, 0.0f));
  return make_number_popup_at(owner, point, value, alternate);
}

// Angles are in radians. `flat` is the horizontal part of the distance, which yaw then splits
// between x and z. With distance 10, yaw 0 and pitch pi/6, flat is about 8.66 and the point is
// about (0, -5, 8.66). A positive pitch therefore gives a negative y.
D3DXVECTOR3 project_origin(const float yaw, const float pitch, const float distance) {
  const float flat = distance * std::cos(pitch);
  return {flat * std::sin(yaw), -distance * std::sin(pitch), flat * std::cos(yaw)};
}

}  // namespace tovrane::Interface
