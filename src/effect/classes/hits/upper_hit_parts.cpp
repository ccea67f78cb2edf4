// The blunt hits' streak and balls.
#include "effect/classes/hits/upper_hit_parts.h"

#include <cmath>

#include "effect/channels/channels.h"
#include "effect/easing/effect_easing.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/random/effect_random.h"
#include "effect/sound/effect_sound.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawU;

// Turns a hit's few scale factors into randomised particles. A streak is worked out here and
// passed on to SpawnSparkBall, while each ball is built, given its path and fade, and then handed
// over under its texture name. Both take their randomness from one shared generator in statement
// order, so adding, removing or moving a draw changes everything drawn after it.
constexpr float kBallFall = 15.0f;
constexpr std::int32_t kFullHitVolume = 100;

D3DCOLOR HitAlpha(const std::uint32_t alpha, const D3DCOLOR rgb) { return (alpha << 24) | (rgb & 0x00FFFFFFu); }

}  // namespace

void PlayHitSounds(const std::initializer_list<const WCHAR*> names) {
  for (const WCHAR* name : names) PlayEffectSound(name, kFullHitVolume, 0.0);
}

CBillboard* SpawnHitStreak(const D3DXVECTOR3& position, const HitStreak& streak) {
  // With q = 0.35, m = 1.6 and f = 1 this gives 0.896 up to 1.456; the thickness is then 0.2 to 2
  // per cent of it.
  const float length = (1.6f + (2.6f - 1.6f) * DrawU()) * streak.m * streak.q * streak.f;
  const float thickness = (0.018f * DrawU() + 0.002f) * length;
  // Gives 160 to 239, so the alpha always fits its byte.
  const D3DCOLOR colour = HitAlpha(160u + xorshift128_next() % 80u, streak.rgb);
  float angle = streak.angle;
  // The side is drawn only when a spread is set, so streaks with and without one use up different
  // numbers of draws.
  if (streak.spread) angle += (xorshift128_next() & 1u) != 0 ? -*streak.spread : *streak.spread;
  const float travel = 2.7f + 0.5f * DrawU();
  // The streak is long along its turned up axis and shoots out along it.
  return SpawnSparkBall(position, colour, streak.life, thickness, length, angle, travel);
}

void SpawnHitBalls(const D3DXVECTOR3& centre, const HitBalls& balls) {
  for (std::int32_t i = 0; i < HitBallCount; ++i) {
    const float around = DrawU() * HitTurn;
    // The radius is drawn evenly, not by area, so the balls crowd toward the centre.
    const float out = DrawU() * balls.ring_radius;
    const D3DXVECTOR3 start(centre.x + std::cos(around) * out, centre.y, centre.z + std::sin(around) * out);
    const float size = (0.15f + 0.35f * DrawU()) * balls.q;
    const D3DCOLOR colour = HitAlpha(140u + xorshift128_next() % 115u, balls.rgb);
    const double life = RandomBetween(0.8, 1.2);
    D3DXVECTOR3 n;
    RandomDir3(&n);
    const float kappa = 1.8f - 1.4f * DrawU();
    const float mu = (1.0f + DrawU()) * balls.q;
    const float w = 7.0f + 7.0f * DrawU();
    const float sideways = balls.lateral + kappa * n.x * mu;
    // The rise turns only the w part around. At q = 1 and rise 1 the sum lies between 5.2 and
    // 15.8, but at q = 0.1 the w part is at most 1.4 and the random part, up to 1.8 either way,
    // can reverse a ball.
    const float up = balls.rise * w * balls.q + kappa * n.y;
    auto* const ball = new CBillboard(spawner::Desc(start, colour, {size, size}), HitParticleLayer, life);
    ball->position_channel = {ChannelBallistic3, EaseLinear,
                              {sideways * balls.q, up * balls.q, kappa * n.z * mu * balls.q},
                              {0.0f, -kBallFall * balls.q, 0.0f}};
    spawner::SetEnvelope(*ball, 0.0f, 0.7f);
    spawner::Hand(u"ball_02", ball);
  }
}

}  // namespace tovrane::efEffect
