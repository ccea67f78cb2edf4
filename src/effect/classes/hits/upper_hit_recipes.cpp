// The blunt hits' recipes.
#include "effect/classes/hits/upper_hit_recipes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/classes/elements/smoke.h"
#include "effect/classes/hits/upper_hit_elements.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/classes/hits/upper_hits.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/particles/bursts.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/random/effect_random.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawR;
using spawner::DrawU;

// Assembles whole hits from rings, puffs, streaks, stones, lightning and sounds, placing each
// piece from the request's position, scale, facing and value. Some recipes build on others: 136
// starts with 135, and 151 ends with 130, so a change to the inner recipe shows in the outer one
// and its sounds are heard there too. Pieces meant to start late are made at once and given a
// negative clock. Spawners that can return null are checked before that clock is set, so one
// refused piece does not stop the rest. The count of 12 here serves the streaks and also the
// stones of 134.
constexpr std::int32_t kRecipeStreaks = 12;
constexpr D3DCOLOR kRecipeWhitePuff = 0xA0F0F0F0u;
// The most sparkle bursts a trail makes, so a stray huge length cannot flood the effect table.
constexpr std::int32_t kMostTrailBursts = 256;

// A streak whose start is up to `most_late` seconds late (u), drawn after the streak's own draws.
void SpawnLateStreak(const D3DXVECTOR3& point, const HitStreak& streak, const double most_late) {
  CBillboard* const particle = SpawnHitStreak(point, streak);
  // Drawn even when the streak was refused, so that the generator stays in step for the streaks
  // that follow.
  const double late = most_late * DrawR();
  if (particle != nullptr) particle->clock = -late;
}

// Ids 130 and 132: the rings, then (130 only) the puff, then 12 streaks leaning d x lean, each from
// a point on a disc of radius 3 (angle r, radius r) 1.5 d aside, life uniform in [0.4, 0.5) from u.
void SpawnRingsAndStreaks(const EffectRequest& request, const float lean, const bool with_puff) {
  const float s = request.scale;
  const float d = request.param.x;
  const D3DXVECTOR3 q = request.position + D3DXVECTOR3(0.0f, 0.3f, 0.0f);
  SpawnEffect06Model2(q, 0x506464C8u, 0x64C85032u, 3.0f * s, 1.0f, 0.4);
  // An exact copy of the first ring with its clock set back, so the pair reads as one ring chasing
  // the other.
  if (CEffect* later = SpawnEffect06Model2(q, 0x506464C8u, 0x64C85032u, 3.0f * s, 1.0f, 0.4)) later->clock = -0.07;
  if (with_puff) MakeSmoke_580(q + D3DXVECTOR3(0.0f, s * 0.125f, 0.0f), kRecipeWhitePuff, 0.8f * s);
  const float angle = d * lean;
  for (std::int32_t i = 0; i < kRecipeStreaks; ++i) {
    const float around = DrawU() * HitTurn;
    const float out = 3.0f * DrawU();
    const D3DXVECTOR3 point(q.x + 1.5f * d + out * std::cos(around), q.y, q.z + out * std::sin(around));
    HitStreak streak;
    streak.q = 0.35f * s;
    streak.life = RandomBetween(0.4, 0.5);
    // The length factor follows the signed angle: with d = 1, a lean of 25 degrees gives about
    // 0.83 and 115 degrees about 0.20, while a negative angle gives more than 1.
    streak.f = 1.0f - (1.0f - 0.6f) * angle;
    streak.angle = angle;
    SpawnLateStreak(point, streak, 0.2);
  }
  PlayHitSounds({u"ef061", u"ef933"});
}

}  // namespace

void MakeEffectModelSet_130(const EffectRequest& request) { SpawnRingsAndStreaks(request, 25.0f * HitDegree, true); }

void MakeEffectModel_132(const EffectRequest& request) { SpawnRingsAndStreaks(request, 115.0f * HitDegree, false); }

void MakeSmoke_134(const EffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  for (std::int32_t i = 0; i < kRecipeStreaks; ++i) {
    const float half = (0.1f + 0.1f * DrawU()) * s;
    const double life = RandomBetween(0.4, 0.5);
    const float rotation = DrawU() * HitTurn;
    const float throw_angle = DrawU() * HitTurn;
    const float reach = random_float({0.8f, 1.2f}) * s;
    auto* const stone = new CBillboard(spawner::Desc(p, 0xC86464C8u, {half, half}, rotation), HitParticleLayer, life);
    // The stones end on a circle of radius reach whose centre lies reach above the point, so none
    // ends below it: an angle of 0 goes straight up by twice the reach, and half a turn comes back
    // to the point. The square root easing makes them leave fast and slow down.
    stone->position_channel = {ChannelLerp3,
                               EaseSquareRoot,
                               {p.x + std::sin(throw_angle) * reach, p.y + (std::cos(throw_angle) + 1.0f) * reach, p.z},
                               {}};
    spawner::SetEnvelope(*stone, 0.1f, 0.7f);
    stone->depth_test = 0;
    // From here on the returned pointer is used instead of stone, because it is null when the
    // particle was not taken. The delay is drawn either way, which keeps the order of draws the
    // same.
    CBillboard* const taken = spawner::Hand(u"stone_01", stone);
    const double late = 0.2 * DrawR();
    if (taken != nullptr) taken->clock = -late;
  }
  MakeSmoke_580(p + D3DXVECTOR3(0.0f, 0.3f + s * 0.125f, 0.0f), kRecipeWhitePuff, 0.8f * s);
  PlayHitSounds({u"ef060", u"ef061", u"ef803"});
}

void MakeSmoke_135(const EffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const float d = request.param.x;
  // The puffs scale with the request's value, the streaks below with its scale. A value of 5 gives
  // g = 2: the puffs then stand 0, 1.2, 2.4 and 3.6 along d, 2 to 1.7 below the point, with sizes
  // 1.4, 1.2, 1.0 and 0.8.
  const float g = 0.4f * request.ValueAsFloat();
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3 at(p.x + g * d * 0.6f * i, p.y + (0.05f * g * i - 2.0f), p.z);
    MakeSmoke_580(at, kRecipeWhitePuff, (0.7f - 0.1f * i) * g);
  }
  // Up to a scale of 4 the streaks start level with the point; beyond that they move back against
  // d, by 4 at scale 6.
  const float behind = -2.0f * std::max(0.0f, s - 4.0f) * d;
  for (std::int32_t i = 0; i < kRecipeStreaks; ++i) {
    const float around = DrawU() * HitTurn;
    const float out = 3.0f * DrawU();
    // The disc stands upright across the x axis, so the streaks, turned a quarter turn toward d,
    // shoot out at right angles to it.
    const D3DXVECTOR3 point(p.x + behind, p.y + out * std::sin(around), p.z + out * std::cos(around));
    HitStreak streak;
    streak.q = 0.35f * s;
    streak.life = RandomBetween(0.3, 0.35);
    streak.m = 1.2f;
    streak.angle = d * std::numbers::pi_v<float> / 2.0f;
    SpawnLateStreak(point, streak, 0.1);
  }
  PlayHitSounds({u"ef061", u"ef933"});
}

CEffect* MakeEffectModelSet_136(const EffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const float d = request.param.x;
  const float h = request.ValueAsFloat();
  // This also plays the sounds of the hit; nothing further down adds any.
  MakeSmoke_135(request);
  SpawnShineBurst(p, 0x00C86432u, 0.7f * s, 0x00C83232u, 0.3, 0.0);
  for (int i = 0; i < 2; ++i) {
    // Two pairs of rings, with the clocks 0 and -0.07, then -0.15 and -0.22.
    if (CEffect* ring = SpawnEffect06Model(p, 0x50C86432u, 0x64C83232u, 1.3f * s, 1.0f, 0.4)) ring->clock = -0.15 * i;
    if (CEffect* ring = SpawnEffect06Model(p, 0x50C86432u, 0x64C83232u, 1.3f * s, 1.0f, 0.4)) {
      ring->clock = -0.07 - 0.15 * i;
    }
  }
  // A value of 10 gives 3 bursts, at 0, 3.33 and 6.67 along d, each 0.04 s after the one before.
  // When the count is 0 the loop does not run, so the division by it is never reached.
  const std::int32_t bursts = std::min(SaturatingCount(h / 3.0f), kMostTrailBursts);
  for (std::int32_t i = 0; i < bursts; ++i) {
    const D3DXVECTOR3 at(p.x + h * d * static_cast<float>(i) / static_cast<float>(bursts),
                         p.y + random_float({-0.1f * s, 0.1f * s}), p.z);
    auto* const burst = new CTwinkleBom(0.2f * s, &at, 0x80C86432u, 0.22f * s, 0.4);
    burst->clock = -0.04 * i;
  }
  const D3DXVECTOR3 base = p + D3DXVECTOR3(0.0f, 0.0f, -1.0f);
  return SpawnHitVolt(d, h, base, 0.25f * s, request.start);
}

void MakeEffectModelSet_151(const EffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const float d = request.param.x;
  const float h = request.ValueAsFloat();
  const double late = request.extra;
  // The shine, rays and bolts all start from this point, one scale aside along d, while the
  // closing call to 130 works from the request's own position.
  const D3DXVECTOR3 q = p + D3DXVECTOR3(s * d, 0.0f, -1.0f);
  const float b = s / 2.0f;
  SpawnShineBurst(q, 0x00C86432u, 1.5f * s, 0x00C83232u, 0.5, late);
  for (int l = 1; l <= 4; ++l) {
    const float fan = static_cast<float>(l) * std::numbers::pi_v<float> / 8.0f;
    for (const float side : {-1.0f, 1.0f}) {
      const float v = random_float({4.0f, 6.0f});
      // The rays fan out in steps of 22.5 degrees to both sides. The added 0.7 keeps even the
      // widest pair rising, since the cosine is 0 at 90 degrees. Their reach of 4 to 6 does not
      // grow with the scale.
      const D3DXVECTOR3 end = q + D3DXVECTOR3(side * std::sin(fan) * v, (std::cos(fan) + 0.7f) * v, 0.0f);
      const D3DXVECTOR3 bend = (q + end) / 2.0f;
      CLightningRun* const ray =
          CLightningRun::Create(u"thunder_04", q, bend, end, 0.1f * s, 0, 0.4f * s, SaturatingCount(1.5f * s), 0, 0.3, 0.35f * s);
      if (ray == nullptr) continue;
      ray->depth_test = 0;
      // Each ray and bolt needs the delay set on its own clock; the shine burst took it as an
      // argument.
      ray->clock = -late;
    }
  }
  const D3DXVECTOR3 top(q.x, p.y + h, q.z);
  const D3DXVECTOR3 bend(q.x, (q.y + p.y + h) / 2.0f, q.z);
  for (int i = 0; i < 3; ++i) {
    // The first bolt is the thick core and the other two are thinner, 0.15 against 0.35 of half
    // the scale; all three share the same ends and bend.
    CLightningRun* const bolt = CLightningRun::Create(u"thunder_04", q, bend, top, (i == 0 ? 0.35f : 0.15f) * b, 0,
                                                      0.9f * b, SaturatingCount(h) / 2, 0, 0.02 * h, 0.1f * h);
    if (bolt != nullptr) bolt->clock = -late;
  }
  PlayHitSounds({u"ef153", u"ef931"});
  MakeEffectModelSet_130(request);
}

}  // namespace tovrane::efEffect
