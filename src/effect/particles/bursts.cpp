// The particle bursts.
#include "effect/particles/bursts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawDirection;
using spawner::DrawR;
using spawner::DrawU;
using spawner::Hand;
using spawner::SetEnvelope;
using spawner::WithAlpha;

constexpr std::int32_t kBurstLayer = 5;
constexpr float kBurstTurn = 2.0f * std::numbers::pi_v<float>;
constexpr std::int32_t kBurstBalls = 16;
constexpr std::int32_t kFlashStreaks = 12;
// The zero alpha byte here has no effect, because SpawnShineBurst puts each shine's own alpha in
// its place; the alpha byte of the end colour is passed on as it is.
constexpr D3DCOLOR kShineStart = 0x00C86432u;
constexpr D3DCOLOR kShineEnd = 0x00C83232u;
constexpr double kShineLife = 0.2;
// Only a starting direction for the streaks of FlashStreaks, which give each streak its own flight
// direction before handing it over.
const D3DXVECTOR3 kBurstUpAxis(0.0f, 1.0f, 0.0f);

// Halves the top byte and rounds down, so alpha 255 becomes 127 and alpha 1 becomes 0; red, green
// and blue stay as they are.
D3DCOLOR HalfAlpha(const D3DCOLOR colour) { return WithAlpha(colour, (colour >> 24) >> 1); }

// A ball thrown along d (drawn after its speed) at `speed`, lifted by `lift`, falling at `fall`.
void ThrowBall(CBillboard& ball, const float speed, const float lift, const float fall) {
  const D3DXVECTOR3 d = DrawDirection();
  // The first triple is the launch velocity and the second the acceleration, so lift and fall
  // touch y alone. From SpawnBallRing with size 2 the speed lies between 3 and 6, the lift is 3.6
  // and the fall 20.
  ball.position_channel = {ChannelBallistic3, EaseSquareRoot, {speed * d.x, speed * d.y + lift, speed * d.z},
                           {0.0f, -fall, 0.0f}};
  SetEnvelope(ball, 0.2f, 0.8f);
  ball.depth_test = 0;
}

// The streaks of a hit ring: along (sin a, 0, cos a) when flat, else (sin a, cos a, 0).
void HitStreaks(const D3DXVECTOR3& position, const D3DCOLOR colour, const float s, const std::int32_t count,
                const float k, const double life, const double delay, const bool flat) {
  // The draws of one streak run in a fixed order: angle, r, flight distance, start jitter. Moving
  // one changes the values of every later draw from the same sequence.
  for (std::int32_t i = 0; i < count; ++i) {
    const double streak_life = 0.35 * life;
    const float a = kBurstTurn * DrawU();
    // One draw scales both width and length, so a streak keeps its proportions: with s = 2, r lies
    // between 1.6 and 2.4.
    const float r = (0.8f + 0.4f * DrawU()) * s;
    // Both forms have unit length, since the squares of sine and cosine add up to 1, so e below is
    // the true flight distance.
    const D3DXVECTOR3 axis = flat ? D3DXVECTOR3(std::sin(a), 0.0f, std::cos(a)) : D3DXVECTOR3(std::sin(a), std::cos(a), 0.0f);
    // The constructor copies the axis, so passing the address of a loop local is enough. The
    // length starts at 0 and grows through the channel below.
    auto* const streak = new CPrimitive(Desc(position, colour, {0.21f * r * k, 0.0f}, a), kBurstLayer, 1, &axis, 0,
                                        streak_life);
    streak->half_size_channel = {ChannelLerp2, EaseLinear, {0.07f * r * k, r}, {}};
    // Negative, so the streak flies against its axis: with s = 2 it ends between 2.4 and 3.6 away
    // from the centre.
    const float e = -(1.2f + 0.6f * DrawU()) * s;
    const D3DXVECTOR3 target = position + e * axis;
    streak->position_channel = {ChannelLerp3, EaseLinear, {target.x, target.y, target.z}, {}};
    SetEnvelope(*streak, 0.0f, 0.7f);
    streak->depth_test = 0;
    // PrimitiveWorld tests this flag first, so it decides the pose ahead of the align value given
    // to the constructor.
    streak->face_camera = 1;
    // The jitter is a share of the whole life, not of the shorter streak life: with life 1 and
    // delay 0.1 the clock starts between -0.1 and -0.15.
    streak->clock = -(delay + 0.05 * life * DrawR());
    Hand(u"hit2", streak);
  }
}

// Flashing streaks or balls flying along random directions.
void FlashStreaks(const D3DXVECTOR3& position, const D3DCOLOR colour, const float s, const float k,
                  const std::int32_t count, const double life, const double delay, const WCHAR* texture,
                  const float width_factor, const float length_factor) {
  // Draws per streak: angle, width, length, flight distance, direction, start jitter. The size s
  // sets the width alone, while k sets both the length and the distance flown.
  for (std::int32_t i = 0; i < count; ++i) {
    const double streak_life = 0.35 * life;
    const float a = kBurstTurn * DrawU();
    // With s = 1 this gives 1.4 to 2.1 for the hit flash and, through the factor 0.5, 0.7 to 1.05
    // for the ball burst.
    const float w = (1.4f + 0.7f * DrawU()) * s * width_factor;
    const float h = (0.4f + 0.2f * DrawU()) * k * length_factor;
    auto* const streak = new CPrimitive(Desc(position, colour, {w, 0.0f}, a), kBurstLayer, 0, &kBurstUpAxis, 0,
                                        streak_life);
    streak->half_size_channel = {ChannelLerp2, EaseLinear, {w / 3.0f, h}, {}};
    const float e = -(1.2f + 0.6f * DrawU()) * k;
    const D3DXVECTOR3 d = DrawDirection();
    const D3DXVECTOR3 target = position + e * d;
    streak->position_channel = {ChannelLerp3, EaseLinear, {target.x, target.y, target.z}, {}};
    SetEnvelope(*streak, 0.0f, 0.8f);
    streak->depth_test = 0;
    streak->align = 1;
    streak->face_camera = 1;
    // Replaces the up axis given at construction. The camera-facing pose lays the quad's length
    // along this direction, so without it every streak would stand upright whatever way it flew.
    streak->direction = d;
    streak->clock = -(delay + 0.05 * life * DrawR());
    // Handed over last, once every field is set; the streak is not touched afterwards.
    Hand(texture, streak);
  }
}

// A billboard of the scatter: layer 5, life 0.2, turned, start clock -delay, depth off.
CBillboard* ScatterPiece(const WCHAR* texture, const BillboardDesc& desc, const D3DXVECTOR2& final_size,
                         const EasingFunction growth, const float rise, const double delay) {
  auto* const piece = new CBillboard(desc, kBurstLayer, 0.2);
  piece->half_size_channel = {ChannelLerp2, growth, {final_size.x, final_size.y}, {}};
  SetEnvelope(*piece, rise, 0.7f);
  piece->depth_test = 0;
  piece->clock = -delay;
  // Passes on what Hand returns, so SpawnBallScatter reports the outcome of its last piece.
  return Hand(texture, piece);
}

}  // namespace

void SpawnShineBurst(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size, const D3DCOLOR end_colour,
                     const double life, const double delay) {
  struct Shine {
    const WCHAR* texture;
    float factor;
    std::uint32_t alpha;
    float rotation;
  };
  // The factor scales the size argument: with size 2 the three are 1.2, 2.8 and 0.8 across.
  static constexpr Shine kShines[] = {{u"shine_00", 0.6f, 200, 0.0f}, {u"shine_00", 1.4f, 100, 0.1f},
                                      {u"ball_03", 0.4f, 240, 0.0f}};
  // All three billboards turn to the same end colour, so its channel values are worked out once
  // before the loop.
  float end[4];
  spawner::ColourChannelTarget(end_colour, end);
  for (const Shine& shine : kShines) {
    const float across = shine.factor * size;
    auto* const particle =
        new CBillboard(Desc(position, WithAlpha(colour, shine.alpha), {across, across}, shine.rotation), kBurstLayer, life);
    particle->color_channel = {ChannelLerp4, EaseLinear, {end[0], end[1], end[2], end[3]}, {}};
    particle->depth_test = 0;
    particle->clock = -delay;
    Hand(shine.texture, particle);
  }
}

void SpawnBallRing(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size, const double delay) {
  for (std::int32_t i = 0; i < kBurstBalls; ++i) {
    const double life = 0.35 + 0.15 * DrawR();
    // Not scaled by the size argument: a larger ring throws its balls faster and higher, but the
    // balls stay the same size.
    const float across = 0.2f + 0.3f * DrawU();
    auto* const ball = new CBillboard(Desc(position, colour, {across, across}), kBurstLayer, life);
    // Drawn into a local before ThrowBall draws the direction, which keeps the order life, size,
    // speed, direction.
    const float speed = (0.6f + 0.6f * DrawU()) * size * 2.5f;
    ThrowBall(*ball, speed, 1.8f * size, 20.0f);
    ball->clock = -delay;
    Hand(u"ball_03", ball);
  }
  // Makes no random draws, so its place after the balls leaves their values unchanged.
  SpawnShineBurst(position, kShineStart, size, kShineEnd, kShineLife, delay);
}

void SpawnBallSpray(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size) {
  // Limits the ball size only; speed, lift and fall use the unclamped size. With size 1, k is 1.5
  // and the balls are 0.075 to 0.18 across.
  const float k = std::clamp(size, 1.5f, 4.5f);
  // Small sprays fall more gently: size 4 and above gives 33, size 3 gives 23 and size 2 gives 13.
  const float fall = 33.0f - std::max(0.0f, 10.0f * (4.0f - size));
  for (std::int32_t i = 0; i < kBurstBalls; ++i) {
    const double life = 0.25 + 0.1 * DrawR();
    const float across = (0.05f + 0.07f * DrawU()) * k;
    auto* const ball = new CBillboard(Desc(position, colour, {across, across}), kBurstLayer, life);
    const float speed = (0.6f + 0.6f * DrawU()) * size * 3.0f;
    ThrowBall(*ball, speed, 3.0f * size, fall);
    Hand(u"ball_03", ball);
  }
}

void SpawnHitPrimitives(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size, const std::int32_t count,
                        const float width_factor, const double life, const double delay) {
  HitStreaks(position, colour, size, count, width_factor, life, delay, true);
}

void SpawnHitRing(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size, const std::int32_t count,
                  const float width_factor, const double life, const double delay) {
  HitStreaks(position, colour, size, count, width_factor, life, delay, false);
}

// Size and spread play separate parts: size widens the streaks, spread lengthens them and carries
// them further.
void SpawnHitFlash(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size, const float spread,
                   const double life, const double delay) {
  FlashStreaks(position, colour, size, spread, kFlashStreaks, life, delay, u"hit2", 1.0f, 1.0f);
}

void SpawnBallBurst(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size, const float spread,
                    const std::int32_t count, const double life, const double delay) {
  FlashStreaks(position, colour, size, spread, count, life, delay, u"ball_03", 0.5f, 1.7f);
}

CBillboard* SpawnCircleWave(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size,
                            const std::int32_t count, const float shine_factor, const double delay) {
  SpawnShineBurst(position, kShineStart, 1.5f * size * shine_factor, kShineEnd, kShineLife, delay);
  SpawnShineBurst(position, kShineStart, 2.0f * size * shine_factor, kShineEnd, kShineLife, delay);
  const D3DCOLOR halved = HalfAlpha(colour);
  // Stays null when count is below 1, as neither circle loop then runs.
  CBillboard* last = nullptr;
  struct Wave {
    const WCHAR* texture;
    float factor;
  };
  for (const Wave wave : {Wave{u"circle_11", 1.5f}, Wave{u"circle_30", 2.8f}}) {
    for (std::int32_t i = 0; i < count; ++i) {
      // Each pass overwrites last, so the result belongs to the final attempt: it is null if that
      // one fails, even when earlier circles were made.
      last = SpawnBillboard(wave.texture, position, 0.3, wave.factor * size, halved, kBurstLayer);
      // The index restarts for each texture, so the two kinds start in pairs: with count 3 and no
      // delay, both have clocks 0, -0.05 and -0.1.
      if (last != nullptr) last->clock = -(delay + 0.05 * i);
    }
  }
  return last;
}

CBillboard* SpawnBallScatter(const D3DXVECTOR3& position, const D3DCOLOR first_colour, const float size,
                             const float rotation, const D3DCOLOR second_colour, const float stretch, const bool extra,
                             const double delay) {
  const float s = size, x = stretch;
  // Narrows to nothing while it lengthens: with size 1 and stretch 1 it goes from 0.3 wide and no
  // length to no width and length 5.
  CBillboard* last = ScatterPiece(u"ball_03", Desc(position, first_colour, {0.3f * s * x, 0.0f}, rotation),
                                  {0.0f, 5.0f * s}, EaseLinear, 0.1f, delay);
  // Width follows only three tenths of the stretch beyond 1, while length follows all of it. A
  // stretch of 2 gives y = 1.3; a stretch of 0.5 leaves y at 1 and only shortens the glows.
  const float y = x <= 1.0f ? 1.0f : 1.0f + 0.3f * (x - 1.0f);
  struct Glow {
    const WCHAR* texture;
    float factor;
  };
  for (const Glow glow : {Glow{u"ball_02", 0.4f}, Glow{u"ball_02", 0.9f}, Glow{u"hit1", 1.2f}}) {
    const float f = glow.factor;
    // Grows from nothing; with size 1 and stretch 2 the last glow ends at 1.56 by 2.4.
    last = ScatterPiece(glow.texture, Desc(position, second_colour, {0.0f, 0.0f}, rotation), {f * s * y, f * s * x},
                        EaseSquareRoot, 0.0f, delay);
  }
  // Without the flag the result is the last glow.
  if (!extra) return last;
  const float w = 0.3f * s * x;
  for (int i = 0; i < 2; ++i) {
    BillboardDesc desc = Desc(position, HalfAlpha(second_colour), {w, 0.0f}, rotation);
    // The anchor has to be in the description before ScatterPiece builds the billboard from it.
    desc.anchor = D3DXVECTOR2(0.0f, 2.5f + 0.5f * static_cast<float>(i));
    last = ScatterPiece(u"hit2", desc, {w / 3.0f, 1.5f * s}, EaseLinear, 0.0f, delay + 0.05 * i);
  }
  return last;
}

}  // namespace tovrane::efEffect
