// The magic square's turning rings and the skill circle's streaks and bands.
#include "effect/classes/elements/magic_square.h"

#include <cmath>

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/models/effect_model.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/view/effect_resources.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawAngleU;
using spawner::DrawR;
using spawner::DrawU;
using spawner::WithAlpha;

constexpr std::int32_t kSpellCircleLayer = 5;
const D3DXVECTOR3 kSpellCircleUp(0.0f, 1.0f, 0.0f);
const D3DXVECTOR3 kSpellCircleLift(0.0f, 0.3f, 0.0f);

constexpr double kSquareRingMark = 0.1;
constexpr double kSquareRingLife = 0.5;
// A ring lives 0.5 s but turns by only 0.2 s worth of the turn rate, so it spins at two fifths of
// the pace at which the start angles of successive rings advance.
constexpr float kSquareRingTurnTime = 0.2f;  // the seconds of turn a ring makes over its life

constexpr double kSkillStreakMark = 0.02;  // at speed 1
constexpr double kSkillBandMark = 0.1;
constexpr double kSkillBandLife = 0.3;
constexpr std::int32_t kSkillBands = 4;
constexpr std::uint32_t kSkillStreakAlpha = 120;
constexpr std::uint32_t kSkillBandAlpha = 100;
constexpr std::int32_t kSkillBandSegments = 12;
constexpr float kSkillBandBottomRadius = 1.0f;
constexpr float kSkillBandTopRadius = 1.5f;
constexpr float kSkillBandTurn = 0.15707964f;

}  // namespace

CMagicSquare::CMagicSquare(const D3DXVECTOR3& at, const D3DCOLOR colour, const float size, const float turn_rate,
                           const double duration)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      duration(duration),
      size(size),
      colour(colour),
      turn_rate(turn_rate) {
  position = at;
}

bool CMagicSquare::Update(const double dt) {
  // The test comes before the emission, so the update that reaches the duration lays no further
  // ring. Rings already laid are separate particles and fade out on their own.
  if (end_at_duration && clock >= duration) return false;
  const std::int32_t rings = TicksOfPeriod(clock, dt, kSquareRingMark);
  // The angle is taken once per update from the clock. When a long frame passes several marks, the
  // rings it lays share this angle and lie on top of each other.
  const float turn = static_cast<float>(clock) * turn_rate;
  for (std::int32_t i = 0; i < rings; ++i) {
    auto* const ring = new CPrimitive(spawner::Desc(position + kSpellCircleLift, colour, {size, size}, turn), kSpellCircleLayer,
                                      0, &kSpellCircleUp, 0, kSquareRingLife);
    // The target is an absolute angle, so it includes the start. With a turn rate of 2 and a clock
    // of 1 s, a ring starts at 2 rad and ends at 2 + 0.2 * 2 = 2.4 rad.
    ring->angle_channel = {ChannelLerp1, EaseLinear, {turn + kSquareRingTurnTime * turn_rate}, {}};
    spawner::SetEnvelope(*ring, 0.1f, 0.7f);
    spawner::Hand(u"s_ring0", ring);
  }
  return true;
}

// Moves only the rings laid from now on, since a ring takes its place when it is spawned. The
// pointer is read without a test and must not be null.
void CMagicSquare::SetPosition(const D3DXVECTOR3* const at) { position = *at; }

// The clock keeps running while the square is held, so a 0 that arrives after the duration has
// passed ends it at the next update.
void CMagicSquare::SetFlag(const std::int32_t value) { end_at_duration = value == 0; }

CSkill::CSkill(const D3DXVECTOR3& at, const D3DCOLOR colour, const float size, const float band_height,
               const double speed)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      size(size),
      band_height(band_height),
      colour(colour),
      speed(speed) {
  position = at;
}

// The speed divides both periods and the lives of what is spawned, so it must be above 0. At speed
// 2 streaks come every 0.01 s, bands every 0.05 s, and a band lives 0.15 s. Streaks are made
// before the bands are counted, so the update that brings the last band still emits its streaks.
bool CSkill::Update(const double dt) {
  if (stopped) return false;
  const std::int32_t streaks = TicksOfPeriod(clock, dt, kSkillStreakMark / speed);
  for (std::int32_t i = 0; i < streaks; ++i) Streak();
  if (bands >= kSkillBands) return false;
  const std::int32_t new_bands = TicksOfPeriod(clock, dt, kSkillBandMark / speed);
  for (std::int32_t i = 0; i < new_bands; ++i) {
    Band();
    // Leaving inside the loop keeps the total at four even when one long frame passes more marks
    // than there are bands left.
    if (++bands == kSkillBands) return false;
  }
  return bands < kSkillBands;
}

// A thin streak from a point on the ring 0.7 to 0.9 s out, rising outward up to three sizes.
void CSkill::Streak() const {
  // With a draw of 0.5 at speed 1 this gives 0.5 * 0.3 = 0.15 s, about half the life of a band.
  const double life = (0.4 + 0.2 * DrawR()) * kSkillBandLife / speed;
  const float w = (0.02f + 0.04f * DrawU()) * size;
  const float h = (0.8f + 0.8f * DrawU()) * size;
  const float r = 0.7f + 0.2f * DrawU();
  const float a = element::kTurn * DrawAngleU();
  const float c = std::cos(a), s = std::sin(a);
  const D3DXVECTOR3 from = position + D3DXVECTOR3(c * r * size, 0.0f, s * r * size);
  // The end keeps the angle of the start and multiplies its distance by 1.25, so the path leans
  // straight outward. With size 2 and r = 0.8 a streak goes from 1.6 to 2.0 units out while it
  // climbs 4 to 6 units.
  const D3DXVECTOR3 to = position + D3DXVECTOR3(c * 1.25f * r * size, (2.0f + DrawU()) * size, s * 1.25f * r * size);
  D3DXVECTOR3 axis;
  const D3DXVECTOR3 rise = to - from;
  // The axis is the unit direction of the path that the position channel follows. The climb is at
  // least two sizes, so with a positive size there is a length to normalise.
  D3DXVec3Normalize(&axis, &rise);
  auto* const streak =
      new CPrimitive(spawner::Desc(from, WithAlpha(colour, kSkillStreakAlpha), {w, h}), kSpellCircleLayer, 1, &axis, 0, life);
  streak->face_camera = 1;
  streak->position_channel = {ChannelLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  spawner::SetEnvelope(*streak, 0.2f, 0.8f);
  spawner::Hand(u"effect06", streak);
}

// A flash of "circle_18" on the ground and a band of light that widens and flattens while it
// turns; its top rim stays clear. A band whose mesh cannot be built shows nothing but still
// lives out its life.
void CSkill::Band() const {
  // A band lives three band periods at whatever speed, so neighbouring bands overlap.
  const double life = kSkillBandLife / speed;
  const D3DXVECTOR3 at = position + kSpellCircleLift;
  SpawnPrimitive(u"circle_18", at, life, 1.6f * size, WithAlpha(colour, kSkillStreakAlpha), kSpellCircleLayer);
  const float b = element::kTurn * DrawU();
  const D3DCOLOR band_colour = WithAlpha(colour, kSkillBandAlpha);
  // The scale multiplies the mesh radii of 1.0 and 1.5. With size 2 the bottom rim grows from 1.4
  // to 2 and the top rim from 2.1 to 3, while the height scale falls from band_height to 0.
  const ModelDesc desc{at, {0.7f * size, band_height, 0.7f * size}, b, band_colour, band_colour, {0.0f, 0.0f, 2.0f, 1.0f}};
  auto* const band = new CEffectModel(desc, kSpellCircleLayer, life);
  // The model must exist before its texture, curves and channels are set up. On failure the band
  // is left as it is and not deleted here, because it still runs until its life ends.
  if (!band->model.CreateRing(kSkillBandSegments, 0, kSkillBandBottomRadius, kSkillBandTopRadius)) return;
  LoadEffectTexture(&band->texture, u"effect09");
  // The opacity scales each rim's start alpha, so a clear top rim stays clear.
  band->start.top_color = WithAlpha(colour, 0);
  // The start and the current colour are written together, so the two agree from the outset.
  band->current_top_color = band->start.top_color;
  band->model.SetAlphaCurve(0, static_cast<std::int32_t>(kSkillBandAlpha), EaseLinear);
  band->scale_channel = {ChannelLerp3, EaseLinear, {size, 0.0f, size}, {}};
  band->angle_channel = {ChannelLerp1, EaseLinear, {b + kSkillBandTurn}, {}};
  // At speed 1 the opacity rises over the first 0.06 s and falls from 0.18 s to the end at 0.3 s.
  band->opacity_channel = {ChannelEnvelope, EaseSquare, {0.2f}, {0.6f}};
  band->cull_back_faces = 0;
}

void CSkill::SetPosition(const D3DXVECTOR3* const at) { position = *at; }

// Unlike the square's flag, 0 ends the circle without waiting for the remaining bands. A nonzero
// value set before the next update withdraws the stop.
void CSkill::SetFlag(const std::int32_t value) { stopped = value == 0; }

}  // namespace tovrane::efEffect
