// The knife glints and the knife skills' recipes.
#include "effect/classes/hits/knife_skills.h"

#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/particles/bursts.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/random/effect_random.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawU;
using spawner::WithAlpha;

// Spawns the glints, rings, flashes and sparks of knife hits and combines them into recipes. Small
// helpers each lay one layer of the look and take a delay that becomes a negative clock; the
// recipes above them differ mainly in colour, scale and sounds. Glints are the exception:
// CKnifeSkill is an effect that emits them over several updates. Alpha is derived from one base
// colour, so a recipe's layers keep their relative strength.
constexpr std::int32_t kKnifeEffectLayer = 16;
constexpr std::uint32_t kKnifeGroup = 1;
constexpr std::uint32_t kKnifeDrawMask = 1;
constexpr std::int32_t kKnifeRegisterFreeSlot = 1;
constexpr std::int32_t kKnifeShadowLayer = 6;

// With a clock starting at 0 the three glints come as it passes 0.04, 0.08 and 0.12 s; there is
// none at 0 itself.
constexpr double kGlintPeriod = 0.04;
constexpr std::int32_t kGlintCount = 3;
constexpr double kGlintLife = 0.2;
constexpr std::int32_t kKnifeSparks = 32;
constexpr double kKnifeSparkLife = 0.4;
constexpr double kMostSparkLate = 0.2;

constexpr D3DCOLOR kKnifeYellow = 0xC8C86432u;
constexpr D3DCOLOR kKnifeBlue = 0xC86464C8u;
constexpr D3DCOLOR kKnifePurple = 0xC8643296u;
constexpr D3DCOLOR kKnifeRedOrange = 0xDCC85032u;
constexpr D3DCOLOR kKnifeRing = 0x50644BC8u;
constexpr D3DCOLOR kKnifeWhiteRing = 0x50FFFFFFu;
constexpr D3DCOLOR kKnifeGreyRing = 0x80808080u;
constexpr D3DCOLOR kKnifeBurstRing = 0x64C86496u;
constexpr D3DCOLOR kKnifeRed = 0xF0C83232u;

std::uint32_t KnifeAlpha(const D3DCOLOR colour) { return colour >> 24; }

// `count` billboards of the texture, the k-th `step` k + `delay` seconds late.
void SpawnStaggered(const WCHAR* texture, const D3DXVECTOR3& position, const double life, const float size,
                    const D3DCOLOR colour, const std::int32_t layer, const int count, const double step,
                    const double delay) {
  for (int k = 0; k < count; ++k) {
    // A refused billboard comes back null and is skipped without shifting the others. With a step
    // of 0.05 and a delay of 0.15 the clocks are -0.15, -0.2 and -0.25.
    if (CBillboard* ring = SpawnBillboard(texture, position, life, size, colour, layer)) ring->clock = -(step * k + delay);
  }
}

// The rings of MakeKnifeSkill_159 and MakeParticles_727.
void SpawnKnifeRings159(const D3DXVECTOR3& position, const float s) {
  // Each pass creates a coloured ring and its grey companion with the same clock, so the pairs
  // stay in step; the sixth pair starts 0.25 s late. The white rings below finish starting at
  // about the same time, 0.24 s.
  for (int k = 0; k < 6; ++k) {
    if (CBillboard* ring = SpawnBillboard(u"circle_11", position, 0.4, 2.2f * s, kKnifeRing, HitParticleLayer)) {
      ring->clock = -0.05 * k;
    }
    if (CBillboard* ring = SpawnBillboard(u"circle_02", position, 0.4, 2.2f * s, kKnifeGreyRing, kKnifeShadowLayer)) {
      ring->clock = -0.05 * k;
    }
  }
  SpawnStaggered(u"circle_04", position, 0.4, 2.6f * s, kKnifeWhiteRing, HitParticleLayer, 4, 0.08, 0.0);
}

void MakeKnifeSkill204Coloured(const D3DXVECTOR3* position, const float scale, const float degrees, const float mirror,
                               const D3DCOLOR colour) {
  // The mirroring is done in degrees first and only the result is turned into radians, which is
  // what MakeKnifeSkill_65 expects.
  MakeKnifeSkill_65(position, colour, scale, KnifeSkillDegrees(degrees, mirror) * std::numbers::pi_v<float> / 180.0f);
}

}  // namespace

CKnifeSkill::CKnifeSkill(const D3DXVECTOR3* position, const D3DCOLOR colour, const float rotation, const float height,
                         const float length)
    : CEffect(kKnifeEffectLayer, kKnifeGroup, kKnifeDrawMask, 0.0, kKnifeRegisterFreeSlot),
      length(length),
      colour(colour),
      rotation(rotation),
      height(height) {
  // The pointer is read only here, so it must not be null, and later updates use the stored
  // position.
  this->position = *position;
}

bool CKnifeSkill::Update(const double dt) {
  // Counts the period boundaries crossed in this update, given that the clock already includes dt.
  // From 0.03 to 0.05 gives 1 - 0 = 1 glint; a long step from 0.03 to 0.13 gives 3, so slow frames
  // lose none.
  const double ticks = std::floor(clock / kGlintPeriod) - std::floor((clock - dt) / kGlintPeriod);
  for (double i = 0.0; i < ticks; ++i) {
    // Starts with no width and a small height, then stretches to the full length while thinning to
    // nothing: length 7.5 and height 1 go from (0, 0.375) to (7.5, 0).
    const D3DXVECTOR2 start_size(0.0f, length / 20.0f * height);
    auto* const glint = new CBillboard(spawner::Desc(position, colour, start_size, rotation), HitParticleLayer, kGlintLife);
    glint->half_size_channel = {ChannelLerp2, EaseLinear, {length, 0.0f}, {}};
    spawner::SetEnvelope(*glint, 0.1f, 0.7f);
    glint->depth_test = 0;
    spawner::Hand(u"ball_03", glint);
    // Stops at the third glint even when the step still holds more ticks, and ends the effect. The
    // billboards already handed over have their own life of 0.2 s.
    if (++glints >= kGlintCount) return false;
  }
  return true;
}

D3DCOLOR KnifeRingColour(const D3DCOLOR colour) { return WithAlpha(colour, KnifeAlpha(colour) / 2u); }

// Dividing before multiplying rounds down to a multiple of four: alpha 200 gives 160, and so does
// 201. An alpha below 5 becomes 0. KnifeGlintColour rounds the same way in threes, giving 120 for
// 200.
D3DCOLOR KnifeFlashColour(const D3DCOLOR colour) { return WithAlpha(colour, 4u * (KnifeAlpha(colour) / 5u)); }

D3DCOLOR KnifeGlintColour(const D3DCOLOR colour) { return WithAlpha(colour, 3u * (KnifeAlpha(colour) / 5u)); }

void SpawnKnifeFlashes(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size, const double delay) {
  for (int j = 0; j < 2; ++j) {
    auto* const flash = new CBillboard(spawner::Desc(position, colour), HitParticleLayer, kGlintLife);
    flash->half_size_channel = {ChannelLerp2, EaseSquareRoot, {size, size}, {}};
    spawner::SetEnvelope(*flash, 0.0f, 0.7f);
    flash->depth_test = 0;
    // The clock is set through the pointer that Hand returns, not through flash, since a refused
    // billboard yields null and must not be touched afterwards.
    if (CBillboard* taken = spawner::Hand(u"hit1", flash)) taken->clock = -0.05 * j - delay;
  }
}

// The delay has to reach every part below, or pieces of a later wave would show up with the first.
// The spark colour is used at full alpha, while the hit ring takes half of it.
void SpawnKnifeBurst(const D3DXVECTOR3& position, const D3DCOLOR colour, const float scale, const double delay,
                     const bool random_start) {
  SpawnBallRing(position, kKnifeYellow, scale, delay);
  SpawnStaggered(u"circle_30", position, 0.3, 1.6f * scale, kKnifeBurstRing, HitParticleLayer, 3, 0.05, delay);
  SpawnHitRing(position, KnifeRingColour(colour), 1.4f * scale, 24, 1.0f, 1.2, delay);
  for (std::int32_t i = 0; i < kKnifeSparks; ++i) {
    D3DXVECTOR3 direction;
    RandomDir3(&direction);
    // The square root pushes the sparks outward, spreading them more evenly than a plain draw,
    // which would crowd the centre. A draw of 0.25 at scale 10 gives a reach of 4, so that spark
    // travels from 2 to 3.6 units out.
    const float reach = std::sqrt(DrawU()) * scale * 0.8f;
    // Spark size runs from 0.15 to 1.2 and does not follow the scale, so a larger burst spreads
    // its sparks wider without enlarging them.
    const float g = DrawU() * 1.05f + 0.15f;
    const D3DXVECTOR3 from = position + direction * (0.5f * reach);
    const D3DXVECTOR3 to = position + direction * (0.9f * reach);
    auto* const spark = new CBillboard(spawner::Desc(from, colour, {0.5f * g, 0.5f * g}), HitParticleLayer, kKnifeSparkLife);
    spark->position_channel = {ChannelLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
    spark->half_size_channel = {ChannelLerp2, EaseSquareRoot, {g, g}, {}};
    spawner::SetEnvelope(*spark, 0.1f, 0.7f);
    spark->depth_test = 0;
    CBillboard* const taken = spawner::Hand(u"ball_02", spark);
    // The lower bound is negative, so the offset can only postpone a spark, by up to 0.2 s. The
    // draw happens even for a refused spark, but not at all without random_start, which changes
    // how many random numbers a burst consumes.
    const double late = random_start ? RandomBetween(0.0, -kMostSparkLate) : 0.0;
    if (taken != nullptr) taken->clock = late - delay;
  }
}

void SpawnKnifeRings(const D3DXVECTOR3& position, const float scale, const double delay) {
  SpawnStaggered(u"circle_11", position, 0.4, 2.2f * scale, kKnifeRing, HitParticleLayer, 3, 0.05, delay);
  SpawnStaggered(u"circle_04", position, 0.4, 2.6f * scale, kKnifeWhiteRing, HitParticleLayer, 2, 0.08, delay);
}

void MakeKnifeSkill_157(const D3DXVECTOR3* position, const D3DCOLOR colour, const float scale) {
  const D3DXVECTOR3& p = *position;
  // Shrinks the whole recipe at once: scale 10 gives s = 8, flashes of size 16 and glints 60 long.
  const float s = 0.8f * scale;
  SpawnStaggered(u"circle_11", p, 0.4, 2.0f * s, KnifeRingColour(colour), HitParticleLayer, 2, 0.05, 0.0);
  SpawnKnifeFlashes(p, KnifeFlashColour(colour), 2.0f * s, 0.0);
  SpawnHitFlash(p, kKnifeYellow, 0.1f, s, 1.0, 0.0);
  new CKnifeSkill(&p, KnifeGlintColour(colour), -0.1f, 1.0f, 7.5f * s);
  PlayHitSounds({u"ef908", u"sb020"});
}

void MakeKnifeSkill_203(const D3DXVECTOR3* position, const float scale) { MakeKnifeSkill_157(position, kKnifeBlue, scale); }

// The glint length is separate from the scale, so callers must scale it themselves; those here
// pass 7.5 times the scale. No sound is played, which lets a recipe repeat the call without
// doubling its sounds.
void MakeKnifeSkill_435(const D3DXVECTOR3* position, const D3DCOLOR colour, const float scale, const float length,
                        const float rotation) {
  SpawnKnifeBurst(*position, colour, scale, 0.0, true);
  new CKnifeSkill(position, KnifeGlintColour(colour), rotation, 1.0f, length);
}

void MakeKnifeSkill_65(const D3DXVECTOR3* position, const D3DCOLOR colour, const float scale, const float rotation) {
  SpawnKnifeRings(*position, scale, 0.0);
  PlayHitSounds({u"ef909", u"ef933", u"ef044", u"ef703"});
  MakeKnifeSkill_435(position, colour, scale, 7.5f * scale, rotation);
}

// Adds at most one turn, so -30 becomes 330 but -400 stays negative at -40. A negative mirror then
// reflects the angle, 330 to 30; 0 counts as not mirrored. An unturned angle mirrors to 360, which
// is the same direction.
float KnifeSkillDegrees(float degrees, const float mirror) {
  if (degrees < 0.0f) degrees += 360.0f;
  if (mirror < 0.0f) degrees = 360.0f - degrees;
  return degrees;
}

void MakeKnifeSkill_204(const D3DXVECTOR3* position, const float scale, const float degrees, const float mirror) {
  MakeKnifeSkill204Coloured(position, scale, degrees, mirror, kKnifeBlue);
}

void MakeKnifeSkill_724(const D3DXVECTOR3* position, const float scale, const float degrees, const float mirror) {
  MakeKnifeSkill204Coloured(position, scale, degrees, mirror, kKnifeRedOrange);
}

void MakeKnifeSkill_159(const D3DXVECTOR3* position, const float scale) {
  SpawnKnifeRings159(*position, scale);
  const float rotation = -(std::numbers::pi_v<float> / 2.0f + 0.1f);
  // Both passes share place, angle and length, so their glints coincide and look denser, while the
  // 64 sparks differ through their random directions and starts.
  for (int i = 0; i < 2; ++i) MakeKnifeSkill_435(position, kKnifePurple, scale, 7.5f * scale, rotation);
  PlayHitSounds({u"sb006", u"ef908", u"ef909", u"ef933", u"ef044", u"ef703"});
}

void MakeParticles_727(const D3DXVECTOR3* position, const float scale) {
  const D3DXVECTOR3& p = *position;
  SpawnKnifeRings159(p, scale);
  // Neither pass is delayed, so the second thickens the first instead of following it.
  for (int i = 0; i < 2; ++i) {
    SpawnBallSpray(p, kKnifeYellow, 0.6f * scale);
    SpawnCircleWave(p, kKnifeRed, 0.6f * scale, 2, 1.4f, 0.0);
    SpawnHitRing(p, kKnifeRed, 0.72f * scale, 12, 1.0f, 0.8, 0.0);
  }
  PlayHitSounds({u"sb005", u"sb001", u"sb006", u"ef933", u"ef044", u"ef703"});
}

void MakeParticles_658(const D3DXVECTOR3* position, const float scale, const double delay) {
  // Without random starts all sparks leave together, which keeps waves spaced by the delay
  // distinct.
  SpawnKnifeBurst(*position, kKnifeBlue, scale, delay, false);
}

}  // namespace tovrane::efEffect
