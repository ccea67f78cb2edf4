// The status cloud's rain and bubbles and the recipes that pair it with smoke and streams.
#include "effect/classes/elements/status_cloud.h"

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/classes/elements/smoke.h"
#include "effect/classes/status/ball_stream.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/sound/effect_sound.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawU;

// Marks are counted on the cloud's clock, so the totals hardly depend on the frame rate: about 17
// trios before 0.7 s, then about a dozen bubbles up to 1.2 s.
constexpr double kStatusMark = 0.04;         // a trio or a bubble every mark
constexpr double kStatusRainEnds = 0.7;      // then the bubbles
constexpr double kStatusBubblesEnd = 1.2;    // and the cloud ends
constexpr double kStatusBubbleLife = 1.0;
constexpr double kStatusSmokeInterval = 0.012;
constexpr double kStatusSmokeClock = 0.2;
constexpr std::int32_t kStatusStreamLayer = 5;
constexpr std::int32_t kStatusShadeLayer = 2;
constexpr double kStatusStreamDelays[] = {0.0, 0.3, 0.6};

// The smoke cloud of MakeBatStatus, when the height is above 0.
void MakeStatusSmoke(const D3DXVECTOR3& position, const D3DCOLOR colour, const float height, const float radius) {
  // The negated comparison also turns away a height that is not a number, along with zero and
  // negative ones.
  if (!(height > 0.0f)) return;
  auto* const smoke = new CSmoke(position + D3DXVECTOR3(0.0f, height, 0.0f), radius, colour, nullptr, kStatusSmokeInterval,
                                 height, 0.0f);
  // Set after construction, so the smoke enters 0.2 s into its course instead of at its beginning.
  smoke->clock = kStatusSmokeClock;
}

}  // namespace

// An exact 0 takes the fallback size of 3 and gives 1.8, while a size of 5 gives 3. A negative
// size passes through and stays negative.
float StatusStreamRadius(const float size) { return 0.6f * (size == 0.0f ? 3.0f : size); }

CBatStatus::CBatStatus(const D3DXVECTOR3& at, const D3DCOLOR smoke_colour, const D3DCOLOR bubble_colour,
                       const std::int32_t bubble_layer)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      smoke_colour(smoke_colour),
      bubble_colour(bubble_colour),
      bubble_layer(bubble_layer) {
  position = at;
  resources.LoadTexture(u"smoke_00");
  // The sounds belong to the construction, so a recipe that makes five clouds, as
  // MakeBatStatusSet_504 does, requests each of them five times.
  PlayEffectSound(u"ef072", 100, 0.0);
  PlayEffectSound(u"ef098", 100, 0.0);
}

bool CBatStatus::Update(const double dt) {
  // A long update yields several marks, and each makes its own random draws, so a slow frame
  // releases a clump rather than losing particles.
  const std::int32_t marks = TicksOfPeriod(clock, dt, kStatusMark);
  for (std::int32_t i = 0; i < marks; ++i) {
    // An update from 0.65 to 0.73 passes the marks 0.68 and 0.72, and both become bubbles because
    // the test reads the clock at 0.73.
    if (clock < kStatusRainEnds) {
      Rain();
    } else {
      Bubble();
    }
  }
  // The marks are spent before this test, so the ending update still releases its bubbles. They
  // live 1 s on their own, which leaves some on screen until about 2.2 s.
  return clock < kStatusBubblesEnd;
}

// A trio of puffs up to 3 units around a point 5 above the unit, sinking onto it.
void CBatStatus::Rain() const {
  const D3DXVECTOR3 d = spawner::DrawDirection();
  // The distance runs from 3 down to 1, never 0, so the puffs keep clear of the middle of the
  // cloud.
  const float l = 3.0f - 2.0f * DrawU();
  const D3DXVECTOR3 offset(l * d.x, l * d.y + 5.0f, l * d.z);
  const float size = 1.0f + DrawU();
  // Sideways the velocity is minus half the offset, which draws the trio in towards the unit's
  // axis: 2 units out on x gives -1. Downwards it is 3 to 5.
  const D3DXVECTOR3 velocity(-0.5f * l * d.x, -3.0f - 2.0f * DrawU(), -0.5f * l * d.z);
  SpawnSmokeTrio(position + offset, smoke_colour, size, &velocity, 0.0, 1.0);
}

// A bubble up to 6 units around a point 2.5 above the unit, rising 1.5 to 2.5 while it bursts
// through the four cells of its sheet.
void CBatStatus::Bubble() const {
  const D3DXVECTOR3 d = spawner::DrawDirection();
  const float l = 6.0f - 4.0f * DrawU();
  const D3DXVECTOR3 at = position + D3DXVECTOR3(l * d.x, l * d.y + 2.5f, l * d.z);
  const float b = 0.3f + 0.2f * DrawU();
  auto* const bubble = new CBBSprite(spawner::Desc(at, bubble_colour, {b, b}), bubble_layer, kStatusBubbleLife);
  // The sheet's duration equals the bubble's life, so the four cells share it evenly, a quarter of
  // a second each. Changing one without the other would cut the burst short or hold its last cell.
  bubble->sheet = {.mode = 2, .duration = kStatusBubbleLife, .cell_width = 0.5f, .cell_height = 0.5f, .columns = 2,
                   .rows = 2, .frame_count = 4, .first_frame = 0, .easing = EaseLinear};
  const D3DXVECTOR3 top = at + D3DXVECTOR3(0.0f, 1.5f + DrawU(), 0.0f);
  bubble->position_channel = {ChannelLerp3, EaseLinear, {top.x, top.y, top.z}, {}};
  spawner::SetEnvelope(*bubble, 0.1f, 0.7f);
  bubble->depth_test = 0;
  // Handed over last, once the sheet, channel, envelope and depth test are set.
  spawner::Hand(u"bubble_00", bubble);
}

void MakeBatStatus(const D3DXVECTOR3& position, const D3DCOLOR smoke_colour, const float height, const float radius,
                   const D3DCOLOR bubble_colour, const std::int32_t bubble_layer) {
  // The height decides on the smoke alone; the status cloud is made in either case and takes
  // neither the height nor the radius.
  MakeStatusSmoke(position, smoke_colour, height, radius);
  new CBatStatus(position, smoke_colour, bubble_colour, bubble_layer);
}

void MakeBatStatusSet_493(const D3DXVECTOR3& position, const D3DCOLOR smoke_colour, const float height,
                          const float size, const D3DCOLOR bubble_colour, const std::int32_t bubble_layer) {
  // One size feeds both the streams and the smoke, but the fallback for 0 applies to the streams'
  // width alone.
  for (const double delay : kStatusStreamDelays) SpawnBallStream(position, bubble_colour, StatusStreamRadius(size), kStatusStreamLayer, delay);
  MakeBatStatus(position, smoke_colour, height, size, bubble_colour, bubble_layer);
}

void MakeBatStatusSet_500(const D3DXVECTOR3& position, const float scale) {
  // A scale of 3 gives smoke 1 unit up with radius 3 and streams of 1.8. The shade layer goes to
  // the bubbles only, since the streams' layer is fixed in MakeBatStatusSet_493.
  MakeBatStatusSet_493(position, 0x78000000u, scale / 3.0f, scale, 0xF0000000u, kStatusShadeLayer);
}

void MakeBatStatusSet_501(const D3DXVECTOR3& position, const float scale) {
  // Smoke and bubbles share one red, green and blue; only the alpha differs, 0xA0 against 0x78.
  MakeBatStatusSet_493(position, 0xA0969632u, scale / 3.0f, scale, 0x78969632u, kStatusStreamLayer);
}

void MakeBatStatusSet_504(const D3DXVECTOR3& position, const float scale) {
  struct Pair {
    D3DCOLOR smoke, bubble;
  };
  static constexpr Pair kStatuses[] = {{0xA032C832u, 0x7832C832u},
                                       {0xA0C86496u, 0x78C86496u},
                                       {0xA0C86432u, 0x78C86432u},
                                       {0x78FFFFFFu, 0x5AFFFFFFu},
                                       {0xA0C83232u, 0x78C83232u}};
  const float radius = StatusStreamRadius(scale);
  // The streams are made here once for all five statuses. Going through MakeBatStatusSet_493 for
  // each status would start fifteen of them instead of these six.
  for (const double delay : kStatusStreamDelays) {
    SpawnBallStream(position, 0xF0000000u, radius, kStatusShadeLayer, delay);
    SpawnBallStream(position, 0x5AFFFFFFu, radius, kStatusStreamLayer, delay);
  }
  const float height = scale / 3.0f;
  for (const Pair& status : kStatuses) MakeBatStatus(position, status.smoke, height, scale, status.bubble, kStatusStreamLayer);
  // With a scale above 0 this is the sixth smoke cloud, and it has no rain or bubbles of its own.
  MakeStatusSmoke(position, 0x78000000u, height, scale);
}

}  // namespace tovrane::efEffect
