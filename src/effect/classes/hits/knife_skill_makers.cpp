// The knife family's makers: each takes what its row hands it (the point, the scale, the row's
// colour, the handed request fields in the row's order).
#include "effect/classes/hits/knife_skill_makers.h"

#include <numbers>

#include "effect/classes/elements/concentrate.h"
#include "effect/classes/hits/knife_flurries.h"
#include "effect/classes/hits/knife_skills.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/spawners.h"
#include "effect/sound/effect_sound.h"

namespace tovrane::efEffect {
namespace {

constexpr float kId65Scale = 7.0f;
constexpr float kKnifeVolleySize = 8.0f;
constexpr double kKnifeVolleyInterval = 0.03;

// Id 65: the row's colour at scale 7 whatever the request asks, unturned; the row plays "sb022".
CEffect* MakeKnife65(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeKnifeSkill_65(&args.position, args.colours[0], kId65Scale, 0.0f);
  return nullptr;
}

// Id 157: the row's colour.
CEffect* MakeKnife157(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeKnifeSkill_157(&args.position, args.colours[0], args.scale);
  return nullptr;
}

template <void (*Recipe)(const D3DXVECTOR3*, float)>
CEffect* MakeAtScale(const EffectRequest& /*request*/, const FactoryArgs& args) {
  Recipe(&args.position, args.scale);
  return nullptr;
}

// Ids 204, 251, 304 and 724: the angle (the request's value) and the mirror (its parameter).
template <void (*Recipe)(const D3DXVECTOR3*, float, float, float)>
CEffect* MakeTurned(const EffectRequest& /*request*/, const FactoryArgs& args) {
  Recipe(&args.position, args.scale, args.numbers[0], args.numbers[1]);
  return nullptr;
}

// Id 206: the angle is the request's parameter.
CEffect* MakeKnife04(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeKnifeSkill04_206(&args.position, args.scale, args.numbers[0]);
  return nullptr;
}

// Ids 228-230, 246 and 378: the count is the request's value truncated (bounded like every
// request's rounds), the interval its extra.
template <void (*Recipe)(const D3DXVECTOR3*, std::int32_t, float, double)>
CEffect* MakeFlurry(const EffectRequest& /*request*/, const FactoryArgs& args) {
  Recipe(&args.position, RequestRounds(args.numbers[0]), args.scale, args.numbers[1]);
  return nullptr;
}

// Ids 66 (16 stabs) and 389 (24 stabs with hit rings), in the row's colour.
CEffect* MakeKnifeVolley(const EffectRequest& request, const FactoryArgs& args) {
  const bool rings = request.id == 389;
  MakeKnifeSkill_66(&args.position, rings ? 24 : 16, kKnifeVolleySize, rings ? 1 : 0, args.colours[0],
                    kKnifeVolleyInterval);
  return nullptr;
}

// Id 435: the id table gives only the pieces and their rounds; the values are MakeKnifeSkill_159's,
// scaled by the request's scale: four rounds of "circle_11" and "circle_02" rings 0.05 s apart,
// then two rounds of a "circle_04" ring (0.08 s apart) and the core burst, then the row's sounds.
bool ComposeKnifeBurst(const EffectRequest& request, CEffect** /*returned*/) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  for (int k = 0; k < 4; ++k) {
    DelayParticle(SpawnBillboard(u"circle_11", p, 0.4, 2.2f * s, 0x50644BC8u, 5), 0.05 * k);
    DelayParticle(SpawnBillboard(u"circle_02", p, 0.4, 2.2f * s, 0x80808080u, 6), 0.05 * k);
  }
  const float rotation = -(std::numbers::pi_v<float> / 2.0f + 0.1f);
  for (int k = 0; k < 2; ++k) {
    DelayParticle(SpawnBillboard(u"circle_04", p, 0.4, 2.6f * s, 0x50FFFFFFu, 5), 0.08 * k);
    MakeKnifeSkill_435(&p, 0xC8643296u, s, 7.5f * s, rotation);
  }
  PlayEntrySounds(*EffectIdRowOf(435));
  return true;
}

// Id 658: three waves 0.15 s apart, each with the knife rings, the burst and the row's sounds.
bool ComposeKnifeWaves(const EffectRequest& request, CEffect** /*returned*/) {
  for (int i = 0; i < 3; ++i) {
    const double delay = 0.15 * i;
    SpawnKnifeRings(request.position, request.scale, delay);
    MakeParticles_658(&request.position, request.scale, delay);
    PlayEntrySounds(*EffectIdRowOf(658), delay);
  }
  return true;
}

// Id 398: MakeKnifeSkill_159, then a dark gathering on layer 2 (streaks 8 S long and 0.2 wide,
// one every 5 ms for 0.15 s).
bool ComposeKnifeGathering(const EffectRequest& request, CEffect** /*returned*/) {
  MakeKnifeSkill_159(&request.position, request.scale);
  new CConcentrate(request.position, 0xA0000000u, 8.0f * request.scale, 0.2f, 2, 0.15, 0.005);
  return true;
}

}  // namespace

void InstallKnifeSkillMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::MakeKnifeSkill_65", MakeKnife65);
  add_maker("efEffect::MakeKnifeSkill_66", MakeKnifeVolley);
  add_maker("efEffect::MakeKnifeSkill_157", MakeKnife157);
  add_maker("efEffect::MakeKnifeSkill_159", MakeAtScale<MakeKnifeSkill_159>);
  add_maker("efEffect::MakeKnifeSkill_203", MakeAtScale<MakeKnifeSkill_203>);
  add_maker("efEffect::MakeKnifeSkill_204", MakeTurned<MakeKnifeSkill_204>);
  add_maker("efEffect::MakeKnifeSkill04_206", MakeKnife04);
  add_maker("efEffect::MakeKnifeSkill_207", MakeAtScale<MakeKnifeSkill_207>);
  add_maker("efEffect::MakeKnifeSkill_228", MakeFlurry<MakeKnifeSkill_228>);
  add_maker("efEffect::MakeKnifeSkill_229", MakeFlurry<MakeKnifeSkill_229>);
  add_maker("efEffect::MakeKnifeSkill_230", MakeFlurry<MakeKnifeSkill_230>);
  add_maker("efEffect::MakeKnifeSkill_724", MakeTurned<MakeKnifeSkill_724>);
  add_maker("efEffect::MakeParticles_727", MakeAtScale<MakeParticles_727>);
  add_composition(398, ComposeKnifeGathering);
  add_composition(435, ComposeKnifeBurst);
  add_composition(658, ComposeKnifeWaves);
}

}  // namespace tovrane::efEffect
