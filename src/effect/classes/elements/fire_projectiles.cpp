// The fire bolt, the fire balls, the breaths and their smoke.
#include "effect/classes/elements/fire_projectiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/classes/elements/fire_burst.h"
#include "effect/particles/bursts.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/sound/effect_sound.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawAngleU;
using spawner::DrawU;

// Flies bolts, balls and breaths of fire and lays smoke along their way. Bolts and balls build a
// flight path once, in the constructor, and give it both to an owned marker and to the visible
// ball; Update then advances the marker and drops smoke at its position on each trail tick. The
// balls differ only in how their Flight is worked out before the shared constructor runs. A breath
// has no marker and works out its points from the clock. Smoke from these effects is made in
// SmokePuff, which differs by reach, layer and an optional drift.
constexpr std::int32_t kBoltLayer = 5;
constexpr std::int32_t kKeptByRequester = 0;  // register mode: the requester keeps it
constexpr std::int32_t kBoltVolume = 100;
constexpr float kBoltPi = std::numbers::pi_v<float>;
constexpr double kTrailPeriod = 0.025;

// The smoke of the spawners: thrown out `reach` x size at most, braked, rising and drifting.
CBillboard* SmokePuff(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size,
                      const D3DXVECTOR3* velocity, const std::int32_t layer, const double life, const float reach) {
  const float s0 = (0.4f + 0.2f * DrawU()) * size;
  auto* const puff = new CBillboard(Desc(position, colour, {s0, s0}), layer, life);
  const float phi = 2.0f * kBoltPi * DrawAngleU();
  const float m = reach * DrawU();
  // Being negative, this sets the sideways acceleration against the throw, so the puff slows down
  // as it spreads.
  const float g = -(1.3f + 0.3f * DrawU());
  const float rise = (1.5f + 0.5f * DrawU()) * size;
  const D3DXVECTOR3 h(m * size * std::cos(phi), 0.0f, m * size * std::sin(phi));
  // A given velocity is really the distance to drift over the whole life, as it is divided by the
  // life below: 2 with a life of 0.4 s means 5 units a second. It takes no part in the braking,
  // which uses the random throw alone.
  const D3DXVECTOR3 drift = velocity != nullptr ? h + *velocity : h;
  const float l = static_cast<float>(life);
  puff->position_channel = {ChannelBallistic3,
                            EaseLinear,
                            {drift.x / l, drift.y / l, drift.z / l},
                            {g * h.x / (l * l), rise / (l * l), g * h.z / (l * l)}};
  puff->half_size_channel = {ChannelLerp2, EaseLinear, {2.4f * s0, 2.4f * s0}, {}};
  spawner::SetEnvelope(*puff, 0.2f, 0.6f);
  return spawner::Hand(u"smoke", puff);
}

D3DXVECTOR3 JustInFront(const D3DXVECTOR3& p) { return {p.x, p.y, p.z - 1.0f}; }

}  // namespace

CBillboard* spawn_smoke_billboard(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size,
                                  const D3DXVECTOR3* velocity, const double life) {
  return SmokePuff(position, colour, size, velocity, kBoltLayer, life, 5.0f);
}

void SpawnFireTrailSmoke(const D3DXVECTOR3& at, const D3DCOLOR colour, const float size, const std::uint8_t depth_test) {
  // The puff can be refused, so depth testing is set only when there is one.
  if (CBillboard* puff = spawn_smoke_billboard(at, colour, size * (0.7f + 0.1f * DrawU()), nullptr, 0.4)) {
    puff->depth_test = depth_test;
  }
}

CBillboard* SpawnBreathSmoke(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size,
                             const std::int32_t layer, const double life) {
  // A reach of 2 instead of 5 keeps breath smoke close to the stream.
  return SmokePuff(position, colour, size, nullptr, layer, life, 2.0f);
}

CFireShoot::CFireShoot(const D3DXVECTOR3& position, const D3DCOLOR colour, float speed, double life,
                       const float arc_height, const bool ground_flames, const double start_clock, const float facing,
                       const float size)
    : has_marker(kBoltLayer, element::kGroup, element::kDrawMask, start_clock, kKeptByRequester),
      size(size),
      colour(colour) {
  this->position = position;
  // Zero stands for the default here: speed 20 and, on the next line, 1 s of life. Both are
  // settled before the end point is worked out from them.
  if (speed == 0.0f) speed = 20.0f;
  if (life == 0.0) life = 1.0;
  this->life = life;
  start = end = JustInFront(position);
  // Facing 1 gives an angle of 0, to the right, and -1 gives -pi, to the left; other values tilt
  // the flight out of the horizontal.
  const float theta = (facing - 1.0f) * kBoltPi / 2.0f;
  end += D3DXVECTOR3(std::cos(theta), std::sin(theta), 0.0f) * speed * static_cast<float>(life);
  // An arc is aimed at ground level, whatever height it was shot from.
  if (arc_height > 0.0f) end.y = 0.0f;
  const BillboardDesc desc = Desc(start, colour, {size, size});
  // An arc runs on past the life until the bolt is below the ground; a straight bolt, which
  // would never come down, ends with its life.
  const ParticleChannel<3> path{ChannelArcShot, EaseLinear, {end.x, end.y, end.z}, {0.0f, arc_height, 0.0f}};
  const std::uint32_t past_the_life = arc_height > 0.0f ? ChannelBitPosition : 0u;
  marker = new EffectMarker(desc, kBoltLayer, life);
  marker->position_channel = path;
  marker->active_channels = past_the_life;
  // The ball must get the same channel bits as the marker, or one would stop at the end of the
  // life while the other flew on.
  if (CBBAfter* ball = SpawnFireTrailBall(desc, life, path, 1)) ball->active_channels = past_the_life;
  PlayEffectSound(u"ef064", kBoltVolume, 0.0);
  PlayEffectSound(u"ef063", kBoltVolume, 0.0);
  if (!ground_flames) return;
  // One row runs on in the flight's direction and one back toward the shooter, both from the
  // landing point. Each has three flames of half the bolt's size.
  for (const float side : {facing, -facing}) {
    EffectRequest flames;
    flames.id = 116;
    flames.position = end;
    flames.param.x = side;
    flames.scale = size / 2.0f;
    flames.SetValue(3.0f);
    CGroundFlame* const row = MakeGroundFlame_97(flames, 0xC8643296u, false);
    // For a life of 1 s the rows begin at -0.9. A life under 0.1 s would give a positive start, so
    // the wait is cut to 0 and they burn from the outset.
    row->clock = -std::max(0.0, life - 0.1);  // the flames start 0.1 s before the bolt lands
    children.push_back(row);
  }
}

CFireShoot::~CFireShoot() {
  // Rows still waiting or burning belong to the bolt and go with it.
  for (CEffect* child : children) delete child;
}

bool CFireShoot::Update(const double dt) {
  if (marker == nullptr) return false;
  std::erase_if(children, [dt](CEffect* child) {
    // The rows are not registered, so the bolt moves their clocks. This comes before their Update,
    // which counts its ticks from a clock that already includes the step.
    child->clock += dt;
    // While the clock is below 0 the test stops here and the row is kept without an update.
    if (child->clock < 0.0 || child->Update(dt)) return false;
    delete child;
    return true;
  });
  // The bolt counts as landed at its life even where an arc's channel runs on. After that the
  // effect lives only for its rows: with a 1 s life they start at 0.9 and burn 1.0 s, so it ends
  // at about 1.9 s.
  if (clock >= life || !marker->Advance(dt)) return !children.empty();
  const std::int32_t ticks = TicksOfPeriod(clock, dt, kTrailPeriod);
  for (std::int32_t i = 0; i < ticks; ++i) SpawnFireTrailSmoke(marker->current.position, colour, size, 1);
  return true;
}

void CFireShoot::AppendPoints(std::vector<EffectPoint>* points) {
  // This is the same limit as in Update: a landed bolt gives no more points, while burning rows
  // still do.
  if (marker != nullptr && clock < life) AppendMarkerRectMiddle60(*marker, points);
  for (CEffect* child : children) {
    if (child->clock >= 0.0) child->AppendPoints(points);
  }
}

CFireShoot* MakeFireShoot_114(const EffectRequest& request, const D3DCOLOR colour, const bool arc,
                              const bool ground_flames) {
  const float k = request.param.x;
  const float s = request.scale;
  for (int m = 1; m <= 4; ++m) {
    // The four steps give 22.5, 45, 67.5 and 90 degrees, each used above and below the axis, which
    // makes a fan of eight puffs.
    const float alpha = static_cast<float>(m) * kBoltPi / 8.0f;
    for (const float up : {-1.0f, 1.0f}) {
      const float q = 2.0f + DrawU();
      // The added 0.7 pushes the whole fan forward, so even the pair at 90 degrees moves toward
      // the side of k.
      const D3DXVECTOR3 velocity((std::cos(alpha) + 0.7f) * k * q, up * std::sin(alpha) * q, 0.0f);
      if (CBillboard* puff = spawn_smoke_billboard(request.position, colour, s * (0.3f + 0.1f * DrawU()), &velocity, 0.4)) {
        puff->depth_test = 0;
      }
    }
  }
  const float second = request.extra;
  // The second value has two meanings. For an arc it is the height, and a tenth of it the life, so
  // 8 flies 0.8 s; for a straight bolt it is the life itself. A value of 0 ends up as a straight
  // flight of the default 1 s either way.
  return new CFireShoot(request.position, colour, request.ValueAsFloat(), arc ? second / 10.0f : second,
                        arc ? second : 0.0f, ground_flames, request.start, k, s);
}

CFireShoot* MakeFireShoot_96(const EffectRequest& request) {
  SpawnShineBurst(request.position, 0x00C86432u, 2.0f * request.scale, 0x00C83232u, 0.5, 0.0);
  return MakeFireShoot_114(request, 0xC8C85032u, false, false);
}

CFireBall::CFireBall(const Flight& flight, const D3DCOLOR colour, const double start_clock, const float size,
                     const std::int32_t layer, const std::int32_t register_mode)
    : has_marker(layer, element::kGroup, element::kDrawMask, start_clock, register_mode),
      life(flight.life),
      start(flight.start),
      end(flight.end),
      size(size),
      colour(colour) {
  position = start;
  const BillboardDesc desc = Desc(start, colour, {size, size});
  marker = new EffectMarker(desc, kBoltLayer, life);
  // Marker and visible ball take the same path and life, so the smoke trail stays on the ball.
  marker->position_channel = flight.path;
  SpawnFireTrailBall(desc, life, flight.path, 0);
  PlayEffectSound(u"ef064", kBoltVolume, 0.0);
  PlayEffectSound(u"ef063", kBoltVolume, 0.0);
}

CFireBall::Flight CFireBall::FlightToTheGround(const D3DXVECTOR3& position, const D3DXVECTOR3& direction) {
  Flight flight{JustInFront(position), JustInFront(position), 0.0, {}};
  D3DXVECTOR3 u;
  // Only the direction counts, not its length; the speed is fixed by the 20 units of the next
  // line.
  D3DXVec3Normalize(&u, &direction);
  const D3DXVECTOR3 uncut = flight.start + 20.0f * u;
  // This is the share of a one-second flight of 20 units at which the height reaches 0. From
  // height 10 straight down, -10 / (-10 - 10) = 0.5; from height 40 it is 2, which stretches the
  // path beyond the 20 units.
  const float f = -flight.start.y / (uncut.y - flight.start.y);
  // An upward path from above the ground gives a negative share, and a level one an infinity or
  // NaN. All of these are turned away, and the flight keeps its start as its end and a life of 0.
  if (f > 0.0f && std::isfinite(f)) {
    flight.end = D3DXVECTOR3(flight.start.x + f * (uncut.x - flight.start.x), 0.0f, uncut.z);
    flight.life = f;  // 20 units a second
  }
  flight.path = {ChannelLerp3, EaseLinear, {flight.end.x, flight.end.y, flight.end.z}, {}};
  return flight;
}

CFireBall::CFireBall(const D3DXVECTOR3& position, const D3DCOLOR colour, const float dy, const double start_clock,
                     const float dx, const float size)
    : CFireBall(FlightToTheGround(position, D3DXVECTOR3(dx, dy, 0.0f)), colour, start_clock, size) {}

// The direction is worked out inside the initialiser because the base class needs the finished
// Flight before this constructor's body could run. A facing below 0 mirrors the angle: 0.25 gives
// -45 degrees, mirrored 225.
CFireBreath2::CFireBreath2(const D3DXVECTOR3& position, const D3DCOLOR colour, const float a, const double start_clock,
                           const float facing, const float size)
    : CFireBall(FlightToTheGround(position, [&] {
                  float phi = -kBoltPi * a;
                  if (facing < 0.0f) phi = kBoltPi - phi;
                  return D3DXVECTOR3(std::cos(phi), std::sin(phi), 0.0f);
                }()),
                colour, start_clock, size) {}

namespace {

// Once around the centre in 3 s from the angle 2 pi t (the other way for a negative t), out to
// 5 size.
CFireBall::Flight SpiralOut(const D3DXVECTOR3& centre, const float t, const float size) {
  const float a0 = 2.0f * kBoltPi * t;
  // The sign of t chooses the sense of turning as well as the start: 0.25 runs from pi / 2 to 5 pi
  // / 2, and -0.25 from -pi / 2 to -5 pi / 2.
  const float turn = t >= 0.0f ? 2.0f * kBoltPi : -2.0f * kBoltPi;
  return {centre, centre, 3.0, {OrbitChannel, EaseLinear, {0.0f, a0, 0.0f}, {0.0f, a0 + turn, 5.0f * size}}};
}

}  // namespace

CRotateFireBall::CRotateFireBall(const D3DXVECTOR3& position, const float t, const double start_clock, const float size)
    : CFireBall(SpiralOut(position, t, size), 0xC8C85032u, start_clock, size) {}

bool CFireBall::Update(const double dt) {
  // The ball ends with its marker, before any smoke for that step is laid.
  if (marker == nullptr || !marker->Advance(dt)) return false;
  const std::int32_t ticks = TicksOfPeriod(clock, dt, kTrailPeriod);
  for (std::int32_t i = 0; i < ticks; ++i) SpawnFireTrailSmoke(marker->current.position, colour, size, 0);
  return true;
}

void CFireBall::AppendPoints(std::vector<EffectPoint>* points) {
  if (marker != nullptr) AppendMarkerRectMiddle60(*marker, points);
}

CFireBreath::CFireBreath(const double travel_time, const D3DXVECTOR3& start, const D3DXVECTOR3& end, const float size,
                         const D3DCOLOR colour, const bool high_layer, const std::int32_t register_mode)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, register_mode),
      travel_time(travel_time),
      start(start),
      end(end),
      size(size),
      colour(colour),
      high_layer(high_layer) {
  position = start;
}

bool CFireBreath::Update(const double dt) {
  constexpr double kPuffPeriod = 0.01;
  const std::int32_t ticks = TicksOfPeriod(clock, dt, kPuffPeriod);
  for (std::int32_t i = 0; i < ticks; ++i) {
    // Each puff is placed for its own tick, so a slow frame leaves an even line and no clump. At
    // clock 0.05 after a step of 0.03, tick 2 stands for 0.04 s, a tenth of a 0.4 s travel. The
    // travel time divides here and has to be above 0.
    const double u = (clock - dt + kPuffPeriod * i) / travel_time;
    const D3DXVECTOR3 at = start + (end - start) * static_cast<float>(u);
    // The stream widens from 0.2 of the size at the mouth to the whole size at the target; a tenth
    // of the way along the factor is 0.28.
    const float puff = size * (0.7f + 0.1f * DrawU()) * (0.2f + 0.8f * static_cast<float>(u));
    SpawnBreathSmoke(at, colour, puff, high_layer ? 3 : 5, 0.4);
  }
  return clock < travel_time;
}

void MakeFireBreath_462(const D3DXVECTOR3& p, const D3DXVECTOR3& q, const float size, const std::int32_t n,
                        const float duration) {
  static constexpr D3DCOLOR kBreathColours[6] = {0xC8C85032u, 0xC86464C8u, 0xA064FA14u,
                                                 0xC8969632u, 0xC8643296u, 0xC8C86432u};
  // Numbers count from 1, and anything outside 1 to 6 falls back to the first colour.
  const D3DCOLOR colour = n >= 1 && n <= 6 ? kBreathColours[n - 1] : 0xC8C85032u;
  // At least one round is breathed, even for a duration of 0.
  const std::int32_t m = std::max(RequestRounds(duration / 0.2f), 1);
  const D3DXVECTOR3 along = q - p;
  for (int j = 0; j < 5; ++j) {
    D3DXMATRIX turn;
    // The five streams are turned by -36, -18, 0, 18 and 36 degrees about the vertical axis, so
    // the middle one goes straight to the target.
    D3DXMatrixRotationY(&turn, static_cast<float>(j - 2) * kBoltPi / 10.0f);
    D3DXVECTOR3 d;
    D3DXVec3TransformNormal(&d, &along, &turn);
    // Turning keeps the length, so all five streams arrive together: 50 units take 0.5 s.
    const double travel = D3DXVec3Length(&d) / 100.0;
    for (std::int32_t i = 0; i < m; ++i) {
      auto* const breath = new CFireBreath(travel, p, p + d, size, colour, true, element::kRegisterFreeSlot);
      // Later rounds start with a clock behind zero, 0.2 s for each round, so the third begins at
      // -0.4. The breaths register themselves, and no pointer is kept.
      breath->clock = -0.2 * i;
    }
  }
  // Both sounds are played once for the whole fan, not for each stream or round.
  PlayEffectSound(u"ef064", kBoltVolume, 0.0);
  PlayEffectSound(u"ef063", kBoltVolume, 0.0);
}

}  // namespace tovrane::efEffect
