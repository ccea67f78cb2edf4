// The rising spark, the six rings of sparks and the two sparks that fly to a point.
#include "effect/classes/elements/spark_recipes.h"

#include <cmath>
#include <iterator>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/particles/spawner_parts.h"
#include "effect/random/effect_random.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawAngleU;
using spawner::DrawU;

// Each ring spark gets this life, which the caller cannot change. MakeParticles_691 divides by it,
// so it must stay above 0.
constexpr double kSparkRingLife = 1.0;
constexpr int kSparksPerRing = 10;
constexpr std::int32_t kSparkBrightLayer = 5;
constexpr std::int32_t kSparkShadeLayer = 2;
// Only the two-layer rings use this lift; the one-colour rings pass 0 and lie level with the
// centre.
constexpr float kSparkRaisedRing = 0.6f;
constexpr D3DCOLOR kSparkShadeEnd = 0x32000000u;
constexpr D3DCOLOR kSparkClear = 0x00000000u;

// One spark of a ring: its colour, end colour and layer.
struct RingSparkLook {
  D3DCOLOR colour;
  D3DCOLOR end_colour;
  std::int32_t layer;
};

// Ten points on the circle of radius R around the centre, `lift` above it, each with its sparks.
template <std::size_t N>
void SpawnSparkRing(const D3DXVECTOR3& centre, const float radius, const float size, const float lift,
               const RingSparkLook (&sparks)[N]) {
  // Each turn draws its own bearing, so the points are not evenly spaced and can bunch up. The
  // radius is not varied.
  for (int i = 0; i < kSparksPerRing; ++i) {
    const float a = element::kTurn * DrawAngleU();
    const D3DXVECTOR3 point = centre + D3DXVECTOR3(radius * std::cos(a), lift, radius * std::sin(a));
    // The looks share the point but not the motion: each call draws its own size, direction and
    // speed, so a shade and its bright partner drift apart. Two looks give 20 particles a ring.
    for (const RingSparkLook& spark : sparks)
      MakeParticles_691(point, size, spark.colour, spark.end_colour, spark.layer, kSparkRingLife);
  }
}

void OneColourSpawnSparkRing(const D3DXVECTOR3& centre, const float radius, const float size, const D3DCOLOR colour,
                   const std::int32_t layer) {
  // The array of one look fixes N at 1, giving ten particles from the shared loop.
  const RingSparkLook sparks[] = {{colour, kSparkClear, layer}};
  SpawnSparkRing(centre, radius, size, 0.0f, sparks);
}

// A spark flying from p to q by the square root, its alpha running from 0 to the colour's.
template <class Particle>
Particle* FlyToTarget(Particle* spark, const D3DXVECTOR3& to, const D3DCOLOR colour, const EasingFunction alpha_easing) {
  // Only the target is set here; the start is the position the caller built the particle with. By
  // the square root, a quarter of the life covers half the way.
  spark->position_channel = {ChannelLerp3, EaseSquareRoot, {to.x, to.y, to.z}, {}};
  // The top byte becomes a fraction, so 0x80 gives 128 / 255, about 0.5. The caller must build the
  // particle with alpha 0 for the fade-in to start from nothing.
  spark->alpha_channel = {ChannelLerp1, alpha_easing, {static_cast<float>(colour >> 24) / 255.0f}, {}};
  return spark;
}

}  // namespace

void MakeParticles_691(const D3DXVECTOR3& point, const float size, const D3DCOLOR colour, const D3DCOLOR end_colour,
                       const std::int32_t layer, const double life) {
  // A draw of 0.5 gives 0.9 of the size. The growth target below is 1.6 times this drawn value,
  // not 1.6 times the size asked for.
  const float s0 = (0.8f + 0.2f * DrawU()) * size;
  const float rotation = element::kTurn * DrawU();
  auto* const spark = new CBillboard(spawner::Desc(point, colour, {s0, s0}, rotation), layer, life);
  const float phi = element::kTurn * DrawAngleU();
  const float m = 5.0f * DrawU();
  // Negative, so that multiplied by the sideways speed it pulls against the motion, whatever the
  // bearing.
  const float g = -(1.3f + 0.3f * DrawU());
  const float up = (7.5f + 4.5f * DrawU()) * size;
  const float hx = m * size * std::cos(phi), hz = m * size * std::sin(phi);
  const auto l = static_cast<float>(life);
  // Speeds are divided by the life and accelerations by its square, so the path over a whole life
  // depends on the size and the draws, not on how long the spark lives. The life must therefore
  // not be 0. Sideways the two terms have opposite signs and brake; upwards both are positive and
  // add up.
  spark->position_channel = {ChannelBallistic3, EaseLinear, {hx / l, size / l, hz / l}, {g * hx / (l * l), up / (l * l), g * hz / (l * l)}};
  spark->half_size_channel = {ChannelLerp2, EaseLinear, {1.6f * s0, 1.6f * s0}, {}};
  float end[4];
  spawner::ColourChannelTarget(end_colour, end);
  spark->color_channel = {ChannelLerp4, EaseLinear, {end[0], end[1], end[2], end[3]}, {}};
  // Run after the colour channel, the envelope decides the alpha.
  spawner::SetEnvelope(*spark, 0.2f, 0.6f);
  // The channels and the envelope are complete before this call, and the spark is not touched
  // afterwards, since it may be refused.
  spawner::Hand(u"ball_02", spark);
}

void MakeParticles_570(const D3DXVECTOR3& centre, const float radius, const float size) {
  OneColourSpawnSparkRing(centre, radius, size, 0x3CC85032u, kSparkBrightLayer);
}

void SpawnRingSparks(const D3DXVECTOR3& centre, const float radius, const float size) {
  // The shade starts with alpha 100 on layer 2 and ends dark; the bright spark starts with alpha
  // 30 on layer 5.
  const RingSparkLook sparks[] = {{0x646464C8u, kSparkShadeEnd, kSparkShadeLayer}, {0x1E6464C8u, kSparkClear, kSparkBrightLayer}};
  SpawnSparkRing(centre, radius, size, kSparkRaisedRing, sparks);
}

void MakeParticles_572(const D3DXVECTOR3& centre, const float radius, const float size) {
  OneColourSpawnSparkRing(centre, radius, size, 0x506464C8u, kSparkBrightLayer);
}

void MakeParticles_573(const D3DXVECTOR3& centre, const float radius, const float size) {
  const RingSparkLook sparks[] = {{0x643232C8u, kSparkShadeEnd, kSparkShadeLayer}, {0x1E3232C8u, kSparkClear, kSparkBrightLayer}};
  SpawnSparkRing(centre, radius, size, kSparkRaisedRing, sparks);
}

D3DCOLOR PulseSparkColour(const std::int32_t index) {
  static constexpr D3DCOLOR kColours[] = {0x00000000u, 0xB43232C8u, 0x64C86432u, 0x78643296u,
                                          0x6432C832u, 0x64000000u, 0x64969632u, 0x78C85032u};
  // An index without a colour shows nothing rather than reading past the table.
  return index >= 0 && index < static_cast<std::int32_t>(std::size(kColours)) ? kColours[index] : kSparkClear;
}

// Index 0 or one outside the table still makes ten sparks, with a wholly transparent colour.
void MakeParticles_574(const D3DXVECTOR3& centre, const float radius, const float size, const std::int32_t index) {
  const D3DCOLOR colour = PulseSparkColour(index);
  // The layer follows from the colour, not the index: the black of index 5 goes to the shade
  // layer. Changing that table entry means changing this comparison too.
  OneColourSpawnSparkRing(centre, radius, size, colour, colour == 0x64000000u ? kSparkShadeLayer : kSparkBrightLayer);
}

void MakeParticles_703(const D3DXVECTOR3& centre, const float radius, const float size, const std::int32_t variant) {
  // Kept for each variant without a case, such as 0 or 8: white with alpha 50.
  D3DCOLOR colour = 0x32FFFFFFu;
  switch (variant) {
    case 1: colour = 0x3CC85032u; break;
    case 2: colour = 0x503232C8u; break;
    case 3: colour = 0x3232C832u; break;
    case 4: colour = 0x32969632u; break;
    case 5: colour = 0x46643296u; break;
    case 6: colour = 0x3CC86432u; break;
    case 7: colour = 0x503232C8u; break;
    case 12: colour = 0x3C000000u; break;
    default: break;
  }
  // Variant 12 is the black one, so it alone goes to the shade layer.
  OneColourSpawnSparkRing(centre, radius, size, colour, variant == 12 ? kSparkShadeLayer : kSparkBrightLayer);
}

CBillboard* SpawnFlickerSpark(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DCOLOR colour, const float size,
                              const double life) {
  auto* const spark = new CBillboard(spawner::Desc(from, spawner::WithAlpha(colour, 0), {size, size}), kSparkBrightLayer, life);
  // FlyToTarget returns the spark it was given, so both channels are in place before the
  // hand-over.
  return spawner::Hand(u"ball_02", FlyToTarget(spark, to, colour, EaseFlicker));
}

CBBAfter* SpawnTwinkleCross(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DCOLOR colour, const float size,
                            const double life) {
  auto* const cross = new CBBAfter(spawner::Desc(from, spawner::WithAlpha(colour, 0), {size, size}), kSparkBrightLayer, life);
  cross->interval = 0.1;
  // After-images get the cross's own life: a cross of 2 s leaves images of 2 s.
  cross->after_image_life = life;
  cross->depth_test = 0;
  return spawner::Hand(u"cross_00", FlyToTarget(cross, to, colour, EaseTwinkle));
}

// The sine is 0 at t = 0, 0.1, 0.2 and so on up to 1, and the absolute value turns each half wave
// into a peak, the first at t = 0.05. The cross thus starts dark and ends at about 0.
float EaseTwinkle(const double t) { return static_cast<float>(std::fabs(std::sin(10.0 * std::numbers::pi * t))); }

}  // namespace tovrane::efEffect
