// The explosion's fireballs by scatter or growing shell, and the fire explosion recipe.
#include "effect/classes/elements/explode.h"

#include <algorithm>
#include <cmath>

#include "core/scene3d/effect_runtime.h"
#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/classes/elements/smoke.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/sound/effect_sound.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawU;

// Fills a space around a point with short-lived fireball billboards and builds a complete fire
// explosion from rings, smoke, such a fill and sounds. Update turns the clock into interval marks,
// picks four points for each mark by one of two radius rules, and hands each point to
// SpawnFireball, which draws the random look and passes the billboard on. DrawDirection serves
// both radius rules, so the choice of disc or ball is made in one place. The running fireball
// count feeds back into how long the effect lives.
constexpr std::int32_t kFireballLayer = 5;
constexpr std::int32_t kFireballsPerMark = 4;

}  // namespace

CExplode::CExplode(const D3DXVECTOR3& at, const float end_radius, const bool spherical, const D3DCOLOR colour,
                   const std::int32_t particle_group, const bool depth_test, const double duration,
                   const float fireball_size, const float start_radius)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      duration(duration),
      fireball_size(fireball_size),
      start_radius(start_radius),
      end_radius(end_radius),
      spherical(spherical),
      colour(colour),
      particle_group(particle_group),
      interval(spherical ? 0.05 : 0.1),
      depth_test(depth_test) {
  position = at;
  resources.LoadTexture(u"explo_00");
}

D3DXVECTOR3 CExplode::DrawDirection() const {
  if (spherical) return spawner::DrawDirection();
  const float a = element::kTurn * DrawU();
  return {std::cos(a), 0.0f, std::sin(a)};
}

bool CExplode::Update(const double dt) {
  if (duration == 0.0) return false;
  const std::int32_t marks = TicksOfPeriod(clock, dt, interval);
  // The scatter value is compared exactly, so callers must pass ExplodeScatter itself and not a
  // computed large radius.
  if (end_radius == ExplodeScatter) {
    for (std::int32_t i = 0; i < kFireballsPerMark * marks; ++i) {
      // The square root spreads the points evenly over the disc's area: a draw of 0.25 gives half
      // the radius, and that inner disc holds a quarter of the area.
      const float reach = std::sqrt(DrawU()) * start_radius;
      SpawnFireball(position + reach * DrawDirection());
    }
  } else {
    for (std::int32_t k = 0; k < marks; ++k) {
      // The radius belongs to the mark's own time, not the frame's end, so a long frame still
      // leaves separate shells. From 0 to 8 over 0.8 s, the mark at 0.2 s gives 2.
      const auto radius =
          static_cast<float>(start_radius + (end_radius - start_radius) * (clock - dt + k * interval) / duration);
      for (std::int32_t i = 0; i < kFireballsPerMark; ++i) {
        const D3DXVECTOR3 d = DrawDirection();
        const float m = 1.2f - 0.4f * DrawU();
        SpawnFireball(position + radius * m * d);
      }
    }
  }
  // With a duration shorter than one interval the clock can pass the end before a mark falls; the
  // count test holds the effect until something was shown.
  return fireball_count == 0 || duration > clock;
}

void CExplode::SpawnFireball(const D3DXVECTOR3& point) {
  // The factor runs from 100 to 199 over 255, so an alpha of 200 becomes 78 to 156 and the result
  // still fits its byte.
  const std::uint32_t alpha = (colour >> 24) * (xorshift128_next() % 100u + 100u) / 255u;
  const float rotation = element::kTurn * DrawU();
  const double life = 0.6 + 0.3 * DrawU();
  auto* const fireball = new CBillboard(spawner::Desc(point, spawner::WithAlpha(colour, alpha), {0.0f, 0.0f}, rotation),
                                        kFireballLayer, life);
  fireball->position_channel = {ChannelRate3, EaseLinear, {0.0f, DrawU() * 0.4f * fireball_size, 0.0f}, {}};
  const float swell = (0.7f + 0.7f * DrawU()) * fireball_size;
  fireball->half_size_channel = {ChannelLerp2, EaseFourthRoot, {swell, swell}, {}};
  spawner::SetEnvelope(*fireball, 0.0f, 0.6f);
  fireball->current.color = colour & 0x00FFFFFFu;  // nothing shows before the first update
  // A group of -1 turns into all bits set here, which is how it matches every group.
  const auto group = static_cast<std::uint32_t>(particle_group);
  fireball->group_mask = core::effect_table_state().join_group_2 != 0 ? 2u : group;
  fireball->draw_mask = group;
  fireball->depth_test = depth_test ? 1 : 0;
  // Counting before the hand-over means that a refused fireball cannot keep Update waiting for a
  // first one.
  ++fireball_count;
  spawner::Hand(u"explo_00", fireball);
}

void MakeEffectModelSet_481(const D3DXVECTOR3& position, const D3DCOLOR colour, const float scale) {
  constexpr D3DCOLOR kRingInner = 0x506464C8u;
  constexpr D3DCOLOR kRingOuter = 0x64C85032u;
  constexpr D3DCOLOR kSmoke = 0x78F0F0F0u;
  SpawnEffect06Model2(position, kRingInner, kRingOuter, 2.4f * scale, 1.0f, 0.6);
  if (CEffectModel* later = SpawnEffect06Model2(position, kRingInner, kRingOuter, 2.4f * scale, 1.0f, 0.6)) {
    later->clock = -0.07;
  }
  const D3DXVECTOR3 above = position + D3DXVECTOR3(0.0f, scale / 8.0f, 0.0f);
  MakeSmoke_580(above, kSmoke, 1.2f * scale);
  MakeSmoke_580(above, kSmoke, 1.2f * scale);
  // The table slot keeps this effect, so the pointer is dropped. Scale 4 gives 0.4 s and size 3.8,
  // scale 8 gives 0.8 s and 5.6, scale 10 gives 0.8 s and 6.5.
  new CExplode(position, scale, false, colour, -1, false, std::min(0.8, 0.1 * scale),
               std::max(3.8f, std::min(6.5f, 0.7f * scale)), 0.0f);
  PlayEffectSound(u"ef060", 100, 0.0);
  PlayEffectSound(u"ef061", 100, 0.0);
}

}  // namespace tovrane::efEffect
