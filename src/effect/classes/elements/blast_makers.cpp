// The blast family's makers: each takes what its row or composition hands it.
#include "effect/classes/elements/blast_makers.h"

#include "effect/classes/elements/concentrate.h"
#include "effect/classes/elements/explode.h"
#include "effect/classes/elements/smoke.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/spawners.h"

namespace tovrane::efEffect {
namespace {

// Composition 6's gathering (and the other compositions that find it by name): the colour, the
// streak length in sizes[0], the width in numbers[0] and the particle layer; 0.15 s of streaks,
// one every 5 ms. Handed back so the composition can delay it.
CEffect* MakeConcentrate(const EffectRequest& /*request*/, const FactoryArgs& args) {
  constexpr double kDuration = 0.15;
  constexpr double kInterval = 0.005;
  return new CConcentrate(args.position, args.colours[0], args.sizes[0], args.numbers[0], args.layer, kDuration,
                          kInterval);
}

// A smoke ball at the point at 1.5 times the speed, as composition 594 makes it.
CEffect* MakeSmokeBall(const EffectRequest& /*request*/, const FactoryArgs& args) {
  constexpr double kSpeed = 1.5;
  return new CSmokeBall(args.position, kSpeed);
}

// Row 140: a cloud in the row's colour as wide as the request's scale, without drift.
CEffect* MakeSmoke140(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeSmoke_140(args.position, args.colours[0], args.scale, nullptr, args.start);
  return nullptr;
}

// A cloud in the colour with the radius in sizes[0].
CEffect* MakeSmoke580(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeSmoke_580(args.position, args.colours[0], args.sizes[0]);
  return nullptr;
}

// Row 1: a ball of fireballs out to the request's scale in half a second, in the row's colour
// with the row's fireball size, in group 1, without the depth test.
CEffect* MakeExplode(const EffectRequest& /*request*/, const FactoryArgs& args) {
  constexpr std::int32_t kGroup = 1;
  constexpr double kDuration = 0.5;
  return new CExplode(args.position, args.scale, true, args.colours[0], kGroup, false, kDuration, args.sizes[0], 0.0f);
}

// The fire explosion's scale by the row that asks for it; any other caller gets that of 481.
float FireExplosionScale(const std::int32_t id) {
  switch (id) {
    case 482:
    case 485: return 8.0f;
    case 483:
    case 486: return 13.0f;
    case 490: return 3.5f;
    case 491: return 6.0f;
    default: return 4.0f;
  }
}

// Rows 481-487, 490 and 491: the fire explosion in the row's colour; the row plays its sounds.
CEffect* MakeFireExplosion(const EffectRequest& request, const FactoryArgs& args) {
  MakeEffectModelSet_481(args.position, args.colours[0], FireExplosionScale(request.id));
  return nullptr;
}

// Id 580: a flat fire ring and a smoke cloud three units above it, then the row's sound. The id
// table gives neither the ring's outer colour, size and repeat nor the cloud's radius: they are
// the fire explosion's, with the request's scale as its scale.
bool ComposeFireRingSmoke(const EffectRequest& request, CEffect** /*returned*/) {
  constexpr D3DCOLOR kRingInner = 0xC8C85032u;
  constexpr D3DCOLOR kRingOuter = 0x64C85032u;
  constexpr D3DCOLOR kSmoke = 0xA0C8C8C8u;
  SpawnEffect06Model2(request.position, kRingInner, kRingOuter, 2.4f * request.scale, 1.0f, 0.7);
  MakeSmoke_580(request.position + D3DXVECTOR3(0.0f, 3.0f, 0.0f), kSmoke, 1.2f * request.scale);
  PlayEntrySounds(*EffectIdRowOf(580));
  return true;
}

// Id 594: four showers of falling leaves rising 0.8 units and starting 0.1 s apart (none while
// their recipe is not registered), then a smoke ball at the point.
bool ComposeLeavesAndSmokeBall(const EffectRequest& request, CEffect** /*returned*/) {
  constexpr int kShowers = 4;
  if (const EffectMaker leaves = FindEffectMaker("efEffect::MakeSakura_594")) {
    for (int k = 0; k < kShowers; ++k) {
      FactoryArgs shower;
      shower.position = request.position + D3DXVECTOR3(0.0f, 0.8f * static_cast<float>(k), 0.0f);
      shower.scale = request.scale;
      shower.sizes[0] = 4.0f;
      shower.start = -0.1 * k;
      leaves(request, shower);
    }
  }
  new CSmokeBall(request.position, 1.5);
  return true;
}

}  // namespace

void InstallBlastMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::CConcentrate", MakeConcentrate);
  add_maker("efEffect::CSmokeBall", MakeSmokeBall);
  add_maker("efEffect::MakeSmoke_140", MakeSmoke140);
  add_maker("efEffect::MakeSmoke_580", MakeSmoke580);
  add_maker("efEffect::CExplode", MakeExplode);
  add_maker("efEffect::MakeEffectModelSet_481", MakeFireExplosion);
  add_composition(580, ComposeFireRingSmoke);
  add_composition(594, ComposeLeavesAndSmokeBall);
}

}  // namespace tovrane::efEffect
