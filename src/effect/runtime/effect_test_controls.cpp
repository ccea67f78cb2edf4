// The effect runtime's test resets.
#include "effect/runtime/effect_test_controls.h"

#include "core/scene3d/effect_runtime.h"
#include "effect/lights/effect_light.h"
#include "effect/models/model_buffers.h"
#include "effect/motion/effect_motion.h"
#include "effect/runtime/effect_table.h"
#include "effect/runtime/sound_cooldown.h"
#include "effect/scene/scene_info.h"
#include "effect/sound/effect_sound.h"

namespace tovrane::efEffect::test {

void ResetEffectTable() {
  // Must run before the counts are zeroed: each effect that is unregistered lowers its layer's
  // count, which would otherwise end below 0.
  ClearAllEffects();
  EffectTable& table = EffectTable::Instance();
  table.live_counts = {};
  table.time_step = 0.0;
  // The same values as the member initialisers in EffectTable; the two places must agree.
  table.draw_layer = 16;
  table.draw_mask = 0xFFFFFFFFu;
  table.inherited_percentage = 100;
  core::effect_table_state() = {};
  ResetSceneRecords();
  ModelBufferLocks() = 0;
}

void ResetSoundCooldowns() {
  SoundCooldowns().clear();
  SetEffectSoundPlayer({});
}

// Assigns a newly built object, so every assignable field returns to its initial value.
void ResetEffectMotion() { effect_motion_instance() = EffectMotion{}; }

void ResetLightList() { LightList().clear(); }

}  // namespace tovrane::efEffect::test
