// The factory's makers of the molotovs, the fires and the moving fires.
#include <initializer_list>

#include "effect/classes/hits/fire.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_id_table.h"

namespace tovrane::efEffect {
namespace {

constexpr D3DCOLOR kMolotovMakerBlueSmoke = 0x786464C8u;
constexpr D3DCOLOR kMolotovMakerBlueBubbles = 0xC83232C8u;

// Id 333 at the request's scale, 529 at 2.
CEffect* MakeMolotov333(const EffectRequest& request, const FactoryArgs& args) {
  MakeMolotov_333(args.position, request.id == 529 ? 2.0f : args.scale);
  return nullptr;
}

// Ids 46 and 530 at 3, 334 at the request's scale.
CEffect* MakeMolotov46(const EffectRequest& request, const FactoryArgs& args) {
  MakeMolotov_46(args.position, request.id == 334 ? args.scale : 3.0f);
  return nullptr;
}

// Id 335 at the request's scale, 531 at 4.
CEffect* MakeMolotov335(const EffectRequest& request, const FactoryArgs& args) {
  MakeMolotov_335(args.position, request.id == 531 ? 4.0f : args.scale);
  return nullptr;
}

// Ids 532 and 533: blue molotovs of two strengths (the row plays the sounds).
CEffect* MakeBlueMolotov(const EffectRequest& request, const FactoryArgs& args) {
  if (request.id == 533) {
    return new CMolotov(args.position, 3.0f, 3.0f, 0.45f, 9.0f, 15, kMolotovMakerBlueSmoke, kMolotovMakerBlueBubbles,
                        0.035, 1.4);
  }
  return new CMolotov(args.position, 2.0f, 1.8f, 0.4f, 6.0f, 12, kMolotovMakerBlueSmoke, kMolotovMakerBlueBubbles,
                      0.04, 1.2);
}

// Ids 527 and 528: from the position to the target in the second parameter's seconds.
CEffect* MakeMoveFire(const EffectRequest& request, const FactoryArgs& args) {
  const D3DCOLOR colour = request.id == 528 ? kMolotovMakerBlueSmoke : 0xA0C85032u;
  return new CMoveFire(args.position, request.target, colour, request.ValueAsFloat(), args.scale);
}

// Id 47: the molotov of id 46, then the fire storm's own arguments for this id once its maker is
// registered.
bool ComposeMolotovStorm(const EffectRequest& request, CEffect** /*returned*/) {
  MakeMolotov_46(request.position, 3.0f);
  if (const EffectMaker storm = FindEffectMaker("efEffect::CFireStorm")) {
    FactoryArgs args;
    args.position = request.position;
    args.scale = request.scale;
    storm(request, args);
  }
  return true;
}

// Id 534: three ground circles, then the strongest blue molotov and the row's sounds.
bool ComposeBlueMolotovCircles(const EffectRequest& request, CEffect** /*returned*/) {
  const D3DXVECTOR3& p = request.position;
  LayMolotovCircles(p, 16.8f, 0x646464C8u, 24.0f);
  new CMolotov(p, 4.0f, 4.0f, 0.5f, 12.0f, 18, kMolotovMakerBlueSmoke, kMolotovMakerBlueBubbles, 0.03, 1.6);
  if (const EffectIdRow* row = EffectIdRowOf(request.id)) PlayEntrySounds(*row);
  return true;
}

// Ids 60 (blue) and 215 (orange): a fire on the lower layer sized by scale / 6; the louder
// sounds join from scale 5 and 7.
bool ComposeFire(const EffectRequest& request, CEffect** /*returned*/) {
  const bool blue = request.id == 60;
  const float k = request.scale / 6.0f;
  new CFire(request.position, 3.0f * k, 3.0f * k, 0.45f * k, 9.0f * k, 13, blue ? 0xA06464C8u : 0xA0C85032u,
            blue ? kMolotovMakerBlueBubbles : 0xC8F0321Fu, 1, 0.035, 1.4);
  PlayHitSounds({blue ? u"ef064" : u"ef063", blue ? u"ef228" : u"ef064"});
  if (request.scale >= 5.0f) PlayHitSounds({u"ef704"});
  if (request.scale >= 7.0f) PlayHitSounds({u"ef703"});
  return true;
}

}  // namespace

void InstallMolotovMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::MakeMolotov_333", MakeMolotov333);
  add_maker("efEffect::MakeMolotov_46", MakeMolotov46);
  add_maker("efEffect::MakeMolotov_335", MakeMolotov335);
  add_maker("efEffect::CMolotov", MakeBlueMolotov);
  add_maker("efEffect::CMoveFire", MakeMoveFire);
  add_composition(47, ComposeMolotovStorm);
  add_composition(534, ComposeBlueMolotovCircles);
  add_composition(60, ComposeFire);
  add_composition(215, ComposeFire);
}

}  // namespace tovrane::efEffect
