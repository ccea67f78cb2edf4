// Knife skill 04's swirl and burst, and the knife flurries.
#include "effect/classes/hits/knife_flurries.h"

#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/channels/orbit_pivot_channel.h"
#include "effect/classes/hits/knife_skills.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/particles/bursts.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/sound/effect_sound.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawU;

// Composes timed knife effects out of the shared flashes, rings, bursts and glints. Recipes run
// once and return at once: whatever has to appear later is created immediately with its clock set
// below zero, while sounds receive the same delay as an argument. The flurry variants fill in
// defaults and funnel into MakeKnifeSkill_66, except the crossing one, which loops over the same
// two stab helpers itself.
constexpr float kFlurryPi = std::numbers::pi_v<float>;
constexpr std::int32_t kFlurryEffectLayer = 16;
constexpr std::uint32_t kFlurryGroup = 1;
constexpr std::uint32_t kFlurryDrawMask = 1;
constexpr std::int32_t kFlurryRegisterFreeSlot = 1;
constexpr std::int32_t kFlurryVolume = 100;

constexpr D3DCOLOR kFlurryBlue = 0xC86464C8u;
constexpr D3DCOLOR kFlurryStab = 0xA06464C8u;
// kFlurryStab at three quarters of its alpha, 160 down to 120, the ratio that MakeKnifeSkill_66
// works out for its own glints.
constexpr D3DCOLOR kFlurryCrossGlint = 0x786464C8u;
constexpr D3DCOLOR kFlurryHitFlash = 0xC8C86432u;
constexpr double kSwirlLife = 0.3;
constexpr double kBurstLate = 0.15;

// One stab `delay` late at Q: the flashes, the hit flash and (with a ring colour) the hit ring;
// the caller adds the glints.
void SpawnStab(const D3DXVECTOR3& q, const D3DCOLOR colour, const float s, const double delay,
               const D3DCOLOR* ring_colour) {
  // The second of the two flashes adds its own 0.05 s to this delay, so a stab 0.3 s late flashes
  // at 0.3 and 0.35 s.
  SpawnKnifeFlashes(q, colour, 2.0f * s, delay);
  SpawnHitFlash(q, kFlurryHitFlash, 0.1f, s, 1.0, delay);
  if (ring_colour != nullptr) SpawnHitRing(q, *ring_colour, 0.8f * s, 16, 0.7f, 0.8, delay);
}

// The glints of a stab (7.5 s long, 0.7 high), `delay` late, and its sound.
void StabGlints(const D3DXVECTOR3& q, const D3DCOLOR colour, const float rotation, const float s, const double delay) {
  auto* const glints = new CKnifeSkill(&q, colour, rotation, 0.7f, 7.5f * s);
  // The clock and the sound must get the same delay, or the glints and the noise of a stab drift
  // apart.
  glints->clock = -delay;
  PlayEffectSound(u"ef908", kFlurryVolume, delay);
}

// NaN counts as not above 0.
double IntervalOr(const double interval, const double fallback) { return interval > 0.0 ? interval : fallback; }

}  // namespace

CKnifeSkill04::CKnifeSkill04(const double life, const D3DXVECTOR3& position, const float size)
    : CEffect(kFlurryEffectLayer, kFlurryGroup, kFlurryDrawMask, 0.0, kFlurryRegisterFreeSlot), life(life), size(size) {
  this->position = position;
}

// Answering false on the first call is what keeps the burst from being spawned again. The last
// argument of the burst scatters the start of its sparks, so some appear up to 0.2 s after the
// rings.
bool CKnifeSkill04::Update(double /*dt*/) {
  SpawnKnifeRings(position, size, 0.0);
  PlayHitSounds({u"ef909", u"ef933", u"ef044", u"ef703"});
  SpawnKnifeBurst(position, kFlurryBlue, size, 0.0, true);
  return false;
}

void MakeKnifeSkill04_206(const D3DXVECTOR3* position, const float scale, const float angle) {
  const D3DXVECTOR3& q = *position;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  BillboardDesc desc = spawner::Desc(q, kFlurryBlue, {0.3f * scale, 0.3f * scale}, angle + kFlurryPi / 2.0f);
  // The anchor is not a pivot point here: the orbit channel below reads its two numbers as angles.
  // They lie 2 pi apart, which gives one full circle; another gap would leave the pivot short of
  // its starting place or past it.
  desc.anchor = {kFlurryPi / 2.0f, 5.0f * kFlurryPi / 2.0f};  // the start and end angle of the circling pivot
  auto* const swirl = new CPrimitive(desc, HitParticleLayer, 0, &up, 0, kSwirlLife);
  swirl->half_size_channel = {ChannelLerp2, EaseLinear, {scale, scale}, {}};
  // One whole turn below the starting angle, so the swirl ends facing as it began: with angle 0 it
  // runs from about 1.57 to -4.71.
  swirl->angle_channel = {ChannelLerp1, EaseLinear, {angle + kFlurryPi / 2.0f - 2.0f * kFlurryPi}, {}};
  swirl->anchor_channel = {TrackOrbitPivot2, EaseLinear, {0.5f, 0.5f}, {}};
  spawner::SetEnvelope(*swirl, 0.1f, 0.7f);
  swirl->depth_test = 0;
  spawner::Hand(u"wind_00", swirl);
  // Angle 0 points along +z and pi / 2 along +x. At scale 5 the burst lands 4 units ahead, at the
  // height of Q.
  const D3DXVECTOR3 ahead = q + D3DXVECTOR3(std::sin(angle), 0.0f, std::cos(angle)) * (0.8f * scale);
  auto* const burst = new CKnifeSkill04(1.0, ahead, scale);
  burst->clock = -kBurstLate;
  PlayEffectSound(u"ef907", kFlurryVolume, 0.0);
}

void MakeKnifeSkill_66(const D3DXVECTOR3* position, const std::int32_t count, const float size,
                       const std::uint8_t ring_switch, const D3DCOLOR colour, const double interval) {
  // Multiplying before dividing keeps the rounding loss below one step: alpha 160 gives 480 / 4 =
  // 120.
  const D3DCOLOR glint = spawner::WithAlpha(colour, 3u * (colour >> 24) / 4u);
  for (std::int32_t i = 0; i < count; ++i) {
    // The interval is used as given here, with no fallback; 0 makes the stabs coincide. Sixteen
    // stabs at 0.03 s put the last one 0.45 s late.
    const double delay = i * interval;
    const float b = 2.0f * kFlurryPi * DrawU();
    // The angle is random but the radius and height are fixed, so the stabs lie on a level circle:
    // at size 8 it is 11.2 units wide in radius and 5.6 above the point.
    const D3DXVECTOR3 q = *position + D3DXVECTOR3(1.4f * size * std::cos(b), 0.7f * size, 1.4f * size * std::sin(b));
    SpawnStab(q, colour, size, delay, ring_switch != 0 ? &glint : nullptr);
    StabGlints(q, glint, 2.0f * kFlurryPi * DrawU(), size, delay);
  }
}

void MakeKnifeSkill_228(const D3DXVECTOR3* position, std::int32_t count, const float size, double interval) {
  if (count <= 0) count = 2;
  interval = IntervalOr(interval, 0.2);
  for (std::int32_t i = 0; i < count; ++i) {
    const double delay = i * interval;
    SpawnStab(*position, kFlurryStab, size, delay, nullptr);
    // Starts at 45 degrees and adds 90 per stab, so two stabs form an X and the third lies along
    // the first one's line again.
    StabGlints(*position, kFlurryCrossGlint, static_cast<float>(i) * kFlurryPi / 2.0f + kFlurryPi / 4.0f, size, delay);
  }
}

void MakeKnifeSkill_207(const D3DXVECTOR3* position, const float size) {
  MakeKnifeSkill_66(position, 16, size, 0, kFlurryStab, 0.03);
}

void MakeKnifeSkill_229(const D3DXVECTOR3* position, const std::int32_t count, const float size, const double interval) {
  // Both fallbacks have to be applied before the call, because a count of 0 would otherwise give
  // no stabs and an interval of 0 would fire them together.
  MakeKnifeSkill_66(position, count <= 0 ? 6 : count, size, 0, kFlurryStab, IntervalOr(interval, 0.06));
}

void MakeKnifeSkill_230(const D3DXVECTOR3* position, const std::int32_t count, const float size, const double interval) {
  MakeKnifeSkill_66(position, count <= 0 ? 16 : count, size, 0, kFlurryStab, IntervalOr(interval, 0.03));
}

}  // namespace tovrane::efEffect
