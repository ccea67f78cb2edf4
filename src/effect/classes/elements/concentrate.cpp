// The concentrate burst's streaks: each a billboard pivoted off the centre along a random
// direction, growing to its length by the square root of its life and fading from 60 per cent.
#include "effect/classes/elements/concentrate.h"

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/particles/spawner_parts.h"
#include "effect/runtime/effect_ticks.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {

using spawner::DrawU;

CConcentrate::CConcentrate(const D3DXVECTOR3& at, const D3DCOLOR colour, const float length, const float width,
                           const std::int32_t particle_layer, const double duration, const double interval)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      duration(duration),
      interval(interval),
      length(length),
      width(width),
      colour(colour),
      particle_layer(particle_layer) {
  position = at;
  resources.LoadTexture(u"ball_03");
  resources.LoadTexture(u"ball_05");
}

bool CConcentrate::Update(const double dt) {
  const std::int32_t streaks = TicksOfPeriod(clock, dt, interval);
  for (std::int32_t i = 0; i < streaks; ++i) SpawnStreak();
  return duration > clock;
}

void CConcentrate::SpawnStreak() const {
  const double life = 0.5 + 0.4 * DrawU();
  const float direction = element::kTurn * DrawU();
  // Between 78 and 99.6 per cent of the colour's alpha.
  const std::uint32_t alpha = (colour >> 24) * (xorshift128_next() % 55u + 200u) / 255u;
  const float pivot = 1.1f + 0.7f * DrawU();  // in half lengths, clear of the centre
  const float streak_width = (0.5f + 0.5f * DrawU()) * width;
  BillboardDesc desc = spawner::Desc(position, spawner::WithAlpha(colour, alpha), {DrawU() * streak_width, 0.0f}, direction);
  desc.anchor = D3DXVECTOR2(0.0f, pivot);
  auto* const streak = new CBillboard(desc, particle_layer, life);
  const WCHAR* const texture = (xorshift128_next() & 1u) == 0 ? u"ball_03" : u"ball_05";
  streak->half_size_channel = {ChannelLerp2, EaseSquareRoot, {streak_width, (0.5f + 0.5f * DrawU()) * length}, {}};
  spawner::SetEnvelope(*streak, 0.0f, 0.6f);
  streak->depth_test = 0;
  spawner::Hand(texture, streak);
}

}  // namespace tovrane::efEffect
