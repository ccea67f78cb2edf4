// The hit and slash recipes.
#include "effect/classes/elements/hit_recipes.h"

#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/classes/elements/hit_colours.h"
#include "effect/particles/bursts.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/particles/variant_colours.h"
#include "effect/sound/effect_sound.h"
#include "effect/view/effect_view.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawDirection;
using spawner::DrawR;
using spawner::DrawU;
using spawner::Hand;
using spawner::SetEnvelope;
using spawner::WithAlpha;

constexpr std::int32_t kHitRecipeLayer = 5;
// Blood goes on a layer of its own, apart from the glows, streaks and crosses on kHitRecipeLayer.
constexpr std::int32_t kBloodSplashLayer = 2;
constexpr std::int32_t kHitRecipeVolume = 100;
constexpr float kHitRecipeTurn = 2.0f * std::numbers::pi_v<float>;
constexpr float kHalfTurn = std::numbers::pi_v<float>;
constexpr D3DCOLOR kHitShineStart = 0x00C86432u;
constexpr D3DCOLOR kHitShineEnd = 0x00C83232u;
constexpr D3DCOLOR kHitOrange = 0xF0C83232u;
constexpr std::int32_t kRingStreaks = 12;

// A billboard on the hit layer of life 0.2 turned by r, growing to its final half size, faded in
// by `rise` and out from 0.7; depth test off, start clock -D.
CBillboard* HitGlow(const WCHAR* texture, const BillboardDesc& desc, const D3DXVECTOR2& final_size,
                 const EasingFunction growth, const float rise, const double D) {
  // The billboard is fully set up before Hand takes it over with its texture; the half size runs
  // from the one in desc to final_size along the growth curve.
  auto* const glow = new CBillboard(desc, kHitRecipeLayer, 0.2);
  glow->half_size_channel = {ChannelLerp2, growth, {final_size.x, final_size.y}, {}};
  SetEnvelope(*glow, rise, 0.7f);
  glow->depth_test = 0;
  // A negative clock is a delay: with D = 0.2 the glow starts 0.2 s after the call.
  glow->clock = -D;
  return Hand(texture, glow);
}

// The two shine bursts of 162 and 18.
void TwoShineBursts(const D3DXVECTOR3& p, const float s) {
  // Both bursts share place, colours and start and differ only in size, 1.5 s and 2 s. There is no
  // delay argument here, so a delayed pair has to be spawned directly.
  SpawnShineBurst(p, kHitShineStart, 1.5f * s, kHitShineEnd, 0.2, 0.0);
  SpawnShineBurst(p, kHitShineStart, 2.0f * s, kHitShineEnd, 0.2, 0.0);
}

// The scatter of 170 and 171.
void BlueScatter(const D3DXVECTOR3& p, const float s, const float r) {
  SpawnBallScatter(p, 0x8C5A5AE6u, s, r, 0xC85A5AE6u, 1.0f, true, 0.0);
}

// A blood splash sprite of the sheet's four cells from `first_cell` on, held on the last.
CBBSprite* BloodSprite(const BillboardDesc& desc, const std::uint32_t first_cell, const float final_size) {
  // Returned before Hand is called, so the caller can still set the pivot and the clock; the
  // caller must then hand it over.
  auto* const sprite = new CBBSprite(desc, kBloodSplashLayer, 0.5);
  sprite->sheet.mode = 2;
  sprite->sheet.duration = 0.5;
  // A cell is 1/4 of the sheet each way, which has to agree with the 4 columns and 4 rows below.
  // Four frames from a first cell of 4 cover cells 4 to 7, one whole row; from 12 they cover 12 to
  // 15.
  sprite->sheet.cell_width = 0.25f;
  sprite->sheet.cell_height = 0.25f;
  sprite->sheet.columns = 4;
  sprite->sheet.rows = 4;
  sprite->sheet.frame_count = 4;
  sprite->sheet.first_frame = first_cell;
  sprite->sheet.easing = EaseLinear;
  sprite->half_size_channel = {ChannelLerp2, EaseLinear, {final_size, final_size}, {}};
  SetEnvelope(*sprite, 0.1f, 0.8f);
  sprite->depth_test = 0;
  return sprite;
}

// 12 splashes b = (0.3 + 0.3 U) s across turned by 2 pi U, growing to twice that while their
// pivot slides from 0.9 to 1.1, 5 ms apart; the i-th starts on the cell `first_cell(i)`.
template <class FirstCell>
void BloodSplashes(const D3DXVECTOR3& p, const float s, const FirstCell first_cell) {
  for (int i = 0; i < 12; ++i) {
    // The size is drawn once and kept in b, because the final size in BloodSprite has to be twice
    // this same draw; a draw of 0.5 with s = 1 gives 0.45 growing to 0.9.
    const float b = (0.3f + 0.3f * DrawU()) * s;
    const float rotation = kHitRecipeTurn * DrawU();
    BillboardDesc desc = Desc(p, 0xFFFFFFFFu, {b, b}, rotation);
    desc.anchor = D3DXVECTOR2(0.0f, 0.9f);
    CBBSprite* const sprite = BloodSprite(desc, first_cell(i), 2.0f * b);
    sprite->anchor_channel = {ChannelLerp2, EaseLinear, {0.0f, 1.1f}, {}};
    // The last splash, i = 11, starts 0.055 s late, so with a life of 0.5 s the whole set is over
    // after about 0.555 s.
    sprite->clock = -0.005 * i;
    Hand(u"blood_00", sprite);
  }
}

// The turn about the vertical that carries +z onto the view direction flattened onto the ground:
// none for a view straight down, a half turn about the vertical for a view along -z (as for the
// views beside it, so the slash does not flip over there).
D3DXMATRIX TurnTowardTheView() {
  D3DXMATRIX turn;
  // Only the yaw is used, so the view's pitch never tilts the slash. It is read once per call, and
  // streaks already spawned do not follow a later turn of the view.
  D3DXMatrixRotationY(&turn, EffectView::Instance().yaw);
  return turn;
}

}  // namespace

// The spray and the double wave are the same two calls ComposeSpray makes for id 11; the ring of
// 12 streaks is what this recipe adds.
void MakeParticles_12(const D3DXVECTOR3& p, const float s) {
  SpawnBallSpray(p, 0xC8C86432u, s);
  SpawnCircleWave(p, kHitOrange, s, 2, 1.4f, 0.0);
  SpawnHitRing(p, kHitOrange, 1.2f * s, kRingStreaks, 1.0f, 0.8, 0.0);
}

void MakeParticles_160(const D3DXVECTOR3& p, const float s) {
  SpawnBallSpray(p, 0xC8C86432u, 1.5f * s);
  SpawnCircleWave(p, 0xF0C85032u, s, 1, 1.4f, 0.0);
}

void MakeParticles_162(const D3DXVECTOR3& p, const float s) {
  SpawnHitFlash(p, 0xC8C83232u, 0.15f, 1.4f * s, 0.6, 0.0);
  TwoShineBursts(p, s);
}

// ComposeFlashWave calls this and then adds its circle wave, so a wave added here would show twice
// for id 18.
void MakeParticles_18(const D3DXVECTOR3& p, const float s) {
  SpawnHitFlash(p, 0xC8C86432u, 0.1f, s, 1.0, 0.0);
  TwoShineBursts(p, s);
  SpawnHitRing(p, kHitOrange, 1.2f * s, kRingStreaks, 1.0f, 0.8, 0.0);
}

// The turn r reaches only the scatter; the ball burst takes no angle. ComposeScatter reuses this
// for id 168, so a change here alters both looks.
void MakeParticles_166(const D3DXVECTOR3& p, const float s, const float r) {
  SpawnBallScatter(p, 0xA0C85032u, s, r, 0xDCC85032u, 1.2f, true, 0.0);
  SpawnBallBurst(p, 0x8CC86432u, 0.15f, 1.1f * s, 8, 0.6, 0.0);
}

// The scatter and burst of 166 with a ring added. D goes to all three pieces so that they stay in
// step; Make167 passes the negated start clock, so a start of -0.3 arrives as D = 0.3.
void MakeParticles_167(const D3DXVECTOR3& p, const float s, const float r, const double D) {
  SpawnBallScatter(p, 0xA0C85032u, s, r, 0xDCC85032u, 1.2f, true, D);
  SpawnBallBurst(p, 0x8CC86432u, 0.15f, 1.1f * s, 8, 0.6, D);
  SpawnHitRing(p, 0xF0C85032u, 1.2f * s, kRingStreaks, 0.5f, 0.8, D);
}

void MakeParticles_169(const D3DXVECTOR3& p, const float s, const float r) {
  SpawnBallScatter(p, 0x78DC4669u, s, r, 0xC8DC4669u, 2.0f, false, 0.0);
  SpawnBallBurst(p, 0x8CC86496u, 0.3f, 1.1f * s, 6, 0.6, 0.0);
  SpawnHitRing(p, kHitOrange, 1.2f * s, kRingStreaks, 0.5f, 0.8, 0.0);
}

void MakeParticles_170(const D3DXVECTOR3& p, const float s, const float r) {
  BlueScatter(p, s, r);
  SpawnBallBurst(p, 0x8C6464C8u, 0.15f, 0.8f * s, 4, 0.6, 0.0);
}

// The scatter of 170 with a larger burst (1.1 s instead of 0.8 s, 8 instead of 4) and a ring.
void MakeParticles_171(const D3DXVECTOR3& p, const float s, const float r) {
  BlueScatter(p, s, r);
  SpawnBallBurst(p, 0x8C6464C8u, 0.15f, 1.1f * s, 8, 0.6, 0.0);
  SpawnHitRing(p, 0xF03232C8u, 1.2f * s, kRingStreaks, 0.5f, 0.8, 0.0);
}

void MakeParticles_285(const D3DXVECTOR3& p, const D3DCOLOR colour, const float s, const double D) {
  struct Piece {
    const WCHAR* texture;
    float factor;
  };
  // Three glows share one centre and grow to different final half sizes: for s = 2 they reach 0.8,
  // 1.8 and 2.4.
  for (const Piece piece : {Piece{u"ball_02", 0.4f}, Piece{u"ball_02", 0.9f}, Piece{u"hit1", 1.2f}}) {
    const float across = piece.factor * s;
    HitGlow(piece.texture, Desc(p, colour), {across, across}, EaseSquareRoot, 0.0f, D);
  }
}

void MakeParticles_285b(const D3DXVECTOR3& p, const D3DCOLOR colour, const float s, const double D) {
  // Halves the alpha and keeps the hue: 0xC8 becomes 0x64, and an odd 0xFF rounds down to 0x7F.
  const D3DCOLOR halved = WithAlpha(colour, (colour >> 24) >> 1);
  for (int i = 0; i < 2; ++i) {
    // SpawnBillboard can return null, so the clock is set only on a ring that exists. With D = 0.2
    // the two rings start at -0.2 and -0.25, the second 0.05 s behind the first.
    if (CBillboard* ring = SpawnBillboard(u"circle_11", p, 0.4, 1.5f * s, halved, kHitRecipeLayer)) ring->clock = -(0.05 * i + D);
  }
}

void MakeParticles_295(const D3DXVECTOR3& p, const D3DCOLOR a, const float s, const D3DCOLOR b, const D3DCOLOR c) {
  for (int i = 0; i < 16; ++i) {
    const double life = 0.35 + 0.15 * DrawR();
    // The ball's size does not depend on s; only its speed and lift below do, so a larger scale
    // spreads the balls wider without enlarging them.
    const float across = 0.25f + 0.25f * DrawU();
    auto* const ball = new CBillboard(Desc(p, a, {across, across}), kHitRecipeLayer, life);
    const float v = (0.6f + 0.6f * DrawU()) * s * 2.5f;
    const D3DXVECTOR3 d = DrawDirection();
    // The speed v follows the drawn direction, and 1.8 s is added on y so that the spray leans
    // upward. For a draw of 0.5 and s = 1, v is 0.9 * 2.5 = 2.25. The downward -20 is the same at
    // every scale.
    ball->position_channel = {ChannelBallistic3, EaseSquareRoot, {v * d.x, v * d.y + 1.8f * s, v * d.z}, {0.0f, -20.0f, 0.0f}};
    SetEnvelope(*ball, 0.2f, 0.8f);
    ball->depth_test = 0;
    Hand(u"ball_03", ball);
  }
  SpawnShineBurst(p, b, s, c, 0.2, 0.0);
  // A scale of exactly 3 still plays sb002; only a larger one plays sb000.
  PlayEffectSound(s <= 3.0f ? u"sb002" : u"sb000", kHitRecipeVolume, 0.0);
}

// The variant is the first value, converted by SaturatingCount, and one number picks all three
// colours. ComposeVariantBalls builds on the same recipe but adds its streaks.
void MakeParticles_290(const EffectRequest& request) {
  const int v = SaturatingCount(request.ValueAsFloat());
  MakeParticles_295(request.position, VariantColourA(v), request.scale, VariantColourB(v), VariantColourC(v));
}

// The first value is an angle in degrees and the extra value picks the colours. Three glows stay
// at the point while a streak shoots out along the angle; all four take the same delay D.
void MakeParticles_154(const EffectRequest& request, const double D) {
  const SlashColours colours = VariantSlashColours(SaturatingCount(request.extra));
  float a = request.ValueAsFloat();
  // One turn is added at most, which brings angles from -360 up to 0 into range.
  if (a < 0.0f) a += 360.0f;
  // A negative param.x mirrors the slash left to right. This has to follow the wrap above: -30
  // becomes 330 and then 30.
  if (request.param.x < 0.0f) a = 360.0f - a;
  // Degrees to radians, the factor being pi / 180: 30 degrees gives about 0.5236.
  const float r = a * 0.01745329f;
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  // Starts 0.25 s wide with no height and ends 5 s high with no width, so the glow is drawn out
  // into a vanishing line along the angle.
  HitGlow(u"ball_03", Desc(p, colours.light, {0.25f * s, 0.0f}, r), {0.0f, 5.0f * s}, EaseLinear, 0.1f, D);
  HitGlow(u"ball_02", Desc(p, colours.main, {0.0f, 0.0f}, r), {0.9f * s, 0.9f * s}, EaseSquareRoot, 0.0f, D);
  HitGlow(u"hit1", Desc(p, colours.main, {0.0f, 0.0f}, r), {1.2f * s, 1.2f * s}, EaseSquareRoot, 0.0f, D);
  // Built here rather than through HitGlow because it also needs a position channel. It narrows
  // from 0.225 s to 0.075 s while lengthening from 0 to 1.5 s.
  auto* const streak = new CBillboard(Desc(p, colours.main, {0.225f * s, 0.0f}, r), kHitRecipeLayer, 0.2);
  streak->half_size_channel = {ChannelLerp2, EaseLinear, {0.075f * s, 1.5f * s}, {}};
  // Angle 0 points up and 90 degrees points to +x, since sine feeds x and cosine feeds y. For s =
  // 1 and r = 0 the streak ends 4 units above p; z never changes.
  const D3DXVECTOR3 end = p + 4.0f * s * D3DXVECTOR3(std::sin(r), std::cos(r), 0.0f);
  streak->position_channel = {ChannelLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  SetEnvelope(*streak, 0.0f, 0.7f);
  streak->depth_test = 0;
  streak->clock = -D;
  Hand(u"hit2", streak);
}

void MakeParticles_291(const EffectRequest& request) {
  // The delay is fixed at 0, so the request's start clock has no effect here, unlike in Make154;
  // the sound then begins with the slash.
  MakeParticles_154(request, 0.0);
  PlayEffectSound(u"sb024", kHitRecipeVolume, 0.0);
}

float EaseQuickFourthRoot(const double t) {
  // Rises very fast and then holds: t = 0.01875 already gives 0.5, and from 0.3 on the result is
  // 1. t must not be negative, because pow of a negative base with exponent 0.25 is NaN.
  return t < 0.3 ? static_cast<float>(std::pow(t / 0.3, 0.25)) : 1.0f;
}

void MakeParticles_591(const D3DXVECTOR3& p, const float s) {
  for (int i = 0; i < 3; ++i) {
    // Each cross starts at a half size of 6 s and shrinks to s; when the easing is at 0.5 it is
    // 3.5 s.
    auto* const cross = new CBillboard(Desc(p, 0x78C85032u, {6.0f * s, 6.0f * s}), kHitRecipeLayer, 1.2);
    cross->half_size_channel = {ChannelLerp2, EaseQuickFourthRoot, {s, s}, {}};
    SetEnvelope(*cross, 0.01f, 1.0f);
    cross->depth_test = 0;
    cross->clock = -0.1 * i;
    Hand(u"cross_01", cross);
  }
  PlayEffectSound(u"ef014", 90, 0.0);
  // The 0.1 steps match the crosses' clocks, so each cross has its own ef044; a change to the
  // count or spacing has to be made in both loops.
  for (int i = 0; i < 3; ++i) PlayEffectSound(u"ef044", kHitRecipeVolume, 0.1 * i);
  PlayEffectSound(u"ef109b", kHitRecipeVolume, 0.0);
}

void MakeParticles_173(const D3DXVECTOR3& p, const float s) {
  // Splashes 0, 4 and 8 start on cell 4 and the other nine on cell 12.
  BloodSplashes(p, s, [](const int i) { return i % 4 == 0 ? 4u : 12u; });
}

void MakeParticles_174(const D3DXVECTOR3& p, const float s) {
  // Even splashes start on cell 4 and odd ones on cell 12, six of each.
  BloodSplashes(p, s, [](const int i) { return i % 2 == 1 ? 12u : 4u; });
  const float b = 0.9f * s;
  // A thirteenth splash from cell 0, unturned and undelayed, has a fixed size growing from 0.9 s
  // to 1.8 s, so the middle is covered whatever the random draws give.
  Hand(u"blood_00", BloodSprite(Desc(p, 0xFFFFFFFFu, {b, b}), 0, 2.0f * b));
}

void SpawnSlashStreaks(const D3DXVECTOR3& p, const float s, const float r, const float x, const double life) {
  // S is the length and w the final width, with x stretching only the width. For s = 1 and x =
  // 1.2, S is 1.5 and w is 0.36, so the half size goes from (0.12, 1.5) to (0.36, 0.15): a long
  // thin streak turns short and wide.
  const float S = 1.5f * s;
  const float w = 0.2f * S * x;
  for (int i = 0; i < 2; ++i) {
    BillboardDesc desc = Desc(p, 0xC8C85032u, {w / 3.0f, S}, r);
    // The second streak gets a pivot of -2.1 instead of -2.0 and a clock 0.02 s later, so the pair
    // does not coincide.
    desc.anchor = D3DXVECTOR2(0.0f, -2.0f - 0.1f * static_cast<float>(i));
    auto* const streak = new CBillboard(desc, kHitRecipeLayer, life);
    streak->half_size_channel = {ChannelLerp2, EaseLinear, {w, 0.1f * S}, {}};
    SetEnvelope(*streak, 0.1f, 0.9f);
    streak->depth_test = 0;
    streak->clock = -0.02 * i;
    Hand(u"hit2", streak);
  }
}

// Twelve streaks come first: two opposite rotations at three points, two streaks each. The burst,
// wave and shines follow 0.2 s later, which is the streaks' life, so a change to one of these
// times calls for the other.
void MakeParticles_617(const D3DXVECTOR3& p, const float s, const float a) {
  constexpr float kSlashLean = 1.256637f;  // 72 degrees
  const D3DXMATRIX turn = TurnTowardTheView();
  // The line of the three points leans 72 degrees from the slash angle. It is built in the xy
  // plane and then turned by the view's yaw; for a = 72 degrees it is (0, 1, 0), which the turn
  // about the vertical leaves alone.
  const D3DXVECTOR3 across(std::sin(a - kSlashLean), std::cos(a - kSlashLean), 0.0f);
  D3DXVECTOR3 d;
  // Transformed as a direction, so only the rotation applies and the length stays 1 until it is
  // scaled to 0.6 s.
  D3DXVec3TransformNormal(&d, &across, &turn);
  d *= 0.6f * s;
  for (const float rotation : {a, a + kHalfTurn}) {
    for (const D3DXVECTOR3& at : {p - d, p, p + d}) SpawnSlashStreaks(at, s, rotation, 1.2f, 0.2);
  }
  SpawnBallBurst(p, 0x8CC86432u, 0.15f, 1.1f * s, 8, 0.6, 0.2);
  SpawnCircleWave(p, 0xDCC85032u, s, 1, 1.1f, 0.2);
  // Only the two outer points shine, as p already has the burst and the wave. The sizes are those
  // of TwoShineBursts times 1.1, called directly because that helper cannot delay them.
  for (const D3DXVECTOR3& at : {p - d, p + d}) {
    SpawnShineBurst(at, kHitShineStart, 1.65f * s, kHitShineEnd, 0.2, 0.2);
    SpawnShineBurst(at, kHitShineStart, 2.2f * s, kHitShineEnd, 0.2, 0.2);
  }
}

}  // namespace tovrane::efEffect
