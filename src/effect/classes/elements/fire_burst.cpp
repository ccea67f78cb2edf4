// The fire burst, the ground flames and their spawners.
#include "effect/classes/elements/fire_burst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/random/xorshift128_draws.h"
#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/classes/elements/fire_projectiles.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/sound/effect_sound.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawAngleU;
using spawner::DrawU;
using spawner::Hand;
using spawner::SetEnvelope;

// Runs fire that reaches the ground: a falling ball that breaks into eight, and a row of flames
// lit one after another. Both effects steer by EffectMarker objects which they own and delete,
// while the visible balls, puffs and quads are handed over to the particle side and live on by
// themselves. CFireBurst has two phases told apart by its marker pointer: set while the head
// falls, null once Burst has put the fragments in its place. CGroundFlame turns clock ticks into
// EmitFlame calls, and each call adds a marker, a self-registered CFlame that feeds puffs, and
// wind quads. The create-in-group-2 switch is shared state, so the burst code sets it before
// spawning and turns it off afterwards.
constexpr std::int32_t kFireLayer = 5;
constexpr std::int32_t kOwnedByRequester = 0;  // register mode: the requester keeps it
constexpr std::int32_t kFireVolume = 100;
constexpr float kFirePi = std::numbers::pi_v<float>;
constexpr double kSmokePeriod = 0.025;
// The most flames a request asks for either way, so a stray value cannot run for ever.
constexpr std::int32_t kMostFlames = 1000;

void PlayFireSounds(const std::initializer_list<const WCHAR*> names) {
  for (const WCHAR* name : names) PlayEffectSound(name, kFireVolume, 0.0);
}

// trunc(value) within the most flames either way; 0 for what is not a number.
std::int32_t FlameCount(const float value) {
  // A NaN passes through clamp unchanged, and converting it to an integer is undefined, so it has
  // to be caught first.
  if (std::isnan(value)) return 0;
  constexpr auto kMost = static_cast<float>(kMostFlames);
  // Clamping comes before the cast because a float outside the integer's range has no defined
  // conversion. The cast cuts toward zero: 2.9 gives 2, -2.9 gives -2, and an infinity gives 1000
  // with its sign.
  return static_cast<std::int32_t>(std::clamp(value, -kMost, kMost));
}

}  // namespace

// At t = 0.0625 this gives sqrt(0.25) = 0.5, so half the size is reached after a sixteenth of the
// life.
float EaseSqrtIn25(const double t) { return t < 0.25 ? static_cast<float>(std::sqrt(t / 0.25)) : 1.0f; }

CBBAfter* SpawnFireTrailBall(const BillboardDesc& desc, const double life, const ParticleChannel<3>& path,
                             const std::uint8_t depth_test) {
  auto* const ball = new CBBAfter(desc, kFireLayer, life);
  ball->position_channel = path;
  ball->half_size_channel = {ChannelLerp2, EaseLinear, {0.0f, 0.0f}, {}};
  SetEnvelope(*ball, 0.1f, 1.0f);
  ball->interval = 0.033;
  ball->after_image_life = 0.3;
  ball->depth_test = depth_test;
  // Every setting is made before the hand-over, since Hand can refuse the ball; from here on only
  // the returned pointer may be used.
  return Hand(u"smoke", ball);
}

EffectMarker* SpawnFireBallHead(const D3DXVECTOR3& p, const D3DCOLOR colour, const float phi, const float distance,
                                const double time, const float size) {
  const D3DXVECTOR3 end = p + distance * D3DXVECTOR3(std::cos(phi), std::sin(phi), 0.0f);
  const BillboardDesc desc = Desc(p, colour, {size, size});
  const ParticleChannel<3> path{ChannelLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  auto* const head = new EffectMarker(desc, kFireLayer, time);
  head->position_channel = path;
  // Ball and head get the same description, time and path, which is all that keeps them together;
  // a change to one path must be made to both. A refused ball does not matter to the head, so the
  // caller still gets a marker to steer by.
  SpawnFireTrailBall(desc, time, path, 0);
  return head;
}

void SpawnFlamePuff(const D3DXVECTOR3& p, const D3DCOLOR colour, const float w, const float h, const double life) {
  const float s0 = (0.4f + 0.2f * DrawU()) * w;
  auto* const puff = new CBillboard(Desc(p, colour, {s0, s0}), kFireLayer, life);
  const float phi = 2.0f * kFirePi * DrawAngleU();
  const float m = 5.0f * DrawU();
  // The negative factor turns the sideways acceleration against the throw q, so the puff is
  // braked. The small random part d is left unbraked.
  const float g = -(1.3f + 0.3f * DrawU());
  const float rise = (2.0f + 0.5f * DrawU()) * w;
  const D3DXVECTOR3 d = spawner::DrawDirection();
  const D3DXVECTOR3 q(m * w * std::cos(phi), 0.0f, m * w * std::sin(phi));
  const float l = static_cast<float>(life);
  // Speeds are divided by the life and accelerations by its square, so a puff covers the same path
  // whatever its life, which must not be 0. For h = 3 and a life of 0.4 s the upward speed is 0.8
  // * 3 / 0.4 = 6 a second, or 2.4 over the life before the extra rise.
  puff->position_channel = {ChannelBallistic3,
                            EaseLinear,
                            {(d.x * w + q.x) / l, 0.8f * h / l, (d.z * w + q.z) / l},
                            {g * q.x / (l * l), rise / (l * l), g * q.z / (l * l)}};
  puff->half_size_channel = {ChannelLerp2, EaseLinear, {2.4f * s0, 2.4f * s0}, {}};
  SetEnvelope(*puff, 0.2f, 0.6f);
  Hand(u"smoke_00", puff);
}

CPrimitive* SpawnWindPuff(const D3DXVECTOR3& p, const D3DCOLOR colour, const double life, const float s0,
                          const float s1, const std::int32_t layer) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  const float rotation = 2.0f * kFirePi * DrawU();
  auto* const puff = new CPrimitive(Desc(p, colour, {s0, s0}, rotation), layer, 1, &up, 0, life);
  puff->half_size_channel = {ChannelLerp2, EaseSquareRoot, {s1, s1}, {}};
  float rate = 0.5f + 0.5f * DrawU();
  // The lowest random bit picks the side of the spin. The rate itself starts at 0.5, so no quad
  // stands still.
  if ((xorshift128_next() & 1u) == 0) rate = -rate;
  puff->angle_channel = {ChannelRate1, EaseLinear, {rate}, {}};
  SetEnvelope(*puff, 0.2f, 0.6f);
  return Hand(u"wind_00", puff);
}

CFireBurst::CFireBurst(const D3DXVECTOR3& start, const float size, const D3DCOLOR colour, const double start_clock)
    : has_marker(kFireLayer, element::kGroup, element::kDrawMask, start_clock, kOwnedByRequester),
      start(start),
      size(size),
      colour(colour) {
  position = start;
}

CFireBurst::~CFireBurst() {
  for (EffectMarker* fragment : fragments) delete fragment;
}

bool CFireBurst::Update(const double dt) {
  // Particles made during an update must land in the same group as the burst, and the switch is
  // off again by then, so it is set anew from the burst's own mask.
  SetCreateInGroup2((group_mask & 2u) != 0);
  bool alive = true;
  if (marker != nullptr) {
    // Burst clears the marker and fills the fragments at once, so the smoke below already comes
    // from the fragments in this same update.
    if (!marker->Advance(dt)) Burst();
  } else {
    // The predicate is applied exactly once to each element, so an ended fragment is deleted once,
    // in the pass that also drops its pointer.
    std::erase_if(fragments, [dt](EffectMarker* fragment) {
      if (fragment->Advance(dt)) return false;
      delete fragment;
      return true;
    });
    alive = !fragments.empty();
  }
  if (alive) {
    // Puffs are placed at the current positions, not at those of each tick. A frame that passes
    // two ticks leaves two puffs per source, 16 with all eight fragments alive.
    const std::int32_t ticks = TicksOfPeriod(clock, dt, kSmokePeriod);
    for (std::int32_t i = 0; i < ticks; ++i) {
      if (marker != nullptr) {
        SpawnFireTrailSmoke(marker->current.position, colour, size, 0);
      } else {
        for (const EffectMarker* fragment : fragments) SpawnFireTrailSmoke(fragment->current.position, colour, size, 0);
      }
    }
  }
  // There must be no return between setting the switch and this line, or later effects would be
  // made in group 2. It is left off, not put back to an earlier value.
  SetCreateInGroup2(false);
  return alive;
}

void CFireBurst::Burst() {
  // A copy is taken because the marker is deleted at the end of this method.
  const D3DXVECTOR3 landed = marker->current.position;
  SpawnEffect06Model(landed, 0x8CFFFFFFu, colour, 6.0f * size, 1.0f, 0.7);
  // The fragments stand 45 degrees apart; in half of the cases the whole star is turned by 22.5
  // degrees, so that bursts do not all look alike.
  const float offset = random_nonneg() % 2 == 0 ? kFirePi / 8.0f : 0.0f;
  fragments.reserve(8);
  for (int i = 0; i < 8; ++i) {
    fragments.push_back(SpawnFireBallHead(landed, colour, static_cast<float>(i) * kFirePi / 4.0f + offset, 30.0f, 1.5,
                                          0.3f * size));
  }
  PlayFireSounds({u"ef060", u"ef061", u"ef064", u"ef063"});
  delete marker;
  // The null pointer is what moves Update and AppendPoints on to the fragments.
  marker = nullptr;
}

void CFireBurst::AppendPoints(std::vector<EffectPoint>* points) {
  if (marker != nullptr) AppendMarkerRectMiddle60(*marker, points);
  for (const EffectMarker* fragment : fragments) AppendMarkerRectMiddle60(*fragment, points);
}

CFireBurst* MakeFireBurst_121(const EffectRequest& request, const D3DCOLOR colour) {
  // The switch has to be on before the burst and its head are made, as Update later reads the
  // group back from the burst's mask.
  SetCreateInGroup2(request.extra != 0.0f);
  const D3DXVECTOR3 start(request.position.x, request.position.y, request.position.z - 1.0f);
  auto* const burst = new CFireBurst(start, request.scale, colour, request.start);
  float phi = -kFirePi * request.ValueAsFloat();
  // Taking the angle from pi flips the cosine and keeps the sine, so the ball flies to the other
  // side at the same steepness: a value of 0.25 gives -45 degrees, mirrored 225.
  if (request.param.x < 0.0f) phi = kFirePi - phi;
  burst->angle = phi;
  const float h = request.position.y;
  const float slope = h * std::fabs(std::cos(phi) / std::sin(phi));
  const float lift = h * std::sin(phi);
  const float distance = std::sqrt(slope * slope + lift * lift);
  // The time hangs on the height alone: from 9 units it is 0.5 s at every angle, so a longer path
  // is flown faster.
  const double time = std::fabs(h / 18.0f);
  // The head must be set before the first Update; with neither head nor fragments the burst would
  // end at once.
  burst->marker = SpawnFireBallHead(start, colour, phi, distance, time, request.scale);
  PlayFireSounds({u"ef064", u"ef063"});
  SetCreateInGroup2(false);
  return burst;
}

CFlame::CFlame(const D3DXVECTOR3& point, const double end, const double puff_life, const float width,
               const float height, const D3DCOLOR colour)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      end(end),
      puff_life(puff_life),
      width(width),
      height(height),
      colour(colour) {
  position = point;
}

bool CFlame::Update(const double dt) {
  const std::int32_t ticks = TicksOfPeriod(clock, dt, period);
  for (std::int32_t i = 0; i < ticks; ++i) SpawnFlamePuff(position, colour, width, height, puff_life);
  return clock < end;
}

CGroundFlame::CGroundFlame(const D3DXVECTOR3& base, const float direction, const float size, const D3DCOLOR colour,
                           const std::int32_t total, const bool extra, const double start_clock)
    : CEffect(kFireLayer, element::kGroup, element::kDrawMask, start_clock, kOwnedByRequester),
      base(base),
      direction(direction),
      size(size),
      colour(colour),
      total(total),
      extra(extra) {
  position = base;
}

CGroundFlame::~CGroundFlame() {
  for (EffectMarker* marker : markers) delete marker;
  resources.Clear();
}

bool CGroundFlame::Update(const double dt) {
  // The loop takes the pointers by reference so that the null is written into the vector. Ended
  // entries stay in place as null, and every reader has to test for that.
  for (EffectMarker*& marker : markers) {
    if (marker != nullptr && !marker->Advance(dt)) {
      delete marker;
      marker = nullptr;
    }
  }
  if (emitted < total && period != 0.0) {
    const std::int32_t ticks = TicksOfPeriod(clock, dt, period);
    // EmitFlame raises the count itself, so the next flame's number is read anew in each round,
    // and the second test stops a long frame at the total.
    for (std::int32_t i = 0; i < ticks && emitted < total; ++i) EmitFlame(emitted);
  }
  // A row of no flames has nothing to wait for.
  return total > 0 && clock < flame_life + (total - 1) * period;
}

void CGroundFlame::EmitFlame(const std::int32_t i) {
  const float fi = static_cast<float>(i);
  // The direction's size counts as well as its sign. With direction -1 and size 2, flame 3 stands
  // 9 units to the left of the base.
  const D3DXVECTOR3 b(base.x + direction * size * 1.5f * fi, base.y + 0.3f, base.z);
  BillboardDesc desc = Desc(b, 0xFFFFFFFFu, {size, 0.0f});
  desc.anchor = D3DXVECTOR2(0.0f, 1.0f);
  auto* const marker = new EffectMarker(desc, kFireLayer, flame_life);
  // A flame emitted late in a frame is aged from its own tick: at clock 0.25 flame 2 starts with
  // 0.05 s behind it.
  marker->clock = clock - i * period;
  const float m = extra ? 1.2f : 1.0f;
  marker->half_size_channel = {ChannelLerp2, EaseSqrtIn25, {size * m, 1.5f * size * m}, {}};
  // A step of no time comes after the clock and channel are set, so it works from the flame's true
  // age.
  marker->Update(0.0);
  markers.push_back(marker);
  // Puffs are fed for half the flame's life and live the other half, so the last of them fade out
  // at about the time the marker ends. The flame registers itself and needs no owner here.
  new CFlame(b, 0.5 * flame_life, 0.5 * flame_life, 1.5f * size, 3.0f * size, colour);
  PlayEffectSound(u"ef064", kFireVolume, 0.0);
  for (int k = 0; k < 2; ++k) {
    // Each round pairs a large quad with a smaller one: for size 1 and a draw of 0.5, z is 2.8,
    // and the two grow from 1.12 to 2.8 and from 0.56 to 1.96.
    const float z = (0.8f + 0.4f * DrawU()) * 2.8f * size;
    SpawnWindPuff(b, colour, flame_life, 0.4f * z, z, kFireLayer);
    SpawnWindPuff(b, colour, flame_life, 0.2f * z, 0.7f * z, kFireLayer);
  }
  if (extra) {
    // The stat-up column comes from its own family; without it nothing rises.
    if (const EffectMaker upper = FindEffectMaker("efEffect::CUpper")) {
      EffectRequest request;
      request.position = b;
      request.scale = size;
      FactoryArgs args;
      args.position = b;
      args.scale = size;
      args.colours[0] = 0xC8C85032u;
      args.numbers[0] = 1.0f;
      args.integers[0] = 0;
      args.integers[1] = 5;
      args.sizes[0] = 1.2f * size;
      upper(request, args);
    }
  }
  ++emitted;
  // The count only grows, so the closing sound is played once, with the last flame.
  if (emitted == total && extra) PlayEffectSound(u"ef063", kFireVolume, 0.0);
}

void CGroundFlame::AppendPoints(std::vector<EffectPoint>* points) {
  for (const EffectMarker* marker : markers) {
    if (marker != nullptr) AppendMarkerRect(*marker, points);
  }
}

CGroundFlame* MakeGroundFlame_97(const EffectRequest& request, const D3DCOLOR colour, const bool extra) {
  const std::int32_t n = FlameCount(request.ValueAsFloat());
  const float k = n < 0 ? -request.param.x : request.param.x;
  // A negative count becomes a positive one with the side flipped: -3.9 with parameter 1 makes
  // three flames toward -1. The limit in FlameCount keeps the negation from overflowing.
  return new CGroundFlame(request.position, k, request.scale, colour, n < 0 ? -n : n, extra, request.start);
}

}  // namespace tovrane::efEffect
