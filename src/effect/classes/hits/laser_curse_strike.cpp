// The laser, the last curse and the falling strike, and their makers.
#include "effect/classes/hits/laser_curse_strike.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/channels/random_direction.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/classes/elements/explode.h"
#include "effect/classes/elements/screen_fade.h"
#include "effect/classes/elements/smoke.h"
#include "effect/classes/hits/flare_tube.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/bursts.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/random/effect_random.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/sound/effect_sound.h"
#include "effect/view/effect_resources.h"
#include "field/map/field_map.h"
#include "field/model/model.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawU;
using spawner::Hand;
using spawner::SetEnvelope;

constexpr float kSkillPi = std::numbers::pi_v<float>;
const D3DXVECTOR3 kSkillUp(0.0f, 1.0f, 0.0f);

// Whether the mark t lies in the clock interval (previous, current] of this frame.
bool Passes(const double previous, const double current, const double t) { return previous < t && t <= current; }

// --- The laser ---------------------------------------------------------------------------------

constexpr double kLaserPulsePeriod = 0.05;
constexpr double kLaserPulseShare = 0.9;  // rings and tubes until this share of the duration
constexpr double kLaserPulseLife = 0.3;
constexpr D3DCOLOR kLaserOrange = 0x64C86432u;
constexpr D3DCOLOR kLaserRing = 0x78C86432u;

// Turns a quad that was made lying flat onto the laser's direction, facing the camera along it.
void AlongLaser(CPrimitive& quad, const D3DXVECTOR3& direction) {
  quad.direction = direction;
  quad.align = 1;
  quad.face_camera = 1;
}

void SpawnLaserPulse(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const float width) {
  auto* const ring = new CPrimitive(Desc(origin, kLaserRing), HitParticleLayer, 0, &kSkillUp, 0, kLaserPulseLife);
  ring->half_size_channel = {ChannelLerp2, EaseFourthRoot, {0.88f * width, 0.88f * width}, {}};
  SetEnvelope(*ring, 0.0f, 0.7f);
  if (Hand(u"circle_02", ring) != nullptr) AlongLaser(*ring, direction);
  CEffectModel* const tube = SpawnFlareTube(origin, kLaserOrange, 0.8f * width, 1.0f, HitParticleLayer, EaseSquare);
  if (tube == nullptr) return;
  tube->axis = direction;
  tube->align_to_axis = 1;
}

}  // namespace

CLaser::CLaser(const float angle, const float length, const D3DXVECTOR3* origin, const float width,
               const double duration)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      duration(duration),
      origin(*origin),
      direction(std::sin(angle), 0.0f, std::cos(angle)),
      length(length),
      width(width) {
  position = *origin;
  const float uv[4] = {0.75f, 0.0f, 1.0f, 0.25f * length / width};
  BillboardDesc desc = Desc(*origin, 0xFFFFFFFFu, {0.0f, length}, 0.0f, uv);
  desc.anchor = D3DXVECTOR2(0.0f, 1.0f);
  auto* const beam = new CPrimitive(desc, HitParticleLayer, 0, &kSkillUp, 0, duration);
  // The width opens over the first 5 per cent of the life and closes over the last 10.
  beam->half_size_channel = {ChannelLerp2, EaseInOut05_90, {width / 2.0f, length}, {}};
  beam->texture_rect_channel = {ChannelRate4, EaseLinear, {0.0f, -5.0f, 0.0f, -5.0f}, {}};  // runs along the beam
  if (Hand(u"beam_02", beam) != nullptr) AlongLaser(*beam, direction);
}

bool CLaser::Update(const double dt) {
  const double before = clock - dt;
  const double last = kLaserPulseShare * duration;
  if (before < last) {
    const std::int32_t ticks = TicksOfPeriod(clock, dt, kLaserPulsePeriod);
    for (std::int32_t k = 0; k < ticks && before + kLaserPulsePeriod * k <= last; ++k) {
      SpawnLaserPulse(origin, direction, width);
    }
  }
  return clock < duration;
}

// --- The last curse ----------------------------------------------------------------------------

namespace {

constexpr std::int32_t kCurseLayer = 2;
constexpr D3DCOLOR kCurseBlue = 0x00141450u;  // with the alpha each part gives
constexpr double kCurseGatherPeriod = 0.03;
constexpr double kCurseStreakPeriod = 0.3;
constexpr double kCurseGlowTime = 0.5;
constexpr double kCurseRiseTime = 1.0;
constexpr double kCurseRingTimes[] = {3.8, 3.9, 4.0};
constexpr double kCurseFlashTime = 4.5;
constexpr double kCurseFadeTime = 5.5;
constexpr double kCurseEnd = 6.5;

D3DCOLOR CurseBlue(const std::uint32_t alpha) { return spawner::WithAlpha(kCurseBlue, alpha); }

// A billboard on the curse's layer at the point (where the anchor puts it), drawn over everything.
CBillboard* CurseBillboard(const D3DXVECTOR3& at, const D3DCOLOR colour, const D3DXVECTOR2& half, const double life,
                           const D3DXVECTOR2& anchor = {0.0f, 0.0f}) {
  BillboardDesc desc = Desc(at, colour, half);
  desc.anchor = anchor;
  auto* const particle = new CBillboard(desc, kCurseLayer, life);
  particle->depth_test = 0;
  return particle;
}

// A dark mote far out that falls into the centre.
void SpawnCurseMote(const D3DXVECTOR3& centre, const float s) {
  const double life = 0.8 + 0.2 * Random01();
  const float g = (1.8f + 1.8f * DrawU()) * s;
  const float distance = (10.0f + 5.0f * DrawU()) * s;
  const float elevation = HitTurn * DrawU();
  const float azimuth = HitTurn * DrawU();
  const D3DXVECTOR3 from = centre + DirectionFromAngles(azimuth, elevation) * distance;
  CBillboard* const mote = CurseBillboard(from, CurseBlue(0xC8), {g, g}, life);
  mote->position_channel = {ChannelLerp3, EaseSquare, {centre.x, centre.y, centre.z}, {}};
  SetEnvelope(*mote, 0.2f, 0.9f);
  Hand(u"ball_02", mote);
}

// A streak growing up from below the centre, swinging half a turn to one side.
void SpawnCurseStreak(const D3DXVECTOR3& centre, const float s, const float q, const bool odd) {
  const double life = 1.0 + 0.3 * Random01();
  const float h = (0.9f + 0.2f * DrawU()) * q;
  const D3DXVECTOR3 foot = centre - D3DXVECTOR3(0.0f, 2.0f * s, 0.0f);
  CBillboard* const streak = CurseBillboard(foot, CurseBlue(0xC8), {0.5f * h, 0.0f}, life, {0.0f, -1.0f});
  streak->half_size_channel = {ChannelLerp2, EaseLinear, {1.25f * h, 5.0f * h}, {}};
  streak->angle_channel = {ChannelLerp1, EaseSquareRoot, {odd ? kSkillPi : -kSkillPi}, {}};
  SetEnvelope(*streak, 0.4f, 0.9f);
  Hand(u"ball_02", streak);
}

// A flat ring, 40 S wide, that shrinks to nothing facing the camera; none when its band cannot
// be built.
void SpawnCurseRing(const D3DXVECTOR3& centre, const float s) {
  const ModelDesc desc{centre, {40.0f * s, 0.0f, 40.0f * s}, 0.0f, CurseBlue(0xFF), CurseBlue(0x00),
                       {0.0f, 0.0f, 8.0f, 1.0f}};
  auto* const ring = new CEffectModel(desc, kCurseLayer, 0.5);
  if (!ring->model.CreateRing(32, 0, 1.0f, 0.3f)) {
    delete ring;  // it leaves the effect table
    return;
  }
  LoadEffectTexture(&ring->texture, u"effect06");
  ring->scale_channel = {ChannelLerp3, EaseSquare, {0.0f, 0.0f, 0.0f}, {}};
  ring->opacity_channel = {ChannelEnvelope, EaseLinear, {0.3f}, {1.0f}};
  constexpr float r = 20.0f / 255.0f, g = 20.0f / 255.0f, b = 80.0f / 255.0f;
  ring->model.SetColorCurve(r, g, b, 1.0f, r, g, b, 0.0f, EaseLinear);
  ring->face_camera = 1;
  ring->depth_test = 0;
}

// Two bars across, two discs, a flash ring and a shadow ring, and an explosion above the centre.
void SpawnCurseFlash(const D3DXVECTOR3& centre, const float s) {
  constexpr double kFlashLife = 2.0;
  for (const float thickness : {s, 4.0f * s}) {
    CBillboard* const bar = CurseBillboard(centre, CurseBlue(0xFF), {120.0f * s, thickness}, kFlashLife);
    bar->half_size_channel = {ChannelLerp2, EaseLinear, {120.0f * s, 0.0f}, {}};
    Hand(u"ball_02", bar);
  }
  CBillboard* const glow = CurseBillboard(centre, CurseBlue(0xFF), {15.0f * s, 15.0f * s}, kFlashLife);
  SetEnvelope(*glow, 0.0f, 0.2f);
  Hand(u"ball_03", glow);
  CBillboard* const disc = CurseBillboard(centre, CurseBlue(0xFF), {30.0f * s, 30.0f * s}, kFlashLife);
  disc->half_size_channel = {ChannelLerp2, EaseLinear, {36.0f * s, 0.0f}, {}};
  Hand(u"ball_03", disc);
  SpawnBillboard2(u"circle_17", centre, 0.6, 60.0f * s, CurseBlue(0xC8), kCurseLayer);
  SpawnBillboard2(u"ring00", centre, kFlashLife, 50.0f * s, 0x64000000u, kCurseLayer);
  // Fireballs of 10 S on a disc whose radius grows from 0 to 40 S over 3 s, in group 1, depth
  // tested.
  new CExplode(centre + D3DXVECTOR3(0.0f, 5.0f * s, 0.0f), 40.0f * s, false, CurseBlue(0xFF), 1, true, 3.0,
               10.0f * s, 0.0f);
  PlayHitSounds({u"ef929", u"ef078", u"ef079"});
}

}  // namespace

CLastCurse::CLastCurse(const D3DXVECTOR3* centre, const float size)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      centre(*centre),
      size(size) {
  position = *centre;
}

bool CLastCurse::Update(const double dt) {
  clock += dt;  // the curse runs at twice real time
  const double d = 2.0 * dt;
  const double c = clock;
  const double p = c - d;
  if (p < duration) {
    if (stage == 0 || stage == 1) {
      const std::int32_t ticks = TicksOfPeriod(c, d, kCurseGatherPeriod);
      for (std::int32_t i = 0; i < ticks; ++i) SpawnCurseMote(centre, size);
    }
    if (stage == 0) {
      if (Passes(p, c, kCurseGlowTime)) {
        for (const float reach : {5.0f * size, 10.0f * size}) {
          CBillboard* const glow = CurseBillboard(centre, CurseBlue(0xFF), {0.0f, 0.0f}, 4.2);
          glow->half_size_channel = {ChannelLerp2, EaseSquareRoot, {reach, reach}, {}};
          SetEnvelope(*glow, 0.4f, 0.9f);
          Hand(u"ball_03", glow);
        }
      }
      if (Passes(p, c, kCurseRiseTime)) stage = 1;
    }
    if (stage == 1) {
      const auto q = static_cast<float>(((c - kCurseRiseTime) / 6.0 + size) * 2.5);
      // Two a tick (the count kept where doubling it cannot overflow).
      const std::int32_t streaks = 2 * std::min(TicksOfPeriod(c, d, kCurseStreakPeriod), 1 << 20);
      for (std::int32_t i = 0; i < streaks; ++i) SpawnCurseStreak(centre, size, q, i % 2 == 1);
    }
    if (Passes(p, c, 1.0) || Passes(p, c, 2.0)) PlayHitSounds({u"ef104"});
    return true;
  }
  // From here one step a frame: a frame that crosses two marks runs only the earlier one.
  for (const double t : kCurseRingTimes) {
    if (!Passes(p, c, t)) continue;
    SpawnCurseRing(centre, size);
    PlayHitSounds({u"ef082"});
    return true;
  }
  if (Passes(p, c, kCurseFlashTime)) {
    SpawnCurseFlash(centre, size);
    return true;
  }
  if (Passes(p, c, kCurseFadeTime)) {
    CreateScreenFade(0xFF000000u, 1.5, 0.333, 0.666);
    return true;
  }
  return c < kCurseEnd;
}

// --- The falling strike ------------------------------------------------------------------------

namespace {

constexpr int kStrikeModelKind = 20;  // "mesh\<name>.x"

// Scale, then the turn about the vertical, then the move to the point.
D3DXMATRIX StrikeWorld(const D3DXVECTOR3& scale, const float angle, const D3DXVECTOR3& at) {
  D3DXMATRIX scaling, turn, move, world;
  D3DXMatrixScaling(&scaling, scale.x, scale.y, scale.z);
  D3DXMatrixRotationY(&turn, angle);
  D3DXMatrixTranslation(&move, at.x, at.y, at.z);
  D3DXMatrixMultiply(&world, &scaling, &turn);
  D3DXMatrixMultiply(&world, &world, &move);
  return world;
}

CModel* PlacedModel(const EffectMesh& mesh) { return mesh.model != nullptr ? mesh.model->model() : nullptr; }

// The smoke, the two rings and the thud where the model lands.
void StrikeImpact(const D3DXVECTOR3& ground, const float r) {
  const D3DXVECTOR3 puff = ground + D3DXVECTOR3(0.0f, 0.175f * r, 0.0f);
  for (int i = 0; i < 2; ++i) {
    auto* const smoke = new CSmoke(puff, 0.7f * r, 0xA0F0F0F0u, nullptr, 0.015, 1.0f, 0.0f);
    smoke->clock = 0.4;
  }
  SpawnEffect06Model2(ground, 0x506464C8u, 0x64C85032u, 2.0f * r, 1.0f, 0.7);
  DelayEffect(SpawnEffect06Model2(ground, 0x506464C8u, 0x64C85032u, 2.0f * r, 1.0f, 0.7), 0.07);
  PlayHitSounds({u"ef060", u"ef061", u"ef803"});
}

}  // namespace

CVeskStrike::CVeskStrike(const D3DXVECTOR3* position, const float scale, const float angle)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      model_scale(scale / 7.0f),
      impact_size(scale),
      angle(angle) {
  this->position = *position;
  mesh.Load(kStrikeModelKind, u"effect\\obj033", true);
  if (CModel* const model = PlacedModel(mesh)) {
    model->SetWorldMatrix(StrikeWorld({0.0f, 0.0f, 0.0f}, 0.0f, *position + D3DXVECTOR3(0.0f, drop_height, 0.0f)));
  }
}

bool CVeskStrike::Update(const double dt) {
  CModel* const model = PlacedModel(mesh);
  if (model == nullptr || clock >= drop_time + squash_time + fade_time) return false;
  const double f = std::min(1.0, clock / drop_time);
  const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, static_cast<float>((1.0 - f) * drop_height), 0.0f);
  D3DXVECTOR3 scale(model_scale, model_scale, model_scale);
  if (clock >= drop_time && clock < drop_time + 0.7 * squash_time) {
    const auto wave = static_cast<float>(std::sin(kSkillPi * (clock - drop_time) / (0.7 * squash_time)));
    scale = D3DXVECTOR3(model_scale * (1.0f + wave), model_scale * (1.0f - 0.5f * wave), model_scale * (1.0f + wave));
  }
  model->SetWorldMatrix(StrikeWorld(scale, angle, at));
  if (clock >= drop_time + squash_time) {
    mesh.SetAlpha(static_cast<float>(1.0 - (clock - drop_time - squash_time) / fade_time));
  }
  if (Passes(clock - dt, clock, drop_time)) StrikeImpact(position, impact_size);
  return true;
}

// --- The makers --------------------------------------------------------------------------------

namespace {

// Id 220: the row's sounds, a shine burst, then a 200-long laser of the request's scale wide for
// 2 s along the request's parameter.
bool ComposeLaser(const EffectRequest& request, CEffect** /*returned*/) {
  PlayEntrySounds(*EffectIdRowOf(220));
  SpawnShineBurst(request.position, 0xC86432u, 3.0f * request.scale, 0xC83232u, 2.0, 0.0);
  new CLaser(request.param.x, 200.0f, &request.position, request.scale, 2.0);
  return true;
}

// Id 221 (the row plays "ef075" and "ef104" after it): a tenth of the request's scale.
CEffect* MakeLastCurse(const EffectRequest& /*request*/, const FactoryArgs& args) {
  return new CLastCurse(&args.position, args.sizes[0]);
}

// Id 208: the strike turned by the request's parameter plus a half turn, then "ef70z" whether the
// model loaded or not.
bool ComposeVeskStrike(const EffectRequest& request, CEffect** /*returned*/) {
  new CVeskStrike(&request.position, request.scale, request.param.x + kSkillPi);
  PlayEntrySounds(*EffectIdRowOf(208));
  return true;
}

}  // namespace

void InstallLaserCurseStrikeMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::CLastCurse", MakeLastCurse);
  add_composition(208, ComposeVeskStrike);
  add_composition(220, ComposeLaser);
}

}  // namespace tovrane::efEffect
