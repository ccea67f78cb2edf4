// The spawners' makers: each takes what its row or composition hands it.
#include "effect/particles/spawner_makers.h"

#include "effect/particles/bursts.h"
#include "effect/particles/spawners.h"

namespace tovrane::efEffect {
namespace {

// A billboard of a composition (6's rings): texture, life, size, colour, layer and start clock
// from the arguments. Nothing is handed back.
CEffect* MakeBillboard(const EffectRequest& /*request*/, const FactoryArgs& args) {
  if (CBillboard* billboard =
          SpawnBillboard(args.texture, args.position, args.life, args.sizes[0], args.colours[0], args.layer)) {
    billboard->clock = args.start;
  }
  return nullptr;
}

// Row 139: a glow in the row's colour, as large as the request's scale.
CEffect* MakeGlow(const EffectRequest& /*request*/, const FactoryArgs& args) {
  SpawnGlow(args.position, args.colours[0], args.scale, nullptr, 0.0);
  return nullptr;
}

// Rows 172 and 505: a ball ring in the row's colour, as large as the request's scale.
CEffect* MakeBallRing(const EffectRequest& /*request*/, const FactoryArgs& args) {
  SpawnBallRing(args.position, args.colours[0], args.scale, 0.0);
  return nullptr;
}

// Row 320: the row gives no colours or sizes; the thunder bomb's shock ring gives them, scaled by
// the request's scale.
CEffect* MakeShockRing(const EffectRequest& /*request*/, const FactoryArgs& args) {
  constexpr D3DCOLOR kInner = 0x00969632u;
  constexpr D3DCOLOR kOuter = 0xFFC85032u;
  constexpr float kSizePerScale = 20.0f;
  constexpr float kRepeat = 1.0f;
  constexpr double kLife = 0.8;
  return SpawnEffect06Model(args.position, kInner, kOuter, kSizePerScale * args.scale, kRepeat, kLife);
}

}  // namespace

void InstallSpawnerMakers(const AddEffectMaker& add_maker, const AddEffectComposition& /*add_composition*/) {
  add_maker("efEffect::SpawnBillboard", MakeBillboard);
  add_maker("efEffect::SpawnGlow", MakeGlow);
  add_maker("efEffect::SpawnBallRing", MakeBallRing);
  add_maker("efEffect::SpawnEffect06Model", MakeShockRing);
}

}  // namespace tovrane::efEffect
