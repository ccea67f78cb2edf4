// The special fire family's makers: each takes what its row or composition hands it.
#include "effect/classes/elements/special_fire_makers.h"

#include "effect/classes/elements/explode.h"
#include "effect/classes/elements/special_fire.h"
#include "effect/particles/spawner_parts.h"
#include "effect/random/effect_random.h"
#include "effect/sound/effect_sound.h"

namespace tovrane::efEffect {
namespace {

// Ids 98 and 382.
CEffect* MakeSpecialFire98(const EffectRequest& request, const FactoryArgs& /*args*/) {
  return MakeSpecialFire_98(request);
}

// Id 670: at the request's position and scale, the fire balls falling at the first value's angle.
CEffect* MakeSpecialFire670(const EffectRequest& request, const FactoryArgs& args) {
  return new CSpecialFire(args.position, request.scale, args.numbers[0]);
}

// Id 688: twenty explosion pictures 0.006 s apart, each further out along its own random
// direction, then three fireball balls out to the request's scale, and "ef073" alone.
bool ComposeExplosionBurst(const EffectRequest& request, CEffect** /*returned*/) {
  constexpr int kPictures = 20;
  constexpr D3DCOLOR kFireballColour = 0x8CC85032u;
  constexpr std::int32_t kGroup = 1;
  constexpr double kLife = 0.7;
  const float scale = request.scale;
  for (int i = 0; i < kPictures; ++i) {
    D3DXVECTOR3 v;
    RandomDir3(&v);
    const float size = (0.2f + 0.2f * spawner::DrawU()) * scale;
    SpawnExplosionSprite(request.position + 0.04f * scale * static_cast<float>(i) * v, 0, kLife, size, -0.006 * i);
  }
  for (int i = 0; i < 3; ++i) {
    new CExplode(request.position, scale, true, kFireballColour, kGroup, false, kLife, 0.3f * scale, 0.0f);
  }
  PlayEffectSound(u"ef073", 100, 0.0);
  return true;
}

}  // namespace

void InstallSpecialFireMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::MakeSpecialFire_98", MakeSpecialFire98);
  add_maker("efEffect::CSpecialFire", MakeSpecialFire670);
  add_composition(688, ComposeExplosionBurst);
}

}  // namespace tovrane::efEffect
