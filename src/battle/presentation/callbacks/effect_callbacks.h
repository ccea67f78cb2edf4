// Callbacks that start effects when a chain reaches them: a single effect record on a unit (or
// the white flash), the pop-ups at a point (subject marker, level-up, number), and the play
// commands of the effect playback, which may create their batch muted or at half volume.
// Main thread only.
#pragma once

#include <cstdint>

#include "battle/gameid.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/play_routines.h"
#include "core/sound/volume_scope.h"

namespace tovrane::Interface {

inline constexpr std::int32_t effect_subject_marker = 704;
inline constexpr std::int32_t effect_levelup = 705;
inline constexpr std::int32_t effect_number_up = 708;
inline constexpr std::int32_t effect_number_down = 709;

// One effect step of `seconds` (the view, the lights, every effect), then clears the effect
// view's flag pair when its first byte is set.
void effect_step(double seconds);
// One effect step of no time, so that effects just created start their sounds now.
void effect_step_restore();

// Creates effects at a lowered volume: holds the sound-effect and voice levels at `factor` (see
// `sound::volume_scope_t`) and, when it ends on any path, takes the restoring effect step, then
// gives both levels back.
class effect_volume_guard_t {
 public:
  explicit effect_volume_guard_t(double factor) : volume_(factor) {}
  ~effect_volume_guard_t() { effect_step_restore(); }
  effect_volume_guard_t(const effect_volume_guard_t&) = delete;
  effect_volume_guard_t& operator=(const effect_volume_guard_t&) = delete;

 private:
  sound::volume_scope_t volume_;
};

// The btSingly record `singly` on the unit: at its actor's position raised by the record's
// height (no record: nothing; no actor: a NaN point).
callback_ptr make_flash_callback(implement_t& owner, std::int32_t singly, gameid::UNIT_ID unit);

// Pop-ups at a point: the subject marker; the level-up effect, then "se076" when asked; the
// number |value| (truncated) rising for a positive value, falling for a negative one, and for 0
// falling when `alternate` is set.
callback_ptr make_subject_marker_at(implement_t& owner, const D3DXVECTOR3& position);
callback_ptr make_levelup_at(implement_t& owner, const D3DXVECTOR3& position, bool with_sound);
callback_ptr make_number_popup_at(implement_t& owner, const D3DXVECTOR3& position, double value, bool alternate);

enum class play_sound_t { plain, muted, half };

// Creates the payload's effects with the routine, in the sound mode.
callback_ptr make_play_callback(implement_t& owner, play_payload_t&& payload, play_routine_t routine,
                                play_sound_t sound);
// A placeholder that does nothing.
callback_ptr make_idle_callback(implement_t& owner);

}  // namespace tovrane::Interface
