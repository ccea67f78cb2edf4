// The hit recipes' makers and the hit-look compositions.
#include "effect/classes/elements/hit_recipe_makers.h"

#include "effect/classes/elements/hit_colours.h"
#include "effect/classes/elements/hit_recipes.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/bursts.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/particles/variant_colours.h"

namespace tovrane::efEffect {
namespace {

constexpr std::int32_t kVariantCircleLayer = 5;

// A recipe of the point and the size, run at the request's position and scale.
template <void (*Recipe)(const D3DXVECTOR3&, float)>
CEffect* RunAtPoint(const EffectRequest& /*request*/, const FactoryArgs& args) {
  Recipe(args.position, args.scale);
  return nullptr;
}

// A recipe that also takes a turn: the request's first value.
template <void (*Recipe)(const D3DXVECTOR3&, float, float)>
CEffect* RunTurned(const EffectRequest& request, const FactoryArgs& args) {
  Recipe(args.position, args.scale, request.ValueAsFloat());
  return nullptr;
}

template <void (*Recipe)(const EffectRequest&)>
CEffect* RunWithRequest(const EffectRequest& request, const FactoryArgs& /*args*/) {
  Recipe(request);
  return nullptr;
}

// Ids 167 and 609: late by the arguments' start clock (none for the plain id).
CEffect* Make167(const EffectRequest& request, const FactoryArgs& args) {
  MakeParticles_167(args.position, args.scale, request.ValueAsFloat(), -args.start);
  return nullptr;
}

// The colour pieces of 285 and 286: the first colour of the arguments, late by their start clock.
template <void (*Recipe)(const D3DXVECTOR3&, D3DCOLOR, float, double)>
CEffect* RunColoured(const EffectRequest& /*request*/, const FactoryArgs& args) {
  Recipe(args.position, args.colours[0], args.scale, -args.start);
  return nullptr;
}

// Id 154's repeats come with negative start clocks, which delay each repeat.
CEffect* Make154(const EffectRequest& request, const FactoryArgs& /*args*/) {
  MakeParticles_154(request, -request.start);
  return nullptr;
}

CEffect* Make617(const EffectRequest& request, const FactoryArgs& args) {
  MakeParticles_617(args.position, args.scale, request.ValueAsFloat());
  return nullptr;
}

void PlayRowSounds(const std::int32_t id) { PlayEntrySounds(*EffectIdRowOf(id)); }

// Id 11: a ball spray and a double circle wave.
bool ComposeSpray(const EffectRequest& request, CEffect** /*returned*/) {
  SpawnBallSpray(request.position, 0xC8C86432u, request.scale);
  SpawnCircleWave(request.position, 0xF0C83232u, request.scale, 2, 1.4f, 0.0);
  return true;
}

// Id 18: its recipe and a double circle wave.
bool ComposeFlashWave(const EffectRequest& request, CEffect** /*returned*/) {
  MakeParticles_18(request.position, request.scale);
  SpawnCircleWave(request.position, 0xF0C83232u, request.scale, 2, 1.4f, 0.0);
  return true;
}

// Id 168: the scatter and ball burst of the orange spark 166, as 166 makes them.
bool ComposeScatter(const EffectRequest& request, CEffect** /*returned*/) {
  MakeParticles_166(request.position, request.scale, request.ValueAsFloat());
  return true;
}

// Ids 292 and 293 (with a ring): a scatter turned by the first value and a ball burst in the
// scatter colours of trunc(second value).
bool ComposeVariantScatter(const EffectRequest& request, CEffect** /*returned*/) {
  D3DCOLOR streak = 0, ball = 0, burst = 0, ring = 0;
  VariantScatterColours(SaturatingCount(request.extra), &streak, &ball, &burst, &ring);
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  SpawnBallScatter(p, streak, s, request.ValueAsFloat(), ball, 1.2f, true, 0.0);
  SpawnBallBurst(p, burst, 0.15f, 1.1f * s, 8, 0.6, 0.0);
  if (request.id == 293) SpawnHitRing(p, ring, 1.2f * s, 12, 0.5f, 0.8, 0.0);
  PlayRowSounds(request.id);
  return true;
}

// Ids 295 and 296 (with a late ring): the thrown balls and a flat ring of streaks in the variant
// colours of trunc(first value).
bool ComposeVariantBalls(const EffectRequest& request, CEffect** /*returned*/) {
  const int v = SaturatingCount(request.ValueAsFloat());
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  MakeParticles_295(p, VariantColourA(v), s, VariantColourB(v), VariantColourC(v));
  SpawnHitPrimitives(p, VariantColourA(v), s, 12, 1.0f, 0.8, 0.0);
  if (request.id == 296) {
    const D3DCOLOR a = VariantColourA(v);
    if (CBillboard* ring = SpawnBillboard(u"circle_11", p, 0.4, 1.5f * s, spawner::WithAlpha(a, (a >> 24) >> 1), kVariantCircleLayer)) {
      ring->clock = -0.05;
    }
  }
  PlayRowSounds(request.id);
  return true;
}

// Ids 297 to 302: the pieces each row lists, in the hit colours of trunc(first value) (300 to
// 302 the soft set): the flash (not 297), the ball burst, the ring (299 and 302), the circles.
bool ComposeVariantHit(const EffectRequest& request, CEffect** /*returned*/) {
  const std::int32_t id = request.id;
  const int v = SaturatingCount(request.ValueAsFloat());
  D3DCOLOR burst = 0, circles = 0, flash = 0, ring = 0;
  if (id >= 300) {
    VariantHitColoursSoft(v, &burst, &circles, &flash, &ring);
  } else {
    VariantHitColours(v, &burst, &circles, &flash, &ring);
  }
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  if (id != 297) MakeParticles_285(p, flash, s, 0.0);
  SpawnBallBurst(p, burst, 0.15f, 1.1f * s, 8, 0.6, 0.0);
  if (id == 299 || id == 302) SpawnHitRing(p, ring, 1.2f * s, 12, 0.5f, 0.8, 0.0);
  MakeParticles_285b(p, circles, s, 0.0);
  PlayRowSounds(id);
  return true;
}

}  // namespace

void InstallHitRecipeMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::MakeParticles_12", RunAtPoint<MakeParticles_12>);
  add_maker("efEffect::MakeParticles_160", RunAtPoint<MakeParticles_160>);
  add_maker("efEffect::MakeParticles_162", RunAtPoint<MakeParticles_162>);
  add_maker("efEffect::MakeParticles_18", RunAtPoint<MakeParticles_18>);
  add_maker("efEffect::MakeParticles_166", RunTurned<MakeParticles_166>);
  add_maker("efEffect::MakeParticles_167", Make167);
  add_maker("efEffect::MakeParticles_169", RunTurned<MakeParticles_169>);
  add_maker("efEffect::MakeParticles_170", RunTurned<MakeParticles_170>);
  add_maker("efEffect::MakeParticles_171", RunTurned<MakeParticles_171>);
  add_maker("efEffect::MakeParticles_173", RunAtPoint<MakeParticles_173>);
  add_maker("efEffect::MakeParticles_174", RunAtPoint<MakeParticles_174>);
  add_maker("efEffect::MakeParticles_285", RunColoured<MakeParticles_285>);
  add_maker("efEffect::MakeParticles_285b", RunColoured<MakeParticles_285b>);
  add_maker("efEffect::MakeParticles_290", RunWithRequest<MakeParticles_290>);
  add_maker("efEffect::MakeParticles_291", RunWithRequest<MakeParticles_291>);
  add_maker("efEffect::MakeParticles_154", Make154);
  add_maker("efEffect::MakeParticles_591", RunAtPoint<MakeParticles_591>);
  add_maker("efEffect::MakeParticles_617", Make617);
  add_composition(11, ComposeSpray);
  add_composition(18, ComposeFlashWave);
  add_composition(168, ComposeScatter);
  add_composition(292, ComposeVariantScatter);
  add_composition(293, ComposeVariantScatter);
  add_composition(295, ComposeVariantBalls);
  add_composition(296, ComposeVariantBalls);
  for (std::int32_t id = 297; id <= 302; ++id) add_composition(id, ComposeVariantHit);
}

}  // namespace tovrane::efEffect
