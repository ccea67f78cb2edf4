// The facade's one-shot callbacks: each maker captures its arguments when it is called and
// returns a callback that does its work when a chain reaches it (the caller pushes it). They
// release objects, move the camera's focus, orbit and lens, shake it, play sounds, show lights,
// queue entries for the battle main and hold the battle's input through the core's waiting
// queue. A NaN argument means "not given". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/gameid.h"
#include "battle/presentation/chains/command.h"
#include "battle/stratum/grid_types.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::Interface {

using callback_ptr = std::shared_ptr<callback_t>;

// A callback that runs `fn` (which may be empty) when reached.
inline callback_ptr make_callback(implement_t& owner, std::function<void()> fn) {
  return std::make_shared<callback_t>(owner, std::move(fn));
}

// Keeps `holder` alive until the chain reaches the callback (`release_at` moves it in).
callback_ptr release_at2(implement_t& owner, const std::shared_ptr<const void>& holder);

// Releases every element of the list, and empties it, when reached.
template <class T>
callback_ptr make_clear_list_callback(implement_t& owner, std::vector<std::shared_ptr<T>>&& list) {
  return std::make_shared<callback_t>(owner, [list = std::move(list)]() mutable { list.clear(); });
}

// The HUD scope on the unit's actor; the camera following the unit's actor; following nobody.
callback_ptr make_scope_callback(implement_t& owner, gameid::UNIT_ID unit);
callback_ptr make_regard_callback(implement_t& owner, gameid::UNIT_ID unit);
callback_ptr end_regard(implement_t& owner);

// One follow step when the regard is idle, else the focus at once on the scope's live target.
callback_ptr make_camera_callback3(implement_t& owner);
// The focus to `point` at `speed` on each axis (NaN: the default focus speeds); nothing when a
// component of the point is NaN. `unread` is carried and not read.
callback_ptr make_camera_callback(implement_t& owner, const D3DXVECTOR3& point, std::int32_t unread, float speed);
// The facade's `camera` and `camera_at` make this callback for a floor cell or grid point.
// The focus to `point` with a speed per axis; NaN components take the default's.
callback_ptr make_camera_callback2(implement_t& owner, const D3DXVECTOR3& point, const D3DXVECTOR3& speed);

// The three orbit values (yaw, pitch, distance) at once at `rate` on each axis (NaN: the default
// focus speeds); nothing when one of them is NaN.
callback_ptr make_orbit_callback(implement_t& owner, const D3DXVECTOR3& orbit, float rate);
// The same with a rate per axis: all NaN take the default focus speeds, some NaN take the eye
// offset of the new orbit plus the default's component.
callback_ptr make_view_callback(implement_t& owner, const D3DXVECTOR3& orbit, const D3DXVECTOR3& rate);
// Each orbit value on its own (see `set_orbit_value`), with a rate each or one rate for all.
callback_ptr make_orbit_each_callback(implement_t& owner, const D3DXVECTOR3& values, const D3DXVECTOR3& rates);
callback_ptr make_orbit_each_callback2(implement_t& owner, const D3DXVECTOR3& values, float rate);
// The two lens values (field of view and aspect) at one rate, or the first alone.
callback_ptr make_lens_pair_callback(implement_t& owner, float first, float second, float rate);
callback_ptr make_lens_callback(implement_t& owner, float value, float rate);

// Orbit value 0, 1, 2 (yaw, pitch, distance) or lens value 0, 1 (field of view, aspect): a value
// overrides the camera's default; a NaN value after an override restores the default once and
// otherwise changes nothing; a NaN rate takes the default rate.
void set_orbit_value(implement_t& owner, int index, float value, float rate);
void set_lens_value(implement_t& owner, int index, float value, float rate);

// A camera shake of `first` fading over `second` seconds.
callback_ptr make_shake_callback(implement_t& owner, float first, double second);

// Plays the sound `name` at `volume`; `make_sound_callback` plays an empty name as given.
callback_ptr se(implement_t& owner, const char16_t* name, float volume);
callback_ptr make_sound_callback(implement_t& owner, std::u16string name, float volume);
// Shows `light` while `holder` lives, fading in and out over the seconds given.
callback_ptr make_light_callback(implement_t& owner, std::shared_ptr<void> holder, const D3DLIGHT9& light,
                                 double fade_in, double fade_out);

// Appends an entry (empty key, `text`, `first`, `second`) to the battle queue and counts it.
callback_ptr queue_entry(implement_t& owner, std::u16string text, std::function<void()> first,
                         std::function<void()> second);
// Calls `fn` when it is set.
callback_ptr make_call_callback(implement_t& owner, std::function<void()> fn);
// Holds the battle's input while `watched` lives: unless `skip`, or unless the battle always
// fast-forwards.
callback_ptr make_add_waiting_callback(implement_t& owner, bool skip, std::weak_ptr<void> watched);
callback_ptr make_move_waiting_callback(implement_t& owner, std::weak_ptr<void> watched);
// Sets the waiting queue's flag byte.
callback_ptr make_waiting_flag_callback(implement_t& owner);

}  // namespace tovrane::Interface
