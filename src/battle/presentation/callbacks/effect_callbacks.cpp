// The effect and flash callbacks.
#include "battle/presentation/callbacks/effect_callbacks.h"

#include <cmath>
#include <limits>

#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/scene3d/effect_runtime.h"
#include "core/sound/sound_player.h"
#include "effect/factory/effect_factory.h"

namespace tovrane::Interface {
namespace {

// |value| truncated toward zero, saturated to the shown range; NaN shows 0.
std::int32_t shown_number(const double value) {
  const double magnitude = std::trunc(std::fabs(value));
  // The negated comparison catches NaN, the one value that fails it, since a magnitude is not
  // negative.
  if (!(magnitude >= 0.0)) return 0;
  // The limit is tested before the cast, because converting a double beyond the integer range is
  // undefined. 3000000000 and infinity both show 2147483647, while -12.9 shows 12.
  if (magnitude >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(magnitude);
}

}  // namespace

void effect_step_restore() { effect_step(0.0); }

void effect_step(const double seconds) {
  core::update_effect_view();
  core::apply_effect_lights();
  core::update_all_effects(seconds);
  std::uint8_t(&flags)[2] = core::effect_table_state().view_changed;
  // Only the first byte triggers the clearing: if the second is set alone, both stay as they are.
  // The reference makes the writes reach the shared table state.
  if (flags[0] != 0) {
    flags[0] = 0;
    flags[1] = 0;
  }
}

callback_ptr make_flash_callback(implement_t& owner, const std::int32_t singly, const gameid::UNIT_ID unit) {
  return make_callback(owner, [&owner, singly, unit] {
    const singlyinf_t* const record = find_singly(singly);
    if (!record) return;
    D3DXVECTOR3 position = owner.actor_position(unit);
    const float height = record->height();
    // A NaN height means no raise, and adding it would turn the whole y coordinate into NaN. A NaN
    // scale is likewise replaced by 1 below.
    if (!std::isnan(height)) position.y += height;
    const float scale = record->scale();
    create_effect_at(owner.core, record->effect(), position, std::isnan(scale) ? 1.0f : scale);
  });
}

callback_ptr make_subject_marker_at(implement_t& owner, const D3DXVECTOR3& position) {
  return make_callback(owner, [position] { create_effect_at(nullptr, effect_subject_marker, position, 1.0f); });
}

callback_ptr make_levelup_at(implement_t& owner, const D3DXVECTOR3& position, const bool with_sound) {
  return make_callback(owner, [position, with_sound] {
    create_effect_at(nullptr, effect_levelup, position, 1.0f);
    if (with_sound) sound::play(u"se076", 1.0f, 0.0f);
  });
}

callback_ptr make_number_popup_at(implement_t& owner, const D3DXVECTOR3& position, const double value,
                                  const bool alternate) {
  return make_callback(owner, [position, value, alternate] {
    EffectRequest request;
    // The sign picks the effect and `shown_number` drops it, so -3.7 falls showing 3 and -0.4
    // falls showing 0. NaN fails both comparisons and rises showing 0.
    request.id = value < 0.0 || (value == 0.0 && alternate) ? effect_number_down : effect_number_up;
    request.start = 0.0;
    request.position = position;
    request.scale = 1.0f;
    request.variant = 0;
    request.SetValue(shown_number(value));
    // The scope has to be open before the effect is created, and it closes when the callback
    // returns.
    const core::join_group_2_scope_t in_group_2;
    CreateEffectById(request);
  });
}

callback_ptr make_play_callback(implement_t& owner, play_payload_t&& payload, const play_routine_t routine,
                                const play_sound_t sound) {
  return make_callback(owner, [payload = std::move(payload), routine, sound] {
    // Plain playback leaves early because the guard does more than change the volume: its
    // destructor also takes an effect step.
    if (sound == play_sound_t::plain) {
      run_play_routine(payload, routine);
      return;
    }
    // The guard must stay alive across the routine. Its destructor body takes the zero-time step
    // while `volume_` still holds the lowered level, and only then is that member destroyed.
    const effect_volume_guard_t guard(sound == play_sound_t::muted ? 0.0 : 0.5);
    run_play_routine(payload, routine);
  });
}

callback_ptr make_idle_callback(implement_t& owner) { return make_callback(owner, nullptr); }

}  // namespace tovrane::Interface
