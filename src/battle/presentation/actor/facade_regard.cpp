// The facade's camera regard (`implement_t`): the focus follows the regarded actor, a little ahead of it while it
// walks, unless something holds the camera back; and the scope's offset on the screen.
#include <algorithm>
#include <cmath>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/facade/interface.h"
#include "core/graphic/matrices.h"
#include "core/scene3d/has_3d.h"
#include "effect/view/effect_view.h"

namespace tovrane::Interface {
namespace {

// Below this distance the camera counts as having arrived; an exact comparison of floats could
// miss it.
constexpr float focus_reached = 0.001f;
constexpr float slow_distance = 5.0f;
constexpr float lead_distance = 2.5f;

D3DXVECTOR3 focus_of(core::has_3d_t& scene3d) {
  const auto& camera = scene3d.part().context().camera;
  return camera ? camera->target() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Only the tail is trimmed, so expired entries may remain further forward. That is enough for the
// callers: if the list is not empty afterwards, its last entry is alive.
template <class T>
void drop_expired_back(std::vector<std::weak_ptr<T>>& list) {
  while (!list.empty() && list.back().expired()) list.pop_back();
}

}  // namespace

// `regard_state` is 1 when the focus is already on the actor and sticks to it, -1 when the camera
// has to travel there, and 0 when that is still to be decided. Regarding the same actor again
// leaves a 1 alone but measures a -1 anew.
void implement_t::regard_unit(const gameid::UNIT_ID id) {
  const std::shared_ptr<actor_t> actor = find_actor(id);
  if (!actor) {
    regard.reset();
    return;
  }
  if (actor != regard.lock()) {
    regard = actor;
    last_position = actor->position;
    lead_offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    lead_active = false;
    regard_state = 0;
  } else if (regard_state > 0) {
    return;
  }
  regard_state = distance(actor->position, focus_of(*scene3d)) < focus_reached ? 1 : -1;
}

void implement_t::regard_step() {
  const std::shared_ptr<actor_t> actor = regard.lock();
  if (!actor) return;
  drop_expired_back(regard_blockers);
  if (!regard_blockers.empty()) {
    // The camera may be elsewhere once the blockers are gone, so the state goes back to undecided
    // and the next free step measures the distance again.
    regard_state = 0;
    return;
  }
  core::has_3d_t::implement_t& part = scene3d->part();
  const D3DXVECTOR3 focus = focus_of(*scene3d);
  const D3DXVECTOR3 position = actor->position;
  if (regard_state == 0) regard_state = distance(position, focus) < focus_reached ? 1 : -1;

  D3DXVECTOR3 target = position;
  drop_expired_back(actor->mover_tokens);
  if (actor->mover_tokens.empty()) {
    if (lead_active) {
      lead_offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
      lead_active = false;
      last_position = position;
    }
  } else {
    // The lead starts with the first real movement. After that it holds through frames in which
    // the actor stands still, until the last mover token is gone, so the focus does not jump back
    // and forth.
    const bool moved = position != last_position;
    if (moved) {
      // The heading is atan2(x, z): 0 along +z and about 1.571 along +x. Only the direction of the
      // step counts; the lead is 2.5 however fast the actor walks.
      const D3DXVECTOR3 movement = position - last_position;
      // A purely vertical move has no heading: the offset stays as it was.
      if (movement.x != 0.0f || movement.z != 0.0f)
        lead_offset = polar_point(D3DXVECTOR3(std::atan2(movement.x, movement.z), 0.0f, lead_distance));
      last_position = position;
      lead_active = true;
    }
    if (moved || lead_active) target = position + lead_offset;
  }

  // A focus that sticks to the actor follows the bare position; the lead offset serves only a
  // travelling camera.
  if (regard_state > 0) {
    part.set_target(position, 0.0f);
    return;
  }
  if (target == focus) return;
  const float d = distance(target, focus);
  const std::array<float, 6>& speeds = part.context().loaded.camera_speeds;
  if (d < focus_reached) {
    part.set_target(target, 0.0f);
  } else if (d < slow_distance) {
    // Slows the camera as it closes in. At distance 2 the factor is sqrt(0.4), about 0.63; below
    // 0.3125 the floor of 0.25 takes over so that the approach does not crawl. At 5 the factor
    // would be 1, which meets the full-speed branch without a jump.
    const float f = std::max(0.25f, std::sqrt(d / slow_distance));
    part.set_target(target, f * speeds[0], f * speeds[1], f * speeds[2]);
  } else {
    part.set_target(target, speeds[0], speeds[1], speeds[2]);
  }
}

D3DXVECTOR2 implement_t::scope_offset() {
  const std::shared_ptr<actor_t> actor = scope_target.lock();
  if (!actor) return D3DXVECTOR2(0.0f, 0.0f);
  const D3DXVECTOR3 focus = focus_of(*scene3d);
  if (actor->position == focus) return D3DXVECTOR2(0.0f, 0.0f);
  // The matrix already combines view and projection, so it goes in the projection slot and view
  // and world stay null. The result is the actor's distance from the focus in screen coordinates.
  const D3DXMATRIX& view_projection = EffectView::Instance().view_projection;
  const D3DVIEWPORT9* const viewport = graphic::shared_viewport().get();
  D3DXVECTOR3 at_actor, at_focus;
  D3DXVec3Project(&at_actor, &actor->position, viewport, &view_projection, nullptr, nullptr);
  D3DXVec3Project(&at_focus, &focus, viewport, &view_projection, nullptr, nullptr);
  return D3DXVECTOR2(at_actor.x - at_focus.x, at_actor.y - at_focus.y);
}

}  // namespace tovrane::Interface
