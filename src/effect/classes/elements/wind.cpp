// The wind spells, their spawners and recipes.
#include "effect/classes/elements/wind.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/classes/elements/element_effect.h"
#include "effect/classes/elements/hit_recipes.h"
#include "effect/factory/effect_request.h"
#include "effect/particles/bursts.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/sound/effect_sound.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawU;
using spawner::Hand;
using spawner::SetEnvelope;

constexpr float kWindTurn = 2.0f * std::numbers::pi_v<float>;
constexpr float kWindHalfTurn = std::numbers::pi_v<float>;
constexpr std::int32_t kWindVolume = 100;
constexpr std::int32_t kMoveTornadoLayer = 5;
constexpr std::int32_t kSonicParticleLayer = 5;
// At one swirl every period / 20, or 0.015 s, the full number takes 0.36 s, slightly longer than
// the 0.3 s before the burst.
constexpr std::int32_t kGatheringSwirls = 24;
constexpr D3DCOLOR kWindWhite = 0xA0FFFFFFu;

// 1 minus the low bit of one raw step of the generator.
float MirrorBit() { return static_cast<float>(1u - (xorshift128_next() & 1u)); }

// A "wind_00" quad turned by a random angle, its texture mirrored at random on each axis, growing
// to s1 by the square and turning `turns` times a second; in by 20 per cent, out from 80.
CPrimitive* WindQuad(const D3DXVECTOR3& position, const D3DCOLOR colour, const float s0, const float s1,
                     const std::int32_t layer, const D3DXVECTOR3& axis, const std::uint8_t align, const double life,
                     const float turns) {
  // The three draws stand in separate statements, which fixes their order in the random sequence;
  // as arguments of one call their order would be unspecified.
  const float rotation = kWindTurn * DrawU();
  const float b1 = MirrorBit();
  const float b2 = MirrorBit();
  // The pairs are opposite corners of the texture: b1 = 1 runs u from 0 to 1, b1 = 0 runs it from
  // 1 to 0 and so mirrors it. b2 does the same for v.
  const float uv[4] = {1.0f - b1, 1.0f - b2, b1, b2};
  auto* const quad = new CPrimitive(Desc(position, colour, {s0, s0}, rotation, uv), layer, align, &axis, 0, life);
  quad->half_size_channel = {ChannelLerp2, EaseSquare, {s1, s1}, {}};
  // The channel reaches its end value at the end of the life, so the rate is multiplied by the
  // life to keep the spin constant: 2 turns a second over 1.5 s adds three full turns.
  quad->angle_channel = {ChannelLerp1, EaseLinear, {rotation + turns * kWindTurn * static_cast<float>(life)}, {}};
  SetEnvelope(*quad, 0.2f, 0.8f);
  return quad;
}

// trunc(255 a) for an opacity a within 0 to 1; outside (or not a number) the nearest end.
std::int32_t AlphaByte(const float a) {
  // Both ends are settled before the cast, because converting a float outside the integer's range
  // is undefined. An opacity of 0.5 gives 127.
  if (!(a > 0.0f)) return 0;
  return a >= 1.0f ? 255 : static_cast<std::int32_t>(255.0f * a);
}

}  // namespace

// Both x1 and x2 hold azimuth, drift and radius in that order. From {0, 0, 2} to {2 pi, 10, 2},
// linear and halfway through, the azimuth is pi and the drift 5, so x is the base plus 3 and z is
// the base's.
bool OrbitDriftChannel(float* out, const float* start, const double clock, const double life, const ChannelParam param,
                       const float* x1, const float* x2) {
  // The life must not be 0, as it divides the clock.
  const double x = clock / life;
  // Without an easing the progress is used as it is, which makes the motion linear.
  const float t = param.easing != nullptr ? param.easing(x) : static_cast<float>(x);
  const float azimuth = x1[0] + (x2[0] - x1[0]) * t;
  const float drift = x1[1] + (x2[1] - x1[1]) * t;
  const float radius = x1[2] + (x2[2] - x1[2]) * t;
  out[0] = start[0] + radius * std::cos(azimuth) + drift;
  out[1] = start[1];
  out[2] = start[2] + radius * std::sin(azimuth);
  return true;
}

bool SpawnWindPrimitives(const D3DXVECTOR3& position, const D3DCOLOR colour, const float s0, const float s1,
                         const float r, const float a0, const std::int32_t layer, const double life) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  CPrimitive* const quad = WindQuad(position, colour, s0, s1, layer, up, 0, life, 1.0f);
  // Half a turn a second, scaled by the life as the spin is, so quads of different lives circle at
  // the same rate.
  const float half_turns = kWindHalfTurn * static_cast<float>(life);
  quad->position_channel = {OrbitChannel, EaseLinear, {a0, 0.0f, r}, {a0 + half_turns, 0.0f, r}};
  return Hand(u"wind_00", quad) != nullptr;
}

bool SpawnWindDriftPrimitive(const D3DXVECTOR3& position, const float s0, const float s1, const float r,
                             const float a0, const float drift, const double life) {
  // The lean of -0.2 along z is normalised to about (0, 0.98, -0.20), so the axis keeps unit
  // length.
  D3DXVECTOR3 tilted(0.0f, 1.0f, -0.2f);
  D3DXVec3Normalize(&tilted, &tilted);
  CPrimitive* const quad = WindQuad(position, kWindWhite, s0, s1, 2, tilted, 1, life, 2.0f);
  const float turns = kWindTurn * static_cast<float>(life);
  // The drift is the whole distance covered by the end of the life, not a speed. The radius is the
  // same at both ends, so the circle keeps its size while its centre moves.
  quad->position_channel = {OrbitDriftChannel, EaseLinear, {a0, 0.0f, r}, {a0 + turns, drift, r}};
  quad->depth_test = 0;
  return Hand(u"wind_00", quad) != nullptr;
}

CBillboard* SpawnWindSpin(const D3DXVECTOR3& position, const float s0, const float s1, const D3DCOLOR colour,
                          const std::int32_t layer, const double life) {
  const float rotation = kWindTurn * DrawU();
  auto* const swirl = new CBillboard(Desc(position, colour, {s0, s0}, rotation), layer, life);
  // A growing swirl opens quickly and then settles; a shrinking one starts slowly and then
  // collapses. From 8 to 0 it still measures 6 at half its life.
  swirl->half_size_channel = {ChannelLerp2, s1 > s0 ? EaseSquareRoot : EaseSquare, {s1, s1}, {}};
  swirl->angle_channel = {ChannelLerp1, EaseLinear, {rotation + kWindTurn * static_cast<float>(life)}, {}};
  SetEnvelope(*swirl, 0.3f, 0.7f);
  swirl->depth_test = 0;
  return Hand(u"wind_03", swirl);
}

// The initialisers read the parameters, not the members of the same names, so the centre can use
// the height although that member is set later. A height of 36 gives 216 quads.
CTornado::CTornado(const D3DXVECTOR3& at, const float width, const float height)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      centre(at + D3DXVECTOR3(0.0f, height / 2.0f, 0.0f)),
      width(width),
      height(height),
      total(SaturatingCount(6.0f * height)) {
  position = at;
  resources.LoadTexture(u"wind_00");
  resources.LoadTexture(u"wind_03");
  // The flag still has its default of 1 here, so every construction plays both sounds; setting it
  // afterwards comes too late for them.
  if (sound_flag != 0) {
    PlayEffectSound(u"ef077", kWindVolume, 0.0);
    PlayEffectSound(u"ef121", kWindVolume, 0.0);
  }
}

bool CTornado::Update(const double dt) {
  if (count != total) {
    // The speed shortens the intervals and the lives alike. At 1.5 a tick is about 0.013 s, so 216
    // quads need 44 ticks, about 0.59 s.
    const std::int32_t ticks = TicksOfPeriod(clock, dt, 0.02 / speed);
    // Both loops test the count, so it stops exactly at the total, even in the middle of a group
    // of five. The outer test also keeps a total of 0 away from the division below.
    for (std::int32_t tick = 0; tick < ticks && count != total; ++tick) {
      for (int i = 0; i < 5 && count != total; ++i) {
        const float t = static_cast<float>(count) / static_cast<float>(total);
        // The sine is 0 at the foot, 1 at mid-height and near 0 again at the top. It narrows the
        // quads to half size at the waist and widens their orbit there: for a width of 10.8, about
        // 5.4 and 2.16.
        const float q = std::sin(kWindHalfTurn * t);
        const float k = 0.9f + 0.2f * DrawU();
        const float z = width * k * (2.0f - q) * 0.5f;
        const double life = (2.0 + 0.4 * DrawU()) / speed;
        // The start azimuth makes two full turns from foot to top, which winds the quads into a
        // spiral.
        SpawnWindPrimitives(position + D3DXVECTOR3(0.0f, t * height, 0.0f), kWindWhite, z, z, width / 5.0f * q,
                            2.0f * kWindTurn * t, 2, life);
        ++count;
      }
    }
  }
  // Swirls keep coming after the column is complete, until the effect ends.
  const std::int32_t swirls = TicksOfPeriod(clock, dt, 0.2 / speed);
  for (std::int32_t i = 0; i < swirls; ++i) {
    SpawnWindSpin(centre, 3.0f * width, 0.0f, 0x64FFFFFFu, 2, (1.6 + 0.4 * DrawU()) / speed);
  }
  // Both conditions are needed: a low column is complete early but stays until 1 / speed, and a
  // tall one may run past that time until its last quad is out.
  return !(count == total && clock > 1.0 / speed);
}

CMoveTornado::CMoveTornado(const D3DXVECTOR3& p, const float drift, const float size, const double speed,
                           const double start_clock)
    : has_marker(kMoveTornadoLayer, element::kGroup, element::kDrawMask, start_clock, element::kRegisterFreeSlot),
      size(size) {
  position = p;
  // A speed of 5 gives a life of 3 s. The speed must not be 0.
  const double life = 15.0 / speed;
  const D3DXVECTOR3 base(p.x, p.y, p.z - 1.0f);
  BillboardDesc desc = Desc(base, colour, {1.2f * size, 2.4f * size});
  desc.anchor = D3DXVECTOR2(0.0f, 0.5f);
  marker = new EffectMarker(desc, kMoveTornadoLayer, life);
  // The y and z of the end repeat those of the start, so the marker moves along x alone.
  marker->position_channel = {ChannelLerp3, EaseLinear, {p.x + 15.0f * drift, p.y, p.z - 1.0f}, {}};
  marker->half_size_channel = {ChannelLerp2, EaseSquare, {0.6f * size, 2.4f * size}, {}};
  // All 120 quads are made at once, with the same waist and spiral as in CTornado::Update. They
  // are not tied to the marker; they keep with it because each is given the same drift of 15 d.
  for (int i = 0; i < 120; ++i) {
    const float t = static_cast<float>(i) / 120.0f;
    const float q = std::sin(kWindHalfTurn * t);
    const float z = (0.9f + 0.2f * DrawU()) * 1.2f * size * (2.0f - q) * 0.5f;
    // The lives vary by a tenth around the marker's, so the quads do not all vanish at the same
    // moment.
    const double quad_life = (0.9 + 0.2 * DrawU()) * life;
    SpawnWindDriftPrimitive(D3DXVECTOR3(p.x, p.y + 2.4f * size * t, p.z - 1.0f), z, z / 2.0f, 1.2f * size / 5.0f * q,
                            2.0f * kWindTurn * t, 15.0f * drift, quad_life);
  }
  for (const WCHAR* sound : {u"ef940", u"ef077b", u"ef048", u"ef064"}) PlayEffectSound(sound, kWindVolume, 0.0);
}

// Without a marker the test stops before the call and the effect ends.
bool CMoveTornado::Update(const double dt) { return marker != nullptr && marker->Advance(dt); }

void CMoveTornado::AppendPoints(std::vector<EffectPoint>* points) {
  if (marker != nullptr) AppendMarkerRectMiddle60(*marker, points);
}

CWindSonic::CWindSonic(const D3DXVECTOR3& at, const bool trail, const float alpha, const double delay, const float size)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      size(size),
      alpha(AlphaByte(alpha)),
      trail(trail),
      extra_sound(trail) {
  position = at;
  for (int i = 0; i < 3; ++i) PlayEffectSound(u"ef075b", kWindVolume, delay + 0.01 + 0.2 * i);
  // The negative clock holds back the burst and the rings. The sounds above do not follow this
  // clock, so they carry the delay themselves.
  clock = -delay;
}

D3DCOLOR CWindSonic::Faded(const std::uint32_t n, const D3DCOLOR rgb) const {
  // Multiplying before dividing keeps the precision in whole numbers: 127 and 150 give 19050 /
  // 255, so 74. A full alpha of 255 returns n unchanged.
  return spawner::WithAlpha(rgb, static_cast<std::uint32_t>(alpha) * n / 255u);
}

bool CWindSonic::Update(const double dt) {
  // Tested apart from the phase, so the swirls still due after 0.3 s appear alongside the burst.
  if (spawned < kGatheringSwirls) {
    const std::int32_t ticks = TicksOfPeriod(clock, dt, period / 20.0);
    for (std::int32_t i = 0; i < ticks && spawned < kGatheringSwirls; ++i) {
      SpawnWindSpin(position, 1.5f * size, 0.0f, Faded(150, 0x64F064u), kSonicParticleLayer, period);
      ++spawned;
    }
  }
  if (clock < period) return true;
  // The phase makes the burst happen once; from then on it counts the rings, 2 after the first and
  // 3 after the second.
  if (phase == 0) {
    Burst();
    phase = 1;
  }
  // The marks are multiples of 0.2 on the effect's clock, not counted from the burst, so with
  // short updates the rings come at about 0.4 and 0.6 s.
  const std::int32_t rings = TicksOfPeriod(clock, dt, 0.2);
  for (std::int32_t i = 0; i < rings && phase < 3; ++i) {
    Ring();
    ++phase;
    // Leaves before the trail, so the update of the second ring adds no more quads.
    if (phase == 3) return false;
  }
  if (trail) {
    const std::int32_t ticks = TicksOfPeriod(clock, dt, 0.03);
    for (std::int32_t i = 0; i < ticks; ++i) TrailQuads();
  }
  return true;
}

void CWindSonic::Burst() const {
  MakeParticles_285(position, 0xC832C832u, 2.0f * size, 0.0);
  SpawnBallBurst(position, 0x7864F064u, 0.15f, 2.2f * size, 8, 0.6, 0.0);
  for (int i = 0; i < 2; ++i) {
    CBillboard* const circle = SpawnBillboard(u"circle_11", position, 0.4, 2.4f * size, 0x6464F064u, kSonicParticleLayer);
    // The second circle starts 0.05 s behind the first. The pointer is tested because a spawn can
    // be refused.
    if (circle != nullptr) circle->clock = -0.05 * i;
  }
}

void CWindSonic::Ring() const {
  SpawnEffect06Model(position, Faded(120, 0x64C832u), Faded(150, 0x6464C8u), 3.0f * size, 1.0f, 0.6);
  SpawnBillboard2(u"circle_11", position, 0.7, 1.8f * size, Faded(150, 0x6464C8u), kSonicParticleLayer);
  PlayEffectSound(u"ef810", kWindVolume, 0.0);
  PlayEffectSound(u"ef061", kWindVolume, 0.0);
  if (extra_sound) PlayEffectSound(u"ef044", kWindVolume, 0.0);
}

void CWindSonic::TrailQuads() const {
  for (int j = 0; j < 2; ++j) {
    const D3DXVECTOR3 axis = spawner::DrawDirection();
    auto* const quad = new CPrimitive(Desc(position, Faded(200, 0x6464C8u)), kSonicParticleLayer, 1, &axis, 0, 0.5);
    // The two quads of a tick grow to 2 and 4 times the size, each about its own random axis.
    const float across = 2.0f * static_cast<float>(j + 1) * size;
    quad->half_size_channel = {ChannelLerp2, EaseLinear, {across, across}, {}};
    quad->angle_channel = {ChannelLerp1, EaseLinear, {kWindTurn}, {}};
    SetEnvelope(*quad, 0.1f, 0.8f);
    Hand(u"wind_00", quad);
  }
}

void MakeWindSonic_57(const D3DXVECTOR3& position, const float scale) {
  new CWindSonic(position, false, 1.0f, 0.0, 1.3f * scale);
}

void MakeWindSonic_58(const D3DXVECTOR3& position, const float scale) {
  // The trail argument also sets the extra sound, so each ring plays "ef044" here and not in
  // MakeWindSonic_57.
  new CWindSonic(position, true, 1.0f, 0.0, 1.3f * scale);
  PlayEffectSound(u"ef933", kWindVolume, 0.0);
  PlayEffectSound(u"ef810", kWindVolume, 0.0);
}

}  // namespace tovrane::efEffect
