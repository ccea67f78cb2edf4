// The action's camera: where it looks when the action starts (the user, the units around it, or
// back to the regard) and where it goes towards the hit when the skill ends on the camera. The
// frame over several units aims at the centre of their bounding sphere.
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "battle/act/action/action_build.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::battle::act {

namespace {

// The pause while the camera turns to the action.
constexpr double camera_pause = 0.3;
// The end camera starts this long before moment 3.
constexpr double end_camera_lead = 0.2;

constexpr float not_raised = std::numeric_limits<float>::quiet_NaN();

horizontal_t<int> top_left(const h_rect_t<int>& area) { return {area.left, area.top}; }

// The focus at the centre of the sphere around the areas' grid centres; none when the sphere
// routine refuses them.
Interface::node_handle_t sphere_camera(Interface::interface_t& iface, const std::vector<h_rect_t<int>>& areas) {
  std::vector<D3DXVECTOR3> points;
  points.reserve(areas.size());
  for (const h_rect_t<int>& area : areas) points.push_back(stratum::fpoint_to_world(stratum::grid_rect_center(area)));
  D3DXVECTOR3 centre{};
  FLOAT radius = 0.0f;
  if (FAILED(D3DXComputeBoundingSphere(points.empty() ? nullptr : points.data(), static_cast<DWORD>(points.size()),
                                       sizeof(D3DXVECTOR3), &centre, &radius)))
    return nullptr;
  const D3DXVECTOR3 default_speeds(not_raised, not_raised, not_raised);
  return Interface::make_camera_callback2(*iface.impl, centre, default_speeds);
}

std::vector<h_rect_t<int>> subject_areas(const action_t& action, const h_rect_t<int>& first) {
  std::vector<h_rect_t<int>> areas{first};
  for (const subject_t& subject : action.subjects) areas.push_back(subject.area_after);
  return areas;
}

void open_regard(action_build_t& build) {
  build.batch.regard_open = true;
  build.batch.regard_unit = build.focus_unit;
  build.batch.regard_area = build.focus_area;
}

// The frame of a user that is not the player, for a skill that frames its user.
void frame_user_start(action_build_t& build) {
  action_t& action = build.action;
  Interface::interface_t& iface = build.iface;
  const Interface::node_handle_t ended = build.ctx.b.start->push(Interface::end_regard(*iface.impl));
  if (!action.camera_follow) {
    ended->push(iface.wait_time(0.0));
  } else {
    Interface::node_handle_t sphere;
    if (action.frame_all() && !action.end_camera()) sphere = sphere_camera(iface, subject_areas(action, action.user.area_before));
    if (sphere) {
      ended->push(std::move(sphere));
    } else {
      const float half_height = iface.actor_size(action.user.unit, 0.0f).second * 0.5f;
      ended->push(iface.camera(action.user.unit, top_left(action.user.area_before), half_height));
    }
  }
  build.ctx.advance(camera_pause);
  open_regard(build);
  build.start_opened_regard = true;
}

// The camera of an action that does not frame its user.
void unframed_start(action_build_t& build) {
  action_t& action = build.action;
  Interface::interface_t& iface = build.iface;
  if (build.batch.end_regard(*build.ctx.b.start)) {
    build.ctx.advance(camera_pause);
    return;
  }
  if (action.player_camera() && build.user_player_focus()) {
    const auto player = std::find_if(action.subjects.begin(), action.subjects.end(),
                                     [](const subject_t& subject) { return (subject.display & 0x01u) != 0; });
    if (player != action.subjects.end()) {
      build.ctx.b.start->push(Interface::end_regard(*iface.impl))
          ->push(iface.camera(player->unit, top_left(player->area_after), 0.0f));
      open_regard(build);
      build.start_opened_regard = true;
      return;
    }
  }
  if (action.own_camera()) {
    build.ctx.b.start->push(Interface::end_regard(*iface.impl));
    build.batch.regard_open = false;
  }
}

}  // namespace

void frame_start(action_build_t& build) {
  action_t& action = build.action;
  Interface::interface_t& iface = build.iface;
  const bool frames = build.user_is_player() || (action.user.display & 0x200u) != 0 || action.own_camera();
  if (frames && build.user_is_player()) {
    build.ctx.b.start->push(Interface::end_regard(*iface.impl))
        ->push(iface.camera(action.user.unit, top_left(action.user.area_before), not_raised));
    build.batch.regard_open = false;
  } else if (frames && action.frame_user()) {
    frame_user_start(build);
  } else {
    unframed_start(build);
  }
}

void frame_end(action_build_t& build) {
  action_t& action = build.action;
  Interface::interface_t& iface = build.iface;
  if (!action.end_camera()) {
    if (action.end_regard() && !build.start_opened_regard) {
      build.ctx.b.start->push(Interface::end_regard(*iface.impl));
      open_regard(build);
    }
    return;
  }
  const double at = std::max(0.0, build.timing.moment3 - end_camera_lead);
  const Interface::node_handle_t node = build.ctx.wait(build.ctx.b, at);
  if (!action.camera_follow) {
    node->push(Interface::end_regard(*iface.impl))->push(iface.wait_time(0.0));
  } else {
    const h_rect_t<int>& focus = action.focus_area_ref != nullptr ? *action.focus_area_ref : action.focus_area;
    Interface::node_handle_t sphere;
    if (action.frame_all()) sphere = sphere_camera(iface, subject_areas(action, focus));
    const Interface::node_handle_t ended = node->push(Interface::end_regard(*iface.impl));
    if (sphere)
      ended->push(std::move(sphere));
    else
      ended->push(iface.camera(action.user.unit, top_left(action.user_area), not_raised));
  }
  open_regard(build);
}

}  // namespace tovrane::battle::act
