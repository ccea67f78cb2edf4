// The facade's one-shot callbacks.
#include "battle/presentation/callbacks/interface_callbacks.h"

#include <cmath>
#include <limits>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/callbacks/placement.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_queue.h"
#include "battle/system/system.h"
#include "core/graphic/camera.h"
#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"
#include "core/sound/sound_player.h"

namespace tovrane::Interface {
namespace {

core::has_3d_t::implement_t& part_of(const implement_t& owner) { return owner.scene3d->part(); }

// The camera's default focus speeds, as the field loaded them.
D3DXVECTOR3 default_focus_speeds(const implement_t& owner) {
  // The six loaded speeds are split: the first three serve the focus here, and the last three are
  // the default rates of the orbit values in `set_orbit_value`.
  const std::array<float, 6>& speeds = part_of(owner).context().loaded.camera_speeds;
  return {speeds[0], speeds[1], speeds[2]};
}

// Commands use this test to refuse a vector with even one missing component, while `all_nan` tells
// a rate left out entirely from one given in part.
bool any_nan_component(const D3DXVECTOR3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool all_nan(const D3DXVECTOR3& v) { return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z); }

float& component(D3DXVECTOR3& v, const int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

void focus(implement_t& owner, const D3DXVECTOR3& point, const D3DXVECTOR3& speeds) {
  part_of(owner).set_target(point, speeds.x, speeds.y, speeds.z);
}

constexpr int lens_flag_base = 3;  // the lens values' override flags follow the three orbit values'

// The override rule shared by the orbit and lens values: false when nothing is to change.
bool resolve_value(bool& overridden, float& value, const float default_value, float& rate,
                   const float default_rate) {
  if (!std::isnan(value)) {
    overridden = true;
  } else if (overridden) {
    overridden = false;
    value = default_value;
  }
  // The value is tested again because it may have been replaced by the default above. NaN here
  // means there was no override to withdraw, or that the default is itself NaN.
  if (std::isnan(value)) return false;
  if (std::isnan(rate)) rate = default_rate;
  return true;
}

}  // namespace

callback_ptr release_at2(implement_t& owner, const std::shared_ptr<const void>& holder) {
  // The callback shares ownership until it runs, then lets go at once instead of waiting for its
  // own destruction. Running it again does nothing, and a callback destroyed without running
  // releases its share as well.
  return make_callback(owner, [held = holder]() mutable { held.reset(); });
}

callback_ptr make_scope_callback(implement_t& owner, const gameid::UNIT_ID unit) {
  return make_callback(owner, [&owner, unit] { owner.set_scope_target(unit); });
}

callback_ptr make_regard_callback(implement_t& owner, const gameid::UNIT_ID unit) {
  return make_callback(owner, [&owner, unit] { owner.regard_unit(unit); });
}

callback_ptr end_regard(implement_t& owner) {
  return make_callback(owner, [&owner] { owner.end_regard(); });
}

callback_ptr make_camera_callback3(implement_t& owner) {
  return make_callback(owner, [&owner] {
    // The regard branch comes first, and the scope target is not consulted while it applies.
    // Otherwise the camera is aimed at the scope target's present position, or left alone when
    // that actor is gone.
    if (owner.regard_idle()) {
      owner.regard_step();
    } else if (const std::shared_ptr<actor_t> target = owner.scope_target.lock()) {
      part_of(owner).set_target(target->position, 0.0f);
    }
  });
}

callback_ptr make_camera_callback(implement_t& owner, const D3DXVECTOR3& point, std::int32_t /*unread*/,
                                  const float speed) {
  return make_callback(owner, [&owner, point, speed] {
    if (any_nan_component(point)) return;
    // One speed serves all three axes: 2.0 becomes (2, 2, 2). The defaults are read when the
    // callback runs, so they are those of the field loaded at that time.
    focus(owner, point, std::isnan(speed) ? default_focus_speeds(owner) : D3DXVECTOR3(speed, speed, speed));
  });
}

callback_ptr interface_t::camera(const std::int32_t unread, const horizontal_t<int> cell, const float height) const {
  D3DXVECTOR3 point = stratum::fpoint_to_world(stratum::grid_point_to_float(cell));
  // The height is added to the ground point's own y, so NaN has to be skipped or
  // `make_camera_callback` would refuse the point.
  if (!std::isnan(height)) point.y += height;
  // The NaN speed asks `make_camera_callback` for the default focus speeds.
  return make_camera_callback(*impl, point, unread, std::numeric_limits<float>::quiet_NaN());
}

callback_ptr interface_t::camera_at(const std::int32_t unread, const stratum::grid_fpoint position,
                                    const float height) const {
  const D3DXVECTOR3 point = stratum::fpoint_to_world_at_height(position, height);
  return make_camera_callback(*impl, point, unread, std::numeric_limits<float>::quiet_NaN());
}

callback_ptr make_camera_callback2(implement_t& owner, const D3DXVECTOR3& point, const D3DXVECTOR3& speed) {
  return make_callback(owner, [&owner, point, speed] {
    if (any_nan_component(point)) return;
    D3DXVECTOR3 fallback = default_focus_speeds(owner);
    D3DXVECTOR3 speeds = speed;
    // Each missing speed is filled on its own: (NaN, 2, NaN) keeps 2 for y and takes x and z from
    // the defaults.
    for (int i = 0; i < 3; ++i) {
      if (std::isnan(component(speeds, i))) component(speeds, i) = component(fallback, i);
    }
    focus(owner, point, speeds);
  });
}

callback_ptr make_orbit_callback(implement_t& owner, const D3DXVECTOR3& orbit, const float rate) {
  return make_callback(owner, [&owner, orbit, rate] {
    if (any_nan_component(orbit)) return;
    const D3DXVECTOR3 rates = std::isnan(rate) ? default_focus_speeds(owner) : D3DXVECTOR3(rate, rate, rate);
    part_of(owner).set_view_angles(orbit.x, orbit.y, orbit.z, rates.x, rates.y, rates.z);
  });
}

callback_ptr make_view_callback(implement_t& owner, const D3DXVECTOR3& orbit, const D3DXVECTOR3& rate) {
  return make_callback(owner, [&owner, orbit, rate] {
    if (any_nan_component(orbit)) return;
    D3DXVECTOR3 fallback = default_focus_speeds(owner);
    D3DXVECTOR3 rates = rate;
    // There are three cases: a rate wholly missing takes the defaults, a complete one is used as
    // given, and a partial one has its gaps filled from the eye point of the requested orbit.
    if (all_nan(rate)) {
      rates = fallback;
    } else if (any_nan_component(rate)) {
      D3DXVECTOR3 eye = project_origin(orbit.x, orbit.y, orbit.z);
      for (int i = 0; i < 3; ++i) {
        // A missing component becomes the eye's coordinate plus the default speed, unlike in
        // `make_camera_callback2`, which uses the default alone. With an eye y of 4 and a default
        // of 1, a missing y rate becomes 5.
        if (std::isnan(component(rates, i))) component(rates, i) = component(eye, i) + component(fallback, i);
      }
    }
    part_of(owner).set_view_angles(orbit.x, orbit.y, orbit.z, rates.x, rates.y, rates.z);
  });
}

// `index` must be 0 to 2: it selects the override flag, the loaded default, the rate and the
// record's field together, so these arrays have to keep the same order.
void set_orbit_value(implement_t& owner, const int index, float value, float rate) {
  core::has_3d_t::context_t& context = part_of(owner).context();
  const SFieldCamera& loaded = context.loaded.camera;
  const float defaults[3] = {loaded.axis, loaded.angle, loaded.zoom};
  if (!resolve_value(owner.override_flags[index], value, defaults[index], rate,
                     context.loaded.camera_speeds[3 + index])) {
    return;
  }
  // The record is fetched only after `resolve_value` agreed, so a call that changes nothing leaves
  // `context.camera` untouched.
  graphic::raw_camera_t* const record = graphic::unshare_camera(context.camera);
  float* const values[3] = {&record->yaw, &record->pitch, &record->distance};
  *values[index] = value;
  // The rate goes into the applied set. The loaded set stays intact, because later calls take
  // their defaults from it.
  context.applied.camera_speeds[3 + index] = rate;
}

// This is the lens counterpart of `set_orbit_value`, with `index` 0 for the field of view and 1
// for the aspect. Its flags are shifted, so aspect uses flag 4, but its rates have their own array
// and need no shift.
void set_lens_value(implement_t& owner, const int index, float value, float rate) {
  core::has_3d_t::context_t& context = part_of(owner).context();
  const SFieldPerspective& loaded = context.loaded.perspective;
  const float defaults[2] = {loaded.fov, loaded.aspect};
  if (!resolve_value(owner.override_flags[lens_flag_base + index], value, defaults[index], rate,
                     context.loaded.perspective_speeds[index])) {
    return;
  }
  graphic::_FLDPERS* const record = graphic::unshare_perspective(context.perspective);
  (index == 0 ? record->fov : record->aspect) = value;
  context.applied.perspective_speeds[index] = rate;
}

callback_ptr make_orbit_each_callback(implement_t& owner, const D3DXVECTOR3& values, const D3DXVECTOR3& rates) {
  // Each value is resolved separately. With (NaN, 0.5, NaN) the pitch becomes 0.5, while yaw and
  // distance return to their defaults if they were overridden and otherwise stay.
  return make_callback(owner, [&owner, values, rates] {
    set_orbit_value(owner, 0, values.x, rates.x);
    set_orbit_value(owner, 1, values.y, rates.y);
    set_orbit_value(owner, 2, values.z, rates.z);
  });
}

callback_ptr make_orbit_each_callback2(implement_t& owner, const D3DXVECTOR3& values, const float rate) {
  // A NaN rate is copied to all three, and each value then falls back to its own loaded rate.
  return make_orbit_each_callback(owner, values, D3DXVECTOR3(rate, rate, rate));
}

callback_ptr make_lens_pair_callback(implement_t& owner, const float first, const float second, const float rate) {
  return make_callback(owner, [&owner, first, second, rate] {
    set_lens_value(owner, 0, first, rate);
    set_lens_value(owner, 1, second, rate);
  });
}

callback_ptr make_lens_callback(implement_t& owner, const float value, const float rate) {
  // Only the field of view is handled, so an override of the aspect stays in force.
  return make_callback(owner, [&owner, value, rate] { set_lens_value(owner, 0, value, rate); });
}

callback_ptr make_shake_callback(implement_t& owner, const float first, const double second) {
  return make_callback(owner, [&owner, first, second] { part_of(owner).shake(first, second); });
}

callback_ptr se(implement_t& owner, const char16_t* name, const float volume) {
  // The name is copied into a string, so the caller's buffer need not outlive this call, and a
  // null pointer becomes an empty name because a string cannot be built from null.
  return make_sound_callback(owner, name ? std::u16string(name) : std::u16string(), volume);
}

callback_ptr make_sound_callback(implement_t& owner, std::u16string name, const float volume) {
  return make_callback(owner, [name = std::move(name), volume] { sound::play(name, volume, 0.0f); });
}

callback_ptr make_light_callback(implement_t& owner, std::shared_ptr<void> holder, const D3DLIGHT9& light,
                                 const double fade_in, const double fade_out) {
  // The callback owns a share of the holder and a copy of the light, so changes the caller makes
  // to its light afterwards have no effect.
  return make_callback(owner, [&owner, holder = std::move(holder), light, fade_in, fade_out] {
    owner.light(holder, light, fade_in, fade_out);
  });
}

callback_ptr queue_entry(implement_t& owner, std::u16string text, std::function<void()> first,
                         std::function<void()> second) {
  return make_callback(owner, [&owner, text = std::move(text), first = std::move(first), second = std::move(second)] {
    battle::battle_queue_t& queue = *owner.battle_queue;
    // The text and both functions are copied, not moved, into the entry, so the callback keeps its
    // own. `count` is raised with each entry and has to stay in step with it.
    queue.entries.push_back({std::u16string(), text, first, second});
    ++queue.count;
  });
}

callback_ptr make_call_callback(implement_t& owner, std::function<void()> fn) {
  return make_callback(owner, [fn = std::move(fn)] {
    // Calling an empty function object would throw `std::bad_function_call`, so an empty one is
    // passed over.
    if (fn) fn();
  });
}

callback_ptr make_add_waiting_callback(implement_t& owner, const bool skip, std::weak_ptr<void> watched) {
  return make_callback(owner, [&owner, skip, watched = std::move(watched)] {
    // `skip` is fixed when the callback is made, whereas `make_move_waiting_callback` reads its
    // fast-forward setting when it runs and so follows a change made in between.
    if (!skip) owner.core->add_waiting(watched);
  });
}

callback_ptr make_move_waiting_callback(implement_t& owner, std::weak_ptr<void> watched) {
  return make_callback(owner, [&owner, watched = std::move(watched)] {
    if (!owner.battle_system().permanent_fast_forward) owner.core->add_waiting(watched);
  });
}

callback_ptr make_waiting_flag_callback(implement_t& owner) {
  return make_callback(owner, [&owner] { owner.core->shared_state().waiting_flag = 1; });
}

}  // namespace tovrane::Interface
