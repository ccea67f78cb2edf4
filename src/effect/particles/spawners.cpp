// The single-particle spawners and the ring models.
#include "effect/particles/spawners.h"

#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/vertex_manager.h"
#include "effect/view/effect_resources.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawAngleU;
using spawner::DrawR;
using spawner::DrawU;
using spawner::Hand;
using spawner::SetEnvelope;

// Creates single particles, small groups of puffs and ring models, each with its whole animation
// set up at birth. A particle spawner draws its random values, fills a descriptor with the
// starting look, sets channels for the end values, and passes the particle to its layer's manager,
// which then updates and draws it. Ring models take no such path: they build their own mesh and
// are given up if that fails. The order of the random draws is part of the behaviour, since they
// all advance one global generator.
constexpr float kSpawnerPi = std::numbers::pi_v<float>;
constexpr float kThirdTurn = 2.094395f;
constexpr std::int32_t kSpawnSmokeLayer = 2;
constexpr std::int32_t kSpawnSparkLayer = 5;
constexpr std::int32_t kSpawnRingLayer = 5;
constexpr std::int32_t kSpawnRingSegments = 32;
constexpr float kSpawnRingOuter = 1.0f;
constexpr float kSpawnRingInner = 0.5f;
const D3DXVECTOR3 kSpawnUpAxis(0.0f, 1.0f, 0.0f);

// A billboard growing to (size, size) by the easing, full at once, fading from 70 per cent.
CBillboard* GrowingBillboard(const WCHAR* texture, const D3DXVECTOR3& position, const double life, const float size,
                             const D3DCOLOR colour, const std::int32_t layer, const EasingFunction growth) {
  // The descriptor gives no half size, so the billboard starts at 0 x 0 and the channel below
  // carries it to full size.
  auto* const particle = new CBillboard(Desc(position, colour), layer, life);
  particle->half_size_channel = {ChannelLerp2, growth, {size, size}, {}};
  // A rise of 0 means full alpha from the first moment; with a life of 2.0 the fade begins at 1.4.
  SetEnvelope(*particle, 0.0f, 0.7f);
  particle->depth_test = 0;
  return Hand(texture, particle);
}

// Shared by both ring spawners. The camera-facing ring ignores depth and the flat one is tested
// against it, so the one flag decides both settings.
CEffectModel* RingModel(const D3DXVECTOR3& position, const D3DCOLOR inner, const D3DCOLOR outer, const float size,
                        const float repeat, const double life, const bool face_camera) {
  const ModelDesc desc{position, {0.0f, 0.0f, 0.0f}, 0.0f, inner, outer, {0.0f, 0.0f, 8.0f, repeat}};
  auto* const ring = new CEffectModel(desc, kSpawnRingLayer, life);
  // The mesh comes first because it is the step that can fail; the texture and the channels are
  // set only on a ring that will be kept.
  if (!ring->model.CreateRing(kSpawnRingSegments, 0, kSpawnRingOuter, kSpawnRingInner)) {
    delete ring;  // it leaves the effect table
    return nullptr;
  }
  LoadEffectTexture(&ring->texture, u"effect06");
  // The y scale has a target of 0, so the ring grows only along its own x and z axes.
  ring->scale_channel = {ChannelLerp3, EaseSquareRoot, {size, 0.0f, size}, {}};
  ring->opacity_channel = {ChannelEnvelope, EaseLinear, {0.0f}, {0.7f}};
  const D3DXCOLOR from(inner), to(outer);
  ring->color_curve_easing = EaseLinear;
  // The curve takes separate floats, so both packed colours are unpacked first; alpha is graded
  // from rim to rim along with red, green and blue.
  ring->model.SetColorCurve(from.r, from.g, from.b, from.a, to.r, to.g, to.b, to.a, EaseLinear);
  ring->face_camera = face_camera ? 1 : 0;
  ring->depth_test = face_camera ? 0 : 1;
  return ring;
}

}  // namespace

CBillboard* SpawnBillboard(const WCHAR* texture, const D3DXVECTOR3& position, const double life, const float size,
                           const D3DCOLOR colour, const std::int32_t layer) {
  return GrowingBillboard(texture, position, life, size, colour, layer, EaseSquareRoot);
}

CBillboard* SpawnBillboard2(const WCHAR* texture, const D3DXVECTOR3& position, const double life, const float size,
                            const D3DCOLOR colour, const std::int32_t layer) {
  // The fourth root opens faster than the square root: a sixteenth of the way through life, a size
  // of 4 has reached 2 here but only 1 in SpawnBillboard.
  return GrowingBillboard(texture, position, life, size, colour, layer, EaseFourthRoot);
}

CPrimitive* SpawnPrimitive(const WCHAR* texture, const D3DXVECTOR3& position, const double life, const float size,
                           const D3DCOLOR colour, const std::int32_t layer) {
  // Unlike the billboards, depth_test is not touched, so the quad keeps the value its constructor
  // gave it.
  auto* const particle = new CPrimitive(Desc(position, colour), layer, 0, &kSpawnUpAxis, 0, life);
  particle->half_size_channel = {ChannelLerp2, EaseFourthRoot, {size, size}, {}};
  SetEnvelope(*particle, 0.0f, 0.7f);
  return Hand(texture, particle);
}

CPrimitive* SpawnPrimitiveEx(const WCHAR* texture, const D3DXVECTOR3& position, const double life, const float size,
                             const D3DCOLOR colour, const D3DXVECTOR3* axis) {
  // The flag before the axis says whether the caller gave one; without it the up axis stands in,
  // so the constructor gets a valid pointer either way.
  auto* const particle =
      new CPrimitive(Desc(position, colour), kSpawnSparkLayer, axis != nullptr ? 1 : 0, axis != nullptr ? axis : &kSpawnUpAxis, 0, life);
  particle->half_size_channel = {ChannelLerp2, EaseSquareRoot, {size, size}, {}};
  SetEnvelope(*particle, 0.0f, 0.7f);
  return Hand(texture, particle);
}

CBillboard* SpawnSmokePuff(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size,
                           const D3DXVECTOR3* velocity) {
  // The size is drawn before the life, and both before the particle is handed over, so a refused
  // puff uses up the same draws as an accepted one. With a size of 2, the puff starts between 0.8
  // and 1.2 and ends between 1.6 and 2.4.
  const float puff = (0.4f + 0.2f * DrawU()) * size;
  const double life = 0.7 + 0.2 * DrawR();
  auto* const particle = new CBillboard(Desc(position, colour, {puff, puff}), kSpawnSmokeLayer, life);
  // This is a rate channel: it takes a velocity, not a target point as the lerp channels do.
  // Without a velocity no channel is set here.
  if (velocity != nullptr) particle->position_channel = {ChannelRate3, EaseLinear, {velocity->x, velocity->y, velocity->z}, {}};
  particle->half_size_channel = {ChannelLerp2, EaseLinear, {2.0f * puff, 2.0f * puff}, {}};
  SetEnvelope(*particle, 0.15f, 0.7f);
  return Hand(u"smoke", particle);
}

bool SpawnGlow(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size, const D3DXVECTOR3* velocity,
               const double start_clock) {
  const float lift = 0.25f * size;
  // The pointer is null when the puff was refused and already deleted, so the clock may be set
  // only inside this test. A negative start clock is run down by the manager as a delay.
  if (CBillboard* first = SpawnSmokePuff(position + D3DXVECTOR3(0.0f, lift, 0.0f), colour, size, velocity)) {
    first->clock = start_clock;
  }
  // These three draws fall between the first puff's draws and the second's; moving them would
  // change both puffs' values. For a size of 2, the second puff stands between 1.0 and 1.4 away,
  // at 0.5 to 0.7 of the first one's size argument.
  const float a = 2.0f * kSpawnerPi * DrawAngleU();
  const float r = 0.7f - 0.2f * DrawU();
  const float k = 0.5f + 0.2f * DrawU();
  const D3DXVECTOR3 beside(position.x + std::cos(a) * r * size, position.y + lift, position.z + std::sin(a) * r * size);
  if (CBillboard* second = SpawnSmokePuff(beside, colour, k * size, velocity)) second->clock = start_clock;
  return true;
}

CBillboard* SpawnSparkBall(const D3DXVECTOR3& position, const D3DCOLOR colour, const double life, const float width,
                           const float height, const float rotation, const float pivot_y) {
  // The values are left, top, right and bottom in texture units, so only the leftmost quarter of
  // the sheet is shown, at full height.
  constexpr float kFirstQuarter[4] = {0.0f, 0.0f, 0.25f, 1.0f};
  auto* const particle =
      new CBillboard(Desc(position, colour, {0.7f * width, 0.7f * height}, rotation, kFirstQuarter), kSpawnSparkLayer, life);
  particle->half_size_channel = {ChannelLerp2, EaseSquareRoot, {width, height}, {}};
  // No anchor was given in the descriptor, so the pivot starts at (0, 0) and slides to pivot_y
  // with the same easing as the growth, keeping the two in step.
  particle->anchor_channel = {ChannelLerp2, EaseSquareRoot, {0.0f, pivot_y}, {}};
  SetEnvelope(*particle, 0.1f, 0.8f);
  particle->depth_test = 0;
  return Hand(u"spark_ball", particle);
}

CBillboard* SpawnSparkBall2(const D3DXVECTOR3& position, const D3DCOLOR colour, const float width, const float height,
                            const float rotation, const float pivot_y, const double life) {
  constexpr float kFirstQuarterUpsideDown[4] = {0.0f, 1.0f, 0.25f, 0.0f};
  // Height goes into x and width into y, the reverse of SpawnSparkBall, and the shrink target
  // below keeps that order. Width 1 and height 3 start as (3, 1) and end as (1.2, 0.4).
  BillboardDesc desc = Desc(position, colour, {height, width}, rotation, kFirstQuarterUpsideDown);
  // The pivot has to be in the descriptor because the channel below names only where it ends.
  desc.anchor = D3DXVECTOR2(0.0f, pivot_y);
  auto* const particle = new CBillboard(desc, kSpawnSparkLayer, life);
  particle->half_size_channel = {ChannelLerp2, EaseSquareRoot, {0.4f * height, 0.4f * width}, {}};
  particle->anchor_channel = {ChannelLerp2, EaseSquare, {0.0f, 0.4f}, {}};
  SetEnvelope(*particle, 0.2f, 0.9f);
  particle->depth_test = 0;
  return Hand(u"spark_ball", particle);
}

CPrimitive* SpawnBallPrimitives(const D3DXVECTOR3& position, const D3DCOLOR colour, const float width,
                                const float height, const D3DXVECTOR3& direction, const float distance,
                                const double life) {
  auto* const particle =
      new CPrimitive(Desc(position, colour, {0.7f * width, 0.7f * height}), kSpawnSmokeLayer, 0, &direction, 0, life);
  // The direction is not normalised here, so the distance counts in lengths of it: a direction of
  // (0, 2, 0) with distance 3 moves the ball 6 units up. Pass a unit vector to travel exactly the
  // distance.
  const D3DXVECTOR3 target = position + distance * direction;
  particle->half_size_channel = {ChannelLerp2, EaseSquareRoot, {width, height}, {}};
  particle->position_channel = {ChannelLerp3, EaseSquareRoot, {target.x, target.y, target.z}, {}};
  SetEnvelope(*particle, 0.1f, 0.8f);
  particle->face_camera = 1;
  return Hand(u"ball_03", particle);
}

bool SpawnSmokeTrio(const D3DXVECTOR3& position, const D3DCOLOR colour, const float size,
                    const D3DXVECTOR3* velocity, const double start_clock, const double speed) {
  // Drawn once, outside the loop, so that the three puffs stay evenly spread however the start
  // falls.
  const float first_bearing = 2.0f * kSpawnerPi * DrawU();
  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    const float puff = (0.4f + 0.2f * DrawU()) * size;
    const float angle = 2.0f * kSpawnerPi * DrawU();
    // Dividing by speed shortens the life only: at speed 2 it lies between 0.4 and 0.6, while the
    // throw velocity is unchanged. Speed must not be zero.
    const double life = (0.8 + 0.4 * DrawR()) / speed;
    auto* const particle = new CBillboard(Desc(position, colour, {puff, puff}, angle, uv), kSpawnSmokeLayer, life);
    // A first bearing of 1.0 gives about 1.0, 3.09 and 5.19 radians for the three puffs.
    const float bearing = first_bearing + static_cast<float>(i) * kThirdTurn;
    const float throw_speed = (1.5f + DrawU()) * size;
    D3DXVECTOR3 throw_velocity(std::cos(bearing) * throw_speed, 0.0f, std::sin(bearing) * throw_speed);
    // The drift is added after the throw is worked out, so it moves all three puffs alike and may
    // add a vertical part that the throw itself lacks.
    if (velocity != nullptr) throw_velocity += *velocity;
    const float lift = 3.0f * DrawU() * size;
    // The draw is shifted to run from minus to plus an eighth of a turn, so a puff may rotate
    // either way from its starting angle.
    const float turn = angle + (DrawU() * kSpawnerPi / 2.0f - kSpawnerPi / 4.0f);
    particle->position_channel = {ChannelBallistic3, EaseLinear, {throw_velocity.x, throw_velocity.y, throw_velocity.z},
                                  {0.0f, lift, 0.0f}};
    particle->half_size_channel = {ChannelLerp2, EaseLinear, {2.4f * puff, 2.4f * puff}, {}};
    particle->angle_channel = {ChannelLerp1, EaseLinear, {turn}, {}};
    SetEnvelope(*particle, 0.2f, 0.7f);
    particle->depth_test = 0;
    particle->current.color = colour & 0x00FFFFFFu;  // nothing shows before the first update
    particle->clock = start_clock;
    // This comes last because a refused particle is deleted here; the result can be ignored since
    // nothing touches the puff afterwards.
    Hand(u"smoke_00", particle);
  }
  return true;
}

bool SpawnGroundCircle(const D3DXVECTOR3& position, const double life, const float start_size, const float final_size,
                       const D3DCOLOR colour, const std::int32_t layer, const bool depth_test) {
  auto* const particle = new CPrimitive(Desc(position, colour, {start_size, start_size}), layer, 0, &kSpawnUpAxis, 0, life);
  // Growth is linear between two given sizes, so a final size below the start size makes the
  // circle shrink instead.
  particle->half_size_channel = {ChannelLerp2, EaseLinear, {final_size, final_size}, {}};
  SetEnvelope(*particle, 0.0f, 0.7f);
  particle->depth_test = depth_test ? 1 : 0;
  return Hand(u"circle_18", particle) != nullptr;
}

CEffectModel* SpawnEffect06Model(const D3DXVECTOR3& position, const D3DCOLOR inner, const D3DCOLOR outer,
                                 const float size, const float repeat, const double life) {
  return RingModel(position, inner, outer, size, repeat, life, true);
}

CEffectModel* SpawnEffect06Model2(const D3DXVECTOR3& position, const D3DCOLOR inner, const D3DCOLOR outer,
                                  const float size, const float repeat, const double life) {
  return RingModel(position, inner, outer, size, repeat, life, false);
}

}  // namespace tovrane::efEffect
