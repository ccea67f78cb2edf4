// Fills the core's effect runtime interface with the effect view, the effect lights, the
// table's loops and its clearing, and the effects' random value between two bounds; adds the
// scene atmosphere's script commands to the script module.
#include "effect/runtime/effect_runtime_service.h"

#include "core/scene3d/effect_runtime.h"
#include "effect/lights/effect_light.h"
#include "effect/random/effect_random.h"
#include "effect/runtime/effect_table.h"
#include "effect/scene/scene_commands.h"
#include "effect/sound/effect_sound.h"
#include "effect/view/effect_view.h"
#include "script/bindings/script_module.h"

namespace tovrane::efEffect {
namespace {

class EffectRuntimeService final : public core::effect_runtime_t {
 public:
  void update_view() override { EffectView::Update(); }
  void apply_lights() override { ApplyLights(); }
  void update_all(const double seconds) override { UpdateAllEffects(seconds); }
  void draw_layer(const std::int32_t layer, const std::uint32_t mask) override { DrawEffectLayer(layer, mask); }
  void clear_all() override { ClearAllEffects(); }
  void play_sound(const char16_t* name, const std::int32_t percent, const double delay) override {
    PlayEffectSound(name, percent, delay);
  }
  double random_between(const double low, const double high) override { return RandomBetween(low, high); }
};

EffectRuntimeService& Service() {
  static EffectRuntimeService service;
  return service;
}

}  // namespace

void InstallEffectRuntime() {
  core::install_effect_runtime(&Service());
  script::add_binding_family(tolua_scene_atmosphere_open);
}

void RemoveEffectRuntime() {
  ClearAllEffects();
  if (core::effect_runtime() == &Service()) core::install_effect_runtime(nullptr);
}

}  // namespace tovrane::efEffect
