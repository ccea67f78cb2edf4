// The creation routines of the effect play commands.
#include "battle/presentation/callbacks/play_routines.h"

#include "battle/presentation/callbacks/screen_flash.h"
#include "core/scene3d/effect_runtime.h"
#include "effect/factory/effect_factory.h"

namespace tovrane::Interface {

void create_effect_at(core::core_t* const core, const std::int32_t effect, const D3DXVECTOR3& position,
                      const float scale) {
  // The flash covers the screen, so position and scale are ignored. Without a core the id shows
  // nothing and is still not passed on to the factory.
  if (effect == effect_white_flash) {
    if (core) playScreenFlash(*core, ScreenFlashSpeed::normal, 0.3);
    return;
  }
  if (effect == effect_flying_item || effect == effect_flying_ball) return;
  // The scope object must stay alive across the creation call, because the group applies only
  // until its destructor runs.
  const core::join_group_2_scope_t in_group_2;
  CreateEffectAt(effect, position, scale, nullptr);
}

// An empty target list creates nothing. For the flash id, each target starts a flash of its own.
void run_play_routine(const play_payload_t& payload, const play_routine_t routine) {
  for (const play_target_t& target : payload.targets) {
    create_effect_at(payload.core, payload.effect, target.position,
                     routine == play_routine_t::own_scale ? target.scale : 1.0f);
  }
}

}  // namespace tovrane::Interface
