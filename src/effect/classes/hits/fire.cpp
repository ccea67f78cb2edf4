// The molotov, the fire, the moving fire, their smoke puffs and the molotov recipes.
#include "effect/classes/hits/fire.h"

#include <cmath>
#include <initializer_list>

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/classes/elements/fire_burst.h"
#include "effect/classes/elements/fire_projectiles.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/models/effect_model.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/random/effect_random.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/view/effect_resources.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawU;
using spawner::Hand;
using spawner::SetEnvelope;

// Burns a patch of ground or carries a fire along a line by spawning short-lived sprites and
// models each frame. CBurningGround does the work for both ground fires: its Update asks
// TicksOfPeriod how many puffs, bubbles and rings are due and spawns them, while CMolotov and
// CFire only choose its look. CMoveFire sends off one ball and lays smoke along the same path. The
// MakeMolotov recipes play their sounds and create a CMolotov with sizes derived from one scale.
// What has been spawned runs on its own life and can outlast the effect that made it.
constexpr std::int32_t kBurnBubbleLayer = 5;
constexpr double kBurnSmokePeriod = 0.01;
constexpr double kBurnSmokeLife = 0.6;
constexpr float kBurnSmokeSpeed = 5.0f;
constexpr double kBurnRingLife = 0.7;
constexpr std::int32_t kBurnTubeSegments = 24;
constexpr float kBurnTubeTopRadius = 1.3f;
constexpr float kBurnTubeBottomRadius = 1.0f;
constexpr float kBurnTubeTurn = 0.15707964f;  // pi / 20 over a tube's life
constexpr double kMoveFireBallMoment = 0.01;       // when the moving fire's ball sets off
constexpr double kMoveFireTrailPeriod = 0.025;
constexpr D3DCOLOR kMolotovSmoke = 0xA0C85032u;
constexpr D3DCOLOR kMolotovBubbles = 0xC8F0321Fu;

// The shared puff behind both public smoke spawners and the ground fire. It returns null when Hand
// yields no sprite, so callers that go on to use the puff must check it.
CBillboard* SpawnBurningSmoke(const D3DXVECTOR3& position, const D3DCOLOR colour, const double life, const float k,
                       const bool depth_test, const double start_age, const float speed, const std::int32_t layer) {
  // The puff starts at 0.4 to 0.6 times k and grows to 2.4 times that: with k = 1, from 0.5 to 1.2
  // for a middle draw.
  const float s = (0.4f + 0.2f * DrawU()) * k;
  const float rotation = element::kTurn * DrawU();
  auto* const puff = Hand(u"smoke_00", new CBillboard(Desc(position, colour, {s, s}, rotation), layer, life));
  if (puff == nullptr) return nullptr;
  const float a = element::kTurn * DrawU();
  const float h = DrawU() * speed * k;
  const float vx = h * std::cos(a), vz = h * std::sin(a);
  const float g = -1.3f - 0.3f * DrawU();
  const float rise = (5.0f + 3.0f * DrawU()) * k;
  // Speeds are divided by the life and accelerations by its square, so a longer life slows the
  // puff down without changing the shape or reach of its path.
  const auto l = static_cast<float>(life);
  // The puff drifts out and is pulled back while it rises ever faster.
  puff->position_channel = {
      ChannelBallistic3, EaseLinear, {vx / l, k / l, vz / l}, {g * vx / (l * l), rise / (l * l), g * vz / (l * l)}};
  puff->half_size_channel = {ChannelLerp2, EaseLinear, {2.4f * s, 2.4f * s}, {}};
  SetEnvelope(*puff, 0.2f, 0.6f);
  puff->depth_test = depth_test ? 1 : 0;
  // A positive start age makes the puff begin part of the way through its path and fade.
  puff->clock = start_age;
  return puff;
}

// The colour with its alpha scaled, each channel rounded back to a byte.
D3DCOLOR BurnAlphaScaled(const D3DCOLOR colour, const float factor) {
  // The conversion back clamps to the byte range, so a factor above 1 saturates instead of
  // wrapping. The molotov smoke's alpha of 160 times 0.625 gives 100.
  D3DXCOLOR c(colour);
  c.a *= factor;
  return static_cast<DWORD>(c);
}

}  // namespace

CBillboard* SpawnMolotovSmoke(const D3DXVECTOR3& position, const D3DCOLOR colour, const double life,
                              const float size_scale, const double start_age, const float speed,
                              const std::int32_t layer) {
  // This smoke is drawn without a depth test; SpawnFireSmoke leaves that choice to its caller.
  return SpawnBurningSmoke(position, colour, life, size_scale, false, start_age, speed, layer);
}

CBillboard* SpawnFireSmoke(const D3DXVECTOR3& position, const D3DCOLOR colour, const double life,
                           const float size_scale, const bool depth_test, const double start_age, const float speed,
                           const std::int32_t layer) {
  return SpawnBurningSmoke(position, colour, life, size_scale, depth_test, start_age, speed, layer);
}

CBurningGround::CBurningGround(const Look& look, const D3DXVECTOR3& at, const float smoke_scale,
                               const float ring_size, const float bubble_size, const float bubble_spread,
                               const std::int32_t bubble_count, const D3DCOLOR smoke_colour,
                               const D3DCOLOR bubble_colour, const std::uint8_t layer_switch,
                               const double bubble_period, const double bubble_life)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      smoke_scale(smoke_scale),
      ring_size(ring_size),
      bubble_period(bubble_period),
      bubble_life(bubble_life),
      bubble_size(bubble_size),
      bubble_spread(bubble_spread),
      bubble_count(bubble_count),
      smoke_colour(smoke_colour),
      bubble_colour(bubble_colour),
      layer_switch(layer_switch),
      look_(look) {
  position = at;
  resources.LoadTexture(u"smoke_00");
}

// Each kind has its own period and is counted from the same clock and dt, so a slow frame catches
// up on what it missed. The two counters persist between frames and cap the bubbles and rings;
// smoke has no cap and lasts as long as the burning.
bool CBurningGround::Update(const double dt) {
  // With a puff due every 0.01 s, a frame of 0.05 s brings about five, which keeps the smoke
  // equally dense at any frame rate.
  const std::int32_t puffs = TicksOfPeriod(clock, dt, kBurnSmokePeriod);
  for (std::int32_t i = 0; i < puffs; ++i) {
    const float k = smoke_scale * random_float({0.8f, 1.2f});
    SpawnBurningSmoke(position, smoke_colour, kBurnSmokeLife, k, look_.depth_test, 0.0, kBurnSmokeSpeed, SmokeLayer());
  }
  // A period of 0 switches the bubbles off and never reaches TicksOfPeriod. The count is tested
  // again inside the loop, because one long frame may hold more ticks than there are bubbles left.
  if (bubbles_spawned < bubble_count && bubble_period != 0.0) {
    const std::int32_t ticks = TicksOfPeriod(clock, dt, bubble_period);
    for (std::int32_t i = 0; i < ticks && bubbles_spawned < bubble_count; ++i) {
      ++bubbles_spawned;
      SpawnBubble();
    }
  }
  // A ring size of 0 or less means no rings at all.
  if (ring_size > 0.0f && rings_spawned < look_.ring_limit) {
    const std::int32_t ticks = TicksOfPeriod(clock, dt, look_.ring_period);
    for (std::int32_t i = 0; i < ticks && rings_spawned < look_.ring_limit; ++i) {
      ++rings_spawned;
      SpawnRing();
    }
  }
  // Bubbles or rings still due when the burn time runs out are never spawned, so count times
  // period has to stay below it.
  return clock < look_.burn_time;
}

void CBurningGround::SpawnBubble() {
  const double life = bubble_life * RandomBetween(0.9, 1.1);
  const float b = bubble_size * random_float({0.75f, 1.25f});
  const float a = element::kTurn * DrawU();
  const float s = bubble_spread;
  // With no spread the bubble stays at the position and takes no random draw. A spread of 3 sends
  // it 3 to 6 units outward, with a height value of 3 to 4.5.
  const float d = s == 0.0f ? s : random_float({s, 2.0f * s});
  const float y = s == 0.0f ? s : random_float({s, 1.5f * s});
  auto* const bubble = new CBillboard(Desc(position, bubble_colour, {b, b}), kBurnBubbleLayer, life);
  bubble->position_channel = {ChannelBounce, EaseLinear, {d * std::cos(a), y, d * std::sin(a)}, {}};
  SetEnvelope(*bubble, 0.1f, 0.9f);
  Hand(u"ball_03", bubble);
}

void CBurningGround::SpawnRing() const {
  const float r = ring_size;
  const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, 0.1f, 0.0f);
  // The two circle sizes stand in the same ratio, 10 to 3, as the tube's 2.6 r and 0.78 r below,
  // so change them together to keep the circle and the tube in step.
  SpawnGroundCircle(at, kBurnRingLife, 1.248f * r, 4.16f * r, smoke_colour, SmokeLayer(), look_.depth_test);
  // The fire tube: a band wider at its top rim, turning a little as it spreads and sinks.
  const float a = element::kTurn * DrawU();
  const D3DCOLOR colour = BurnAlphaScaled(smoke_colour, 0.625f);
  const ModelDesc desc{at, {0.78f * r, 2.0f * r, 0.78f * r}, a, colour, colour, {0.0f, 0.0f, 4.0f, 1.0f}};
  auto* const tube = new CEffectModel(desc, SmokeLayer(), kBurnRingLife);
  if (!tube->model.CreateRing(kBurnTubeSegments, 0, kBurnTubeBottomRadius, kBurnTubeTopRadius)) return;
  LoadEffectTexture(&tube->texture, u"effect09");
  // Must follow the construction, which gave both rims the same colour.
  tube->start.top_color = spawner::WithAlpha(colour, 0);  // it fades out toward its top rim
  // While the tube widens from 0.78 r to 2.6 r, its height falls from 2 r to 0.5 r.
  tube->scale_channel = {ChannelLerp3, EaseLinear, {2.6f * r, 0.5f * r, 2.6f * r}, {}};
  tube->angle_channel = {ChannelLerp1, EaseLinear, {a + kBurnTubeTurn}, {}};
  tube->opacity_channel = {ChannelEnvelope, EaseSquare, {0.2f}, {0.6f}};
  // The tube is open, so its far inner wall shows only with culling off.
  tube->cull_back_faces = 0;
  tube->depth_test = look_.depth_test ? 1 : 0;
}

CMolotov::CMolotov(const D3DXVECTOR3& position, const float smoke_scale, const float ring_size,
                   const float bubble_size, const float bubble_spread, const std::int32_t bubble_count,
                   const D3DCOLOR smoke_colour, const D3DCOLOR bubble_colour, const double bubble_period,
                   const double bubble_life)
    : CBurningGround({false, 0.18, 3, 0.8}, position, smoke_scale, ring_size, bubble_size, bubble_spread, bubble_count,
                     smoke_colour, bubble_colour, 0, bubble_period, bubble_life) {}

CFire::CFire(const D3DXVECTOR3& position, const float smoke_scale, const float ring_size, const float bubble_size,
             const float bubble_spread, const std::int32_t bubble_count, const D3DCOLOR smoke_colour,
             const D3DCOLOR bubble_colour, const std::uint8_t layer_switch, const double bubble_period,
             const double bubble_life)
    : CBurningGround({true, 0.1, 2, 0.5}, position, smoke_scale, ring_size, bubble_size, bubble_spread, bubble_count,
                     smoke_colour, bubble_colour, layer_switch, bubble_period, bubble_life) {}

CMoveFire::CMoveFire(const D3DXVECTOR3& start, const D3DXVECTOR3& end, const D3DCOLOR colour,
                     const double travel_time, const float scale)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      travel_time(travel_time),
      start(start),
      end(end),
      scale(scale),
      colour(colour) {
  position = start;
  resources.LoadTexture(u"smoke_00");
}

bool CMoveFire::Update(const double dt) {
  // A travel time not above 0 (or not a number) counts as arrived.
  const bool arrived = !(travel_time > 0.0);
  // True in the one frame whose step crosses 0.01 s: at 60 frames a second that is the first,
  // going from 0 to 0.0167. This has to stand before the trail loop, which may end the effect in
  // the same frame.
  if (clock >= kMoveFireBallMoment && clock - dt < kMoveFireBallMoment) {
    const float s = 2.5f * scale;
    const ParticleChannel<3> path{ChannelLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
    SpawnFireTrailBall(Desc(start, colour, {s, s}), arrived ? 0.0 : travel_time, path, 1);
    PlayHitSounds({u"ef044", u"ef064"});
  }
  const std::int32_t ticks = TicksOfPeriod(clock, dt, kMoveFireTrailPeriod);
  for (std::int32_t k = 0; k < ticks; ++k) {
    // Each puff gets its own moment within the frame, so a long frame spaces them along the path
    // instead of stacking them. With a travel time of 0.5 s and a frame from 0.11 to 0.16 s, two
    // puffs land at 0.22 and 0.27 of the way.
    const double f = arrived ? 1.0 : ((clock - dt) + kMoveFireTrailPeriod * k) / travel_time;
    const D3DXVECTOR3 p = start + (end - start) * static_cast<float>(f);
    spawn_smoke_billboard(p, colour, scale * random_float({0.8f, 1.2f}), nullptr, 0.4);
    // The puff at the end is laid before the effect stops. With no travel time, f is 1 at once, so
    // the first tick leaves a single puff at the end point.
    if (f >= 1.0) return false;
  }
  return true;
}

void MakeMolotov_333(const D3DXVECTOR3& position, const float s) {
  PlayHitSounds({u"ef063", u"ef064"});
  // The 12 bubbles, 0.04 s apart, need 0.48 s of burning. Their size hardly follows the scale:
  // 0.35 at s = 1 and 0.4 at s = 2.
  new CMolotov(position, s, 0.9f * s, s / 20.0f + 0.3f, 3.0f * s, 12, kMolotovSmoke, kMolotovBubbles, 0.04, 1.2);
}

void MakeMolotov_46(const D3DXVECTOR3& position, const float s) {
  PlayHitSounds({u"ef063", u"ef064", u"ef704"});
  // More bubbles come closer together, so 15 at 0.035 s still fit into about 0.53 s.
  new CMolotov(position, s, s, s / 20.0f + 0.3f, 3.0f * s, 15, kMolotovSmoke, kMolotovBubbles, 0.035, 1.4);
}

void LayMolotovCircles(const D3DXVECTOR3& position, const float circle, const D3DCOLOR colour, const float halo) {
  for (const double delay : {0.1, 0.18}) {
    // A sprite that could not be made is skipped, and the others still appear. The negative clock
    // holds each one back by its delay.
    if (CPrimitive* ring = SpawnPrimitiveEx(u"circle_11", position, 0.4, circle, colour, nullptr)) {
      ring->clock = -delay;
    }
  }
  // The glow starts with the first ring and keeps its own white, whatever colour the rings have.
  if (CPrimitive* glow = SpawnPrimitiveEx(u"circle_04", position, 0.4, halo, 0x64FFFFFFu, nullptr)) glow->clock = -0.1;
}

void MakeMolotov_335(const D3DXVECTOR3& position, const float s) {
  // The rings take the red, green and blue of the molotov smoke at a lower alpha, 100 instead of
  // 160.
  LayMolotovCircles(position, 4.2f * s, 0x64C85032u, 6.0f * s);
  PlayHitSounds({u"ef063", u"ef064", u"ef704", u"ef703"});
  // The fullest of the three recipes: 18 bubbles at 0.03 s take 0.54 s, and each lives about 1.6
  // s.
  new CMolotov(position, s, s, s / 20.0f + 0.3f, 3.0f * s, 18, kMolotovSmoke, kMolotovBubbles, 0.03, 1.6);
}

}  // namespace tovrane::efEffect
