// The smoke cloud's ring of puffs, the smoke ball's puff groups and the two cloud recipes.
#include "effect/classes/elements/smoke.h"

#include <algorithm>
#include <cmath>

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/sound/effect_sound.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawU;

constexpr std::int32_t kPuffLayer = 2;
constexpr double kSwell = 0.6;  // the seconds a smoke cloud swells and emits
constexpr double kBallPeriod = 0.02;  // at speed 1

}  // namespace

CSmoke::CSmoke(const D3DXVECTOR3& at, const float final_radius, const D3DCOLOR colour, const D3DXVECTOR3* velocity,
               const double interval, const float size_factor, const float start_radius)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      size_factor(size_factor),
      interval(interval),
      start_radius(start_radius),
      final_radius(final_radius),
      colour(colour),
      base_alpha(static_cast<std::int32_t>(colour >> 24)),
      has_velocity(velocity != nullptr) {
  position = at;
  // The vector is copied, so the caller's need not outlive the call. Without one, has_velocity
  // stays false and SpawnPuff does not read the member.
  if (velocity != nullptr) this->velocity = *velocity;
  resources.LoadTexture(u"smoke");
}

bool CSmoke::Update(const double dt) {
  const std::int32_t puffs = TicksOfPeriod(clock, dt, interval);
  if (puffs > 0) {
    // The clamp to 1 matters in the last update, where the clock may be past 0.6 s and the square
    // root below would get a negative number. With start radius 0, final radius 10 and a clock of
    // 0.3 s, h is 0.5: the ring radius is 5, the outward speed about 9.1, the pull about 0.88 and
    // the lift about 0.16. Late puffs thus start further out, slower, and with more pull and lift.
    const float h = static_cast<float>(std::min(kSwell, clock) / kSwell);
    const float ring_radius = start_radius + (final_radius - start_radius) * h;
    const float outward_speed = (0.3f + 0.7f * std::sqrt(1.0f - h * h)) * final_radius;
    const float inward_pull = 0.25f * final_radius * std::pow(h, 1.5f);
    const float lift = 0.25f * final_radius * std::pow(h, 4.0f);
    for (std::int32_t i = 0; i < puffs; ++i) SpawnPuff(ring_radius, outward_speed, inward_pull, lift);
  }
  // Tested after the emission, so the update that passes 0.6 s can still spawn puffs.
  return clock < kSwell;
}

void CSmoke::SpawnPuff(const float ring_radius, const float outward_speed, const float inward_pull,
                       const float lift) const {
  const float a = element::kTurn * DrawU();
  const float spread = 0.6f + 0.4f * DrawU();
  // The draws give 0.12 to 0.3 of the bracketed radius sum. With final radius 10 and ring radius 5
  // that sum is 13.25, so the half size is about 1.6 to 4 before size_factor.
  const float size = (0.2f + 0.1f * DrawU()) * spread * (1.2f * final_radius + 0.25f * ring_radius) * size_factor;
  // A base alpha of 200 varies from 160 to 240. A base of 255 could reach 306, so it is capped
  // before it goes into the colour's alpha byte.
  const auto alpha = static_cast<std::uint32_t>(std::min(255.0f, std::trunc(static_cast<float>(base_alpha) * (0.8f + 0.4f * DrawU()))));
  const double life = 0.7 + 0.2 * DrawU();
  const float c = std::cos(a), s = std::sin(a);
  const D3DXVECTOR3 at = position + D3DXVECTOR3(c * ring_radius, 0.0f, s * ring_radius);
  auto* const puff = new CBillboard(spawner::Desc(at, spawner::WithAlpha(colour, alpha), {size, size}), kPuffLayer, life);
  D3DXVECTOR3 drift(c * outward_speed, 0.0f, s * outward_speed);
  if (has_velocity) drift += velocity;
  // The second vector points back to the centre and up, against the outward drift. The shared
  // velocity is added to the drift alone, so the pull does not depend on it.
  puff->position_channel = {ChannelBallistic3, EaseLinear, {drift.x, drift.y, drift.z}, {-c * inward_pull, lift, -s * inward_pull}};
  puff->half_size_channel = {ChannelLerp2, EaseLinear, {2.0f * size, 2.0f * size}, {}};
  spawner::SetEnvelope(*puff, 0.15f, 0.7f);
  // The puff darkens towards f of its colour.
  float darker[4];
  spawner::ColourChannelTarget(colour, darker);
  const float f = 0.5f + 0.3f * DrawU();
  // Only red, green and blue are scaled by f; the alpha target is kept, so darkening does not thin
  // the puff.
  puff->color_channel = {ChannelLerp4, EaseSquare, {darker[0] * f, darker[1] * f, darker[2] * f, darker[3]}, {}};
  spawner::Hand(u"smoke", puff);
}

CSmokeBall::CSmokeBall(const D3DXVECTOR3& at, const double speed)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot), speed(speed) {
  position = at;
  resources.LoadTexture(u"smoke_00");
  PlayEffectSound(u"ef072", 100, 0.0);
}

// The period and the total time both shrink with speed, so a ball emits about 50 groups whether it
// is quick or slow. The speed must be above 0.
bool CSmokeBall::Update(const double dt) {
  const std::int32_t groups = TicksOfPeriod(clock, dt, kBallPeriod / speed);
  for (std::int32_t i = 0; i < groups; ++i) {
    const D3DXVECTOR3 d = spawner::DrawDirection();
    const D3DXVECTOR3 offset = (4.0f - 3.0f * DrawU()) * d;
    const float size = 1.5f + 1.5f * DrawU();
    const std::uint32_t alpha = 70u + xorshift128_next() % 70u;
    const D3DCOLOR group_colour = spawner::WithAlpha(light_turn ? light_colour : dark_colour, alpha);
    // The sideways drift is half the offset reversed, which draws a group in towards the vertical
    // line through the centre: an offset of 3 along x gives -1.5. The upward part is 3 to 5.
    const D3DXVECTOR3 drift(-0.5f * offset.x, 3.0f + 2.0f * DrawU(), -0.5f * offset.z);
    SpawnSmokeTrio(position + offset, group_colour, size, &drift, 0.0, speed);
    // The turn is a member, so light and dark groups keep alternating from one update to the next.
    light_turn = !light_turn;
  }
  return 1.0 / speed > clock;
}

void MakeSmoke_580(const D3DXVECTOR3& position, const D3DCOLOR colour, const float radius) {
  auto* const smoke = new CSmoke(position, radius, colour, nullptr, 0.012, 1.0f, 0.0f);
  // Starting at 0.2 s skips the first third of the swell. The first puffs appear on a ring of at
  // least a third of the radius, and about 0.4 s of emission remains.
  smoke->clock = 0.2;
}

bool MakeSmoke_140(const D3DXVECTOR3& position, const D3DCOLOR colour, const float radius,
                   const D3DXVECTOR3* velocity, const double start_clock) {
  auto* const smoke =
      new CSmoke(position + D3DXVECTOR3(0.0f, 0.25f * radius, 0.0f), radius, colour, velocity, 0.015, 1.0f, 0.0f);
  // The start clock shifts the cloud along its swell of 0.6 s. From 0.6 s on, the cloud ends at
  // its first update, with at most the puffs of that one update.
  smoke->clock = start_clock;
  return true;
}

}  // namespace tovrane::efEffect
