// The falling stone, the special fire with its fire balls, and the impact, fragment and
// explosion picture spawners.
#include "effect/classes/elements/special_fire.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "device/d3d/d3d_application.h"
#include "effect/channels/channels.h"
#include "effect/channels/random_direction.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/classes/elements/explode.h"
#include "effect/classes/elements/screen_fade.h"
#include "effect/easing/effect_easing.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/sound/effect_sound.h"
#include "field/map/field_map.h"
#include "field/model/model.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawAngleU;
using spawner::DrawR;
using spawner::DrawU;
using spawner::SetEnvelope;
using spawner::WithAlpha;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::int32_t kParticleLayer = 5;
constexpr std::int32_t kLowParticleLayer = 2;
constexpr std::int32_t kFullVolume = 100;
constexpr int kMeshKind = 20;  // "mesh\<name>.x"

// The special fire's timeline, in seconds of its clock.
constexpr double kFireBallPeriod = 0.015;
// The last balls start just before this and fly 0.8 s, so they land until about 2.4 s, after the
// impacts have stopped.
constexpr double kFireBallsUntil = 1.6;
constexpr double kImpactPeriod = 0.05;
// Equal to the flight time of a fire ball, so the impacts begin as the first balls arrive. Change
// the two together.
constexpr double kImpactsFrom = 0.8;
constexpr double kImpactsUntil = 2.0;
constexpr double kRumbleAt = 2.0;
// Bounds the start of the step that may play the rumble; see the test in CSpecialFire::Update.
constexpr double kRumbleWindow = 2.2;
constexpr double kSpecialFireEnd = 3.2;
// Its fire balls and impacts.
constexpr float kFireBallSpread = 30.0f;
constexpr float kFireBallSize = 4.0f;
constexpr double kFireBallFlight = 0.8;
constexpr float kFireBallDistance = 30.0f;
constexpr float kImpactSpread = 30.0f;
// Impact sizes and heights are fractions of this: a draw of 0.5 gives a size of 0.3 x 30 = 9 and a
// height of 0.6 x 30 = 18.
constexpr float kImpactScale = 30.0f;
constexpr float kImpactDepthOffset = 9.0f;
constexpr float kExplosionSpread = 36.0f;

constexpr D3DCOLOR kFireBallColour = 0xC8C85032u;
constexpr D3DCOLOR kStoneColour = 0xFFC86432u;
constexpr std::int32_t kFragmentsPerSpray = 8;
constexpr int kSparks = 8;

// (x, y, z) under the scaling, the turn about y and the translation, applied in that order.
D3DXMATRIX ScaleTurnMove(const D3DXVECTOR3& scale, const float angle, const D3DXVECTOR3& at) {
  D3DXMATRIX scaling, turn, move;
  D3DXMatrixScaling(&scaling, scale.x, scale.y, scale.z);
  D3DXMatrixRotationY(&turn, angle);
  D3DXMatrixTranslation(&move, at.x, at.y, at.z);
  // D3DX works with row vectors, so the leftmost matrix acts first. With the translation earlier,
  // the turn would swing the model around the world origin and the scale would stretch its
  // position.
  return scaling * turn * move;
}

// Null both when no mesh is held and when the mesh has no model, so callers need one check.
CModel* ModelOf(const EffectMesh& mesh) { return mesh.model != nullptr ? mesh.model->model() : nullptr; }

// Where a fire ball of the angle starts, `distance` back along its path from the impact point.
CFireBall::Flight FallTo(const D3DXVECTOR3& impact_point, const float angle, const double flight_time,
                         const float distance) {
  // One unit less in z than the point asked for; the start is derived from this end, so the whole
  // flight keeps that depth.
  const D3DXVECTOR3 end(impact_point.x, impact_point.y, impact_point.z - 1.0f);
  const D3DXVECTOR3 along(std::sin(angle), std::cos(angle), 0.0f);
  D3DXVECTOR3 direction;
  D3DXVec3Normalize(&direction, &along);
  // With angle -0.471 and distance 30 the direction is about (-0.454, 0.891), so the ball starts
  // 13.6 to the negative x side and 26.7 above its end. The channel's target and the flight's end
  // must be the same point.
  return {end + distance * direction, end, flight_time, {ChannelLerp3, EaseLinear, {end.x, end.y, end.z}, {}}};
}

// Eight "ball_02" sparks thrown up and out of a small impact.
void SpawnImpactSparks(const D3DXVECTOR3& p, const float size, const float height, const std::uint8_t depth_test) {
  // A height of 18 gives factor 1. Most of the launch speed scales with it, but the downward pull
  // of 30 does not, so sparks of a tall impact climb higher and stay up longer.
  const float u = height / 18.0f;
  for (int i = 0; i < kSparks; ++i) {
    const float s = (0.1f + 0.4f * DrawU()) * size;
    // Gives 140 to 254, so the sum cannot overflow the alpha byte.
    const std::uint32_t alpha = 140u + xorshift128_next() % 115u;
    const double life = 0.8 + 0.4 * DrawR();
    auto* const spark = new CBillboard(Desc(p, WithAlpha(0x00C86432u, alpha), {s, s}), kParticleLayer, life);
    // Drawn in its own statement because the order in which function arguments are evaluated is
    // not fixed; this keeps the sequence of random draws the same.
    const float azimuth = 2.0f * kPi * DrawU();
    const D3DXVECTOR3 d = DirectionFromAngles(azimuth, 2.0f * kPi * DrawU());
    const float k = 5.0f - 4.0f * DrawU();
    const float m = (1.0f + DrawU()) * u;
    const float rise = (20.0f + 20.0f * DrawU()) * u;
    // The sideways speed takes k and m together, while upwards k only adds a little scatter to the
    // rise. At height 18 and draws of 0.5 the rise is 30.
    spark->position_channel = {ChannelBallistic3, EaseLinear, {k * m * d.x, rise + k * d.y, k * m * d.z}, {0.0f, -30.0f, 0.0f}};
    SetEnvelope(*spark, 0.0f, 0.7f);
    spark->depth_test = depth_test;
    spawner::Hand(u"ball_02", spark);
  }
}

// Takes null because the spawners it wraps return null for a refused particle.
void SetDepthTest(CBillboard* particle, const std::uint8_t depth_test) {
  if (particle != nullptr) particle->depth_test = depth_test;
}

}  // namespace

CCatasStone::CCatasStone(const WCHAR* model_name, const D3DXVECTOR3& scale, const D3DXVECTOR3& position,
                         const float drop, const float spin, const double duration)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      duration(duration),
      start_position(position),
      current_position(position),
      scale(scale),
      drop(drop),
      spin(spin) {
  // Both angles start equal, so the spin is measured from the random start.
  start_angle = current_angle = element::kTurn * DrawU();
  mesh.Load(kMeshKind, model_name, true);
  // A scale of zero makes the stone invisible until Update writes the real matrix. If loading gave
  // no model this is skipped, and the first Update ends the effect.
  if (CModel* const model = ModelOf(mesh)) model->SetWorldMatrix(ScaleTurnMove({0.0f, 0.0f, 0.0f}, 0.0f, current_position));
}

// Position and angle are worked out afresh from the clock, not added up per step, so the frame
// rate does not change the path.
bool CCatasStone::Update(double /*dt*/) {
  CModel* const model = ModelOf(mesh);
  const auto t = static_cast<float>(clock / duration);
  // Not below 1 covers a clock or duration that is not a number: the stone ends instead of
  // falling for ever.
  if (model == nullptr || !(t < 1.0f)) return false;
  // The drop is signed and added to y, so a fall needs a negative one. Halfway through the
  // duration the stone has covered a quarter of the drop but half of the spin. The matrix for t =
  // 1 is never set.
  current_position = start_position + D3DXVECTOR3(0.0f, t * t * drop, 0.0f);
  current_angle = start_angle + t * spin;
  model->SetWorldMatrix(ScaleTurnMove(scale, current_angle, current_position));
  return true;
}

CSpFire::CSpFire(const D3DXVECTOR3& impact_point, const float size, std::uint32_t /*unread*/, const float angle,
                 const double flight_time, const float distance)
    : CFireBall(FallTo(impact_point, angle, flight_time, distance), kFireBallColour, 0.0, size, element::kLayer,
                element::kRegisterFreeSlot) {}

// Calls the root class directly, passing over whatever CFireBall would add.
void CSpFire::AppendPoints(std::vector<EffectPoint>* points) { CEffect::AppendPoints(points); }

CSpecialFire::CSpecialFire(const D3DXVECTOR3 position, const float scale, const float fireball_angle)
    : has_marker(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      scale(scale),
      fireball_angle(fireball_angle) {
  // The position belongs to a base class, so it is set in the body; the parameter hides the
  // member, hence the explicit this.
  this->position = position;
  // Owned by this effect and deleted in the destructor. Its life of 1 s is shorter than the
  // effect's 3.2 s, which is why Update ignores its end.
  marker = new EffectMarker(Desc(position, 0xFFFFFFFFu, {100.0f, 100.0f}), kParticleLayer, 1.0);
  // Loaded up front and held until the destructor, so it is there before the first explosion at
  // 0.8 s.
  resources.LoadTexture(u"explo_16");
  PlayEffectSound(u"ef147", kFullVolume, 0.0);
  PlayEffectSound(u"ef148", kFullVolume, 0.0);
}

CSpecialFire::~CSpecialFire() {
  delete marker;
  // The base class destructor runs after this one and must not find a freed pointer.
  marker = nullptr;
  // Made in the destructor, so the fade also follows when the effect is removed before its
  // timeline is over.
  CreateFieldFade(1.0, 1.0f, 0.0);
  resources.Clear();
}

bool CSpecialFire::Update(const double dt) {
  if (marker == nullptr) return false;
  marker->Advance(dt);  // it only measures the hit rectangle: its end changes nothing
  const D3DXVECTOR3& p = position;
  // The test looks at the clock after the step, not at each mark, so marks in the step that
  // crosses 1.6 s make no balls. Between 0.8 and 1.6 s this block and the next both run.
  if (clock < kFireBallsUntil) {
    // One turn per mark passed: at 60 steps a second, a step of 0.0167 s usually passes one mark
    // and now and then two, so the rate holds at any frame rate.
    for (std::int32_t i = TicksOfPeriod(clock, dt, kFireBallPeriod); i > 0; --i) {
      const float x = random_float({-kFireBallSpread, kFireBallSpread});
      // The pointer is not kept: the ball registers itself in its constructor and lives on its
      // own. The balls differ only in x, falling side by side at one angle.
      new CSpFire({p.x + x, p.y, p.z}, kFireBallSize, 0, fireball_angle, kFireBallFlight, kFireBallDistance);
    }
  }
  if (clock >= kImpactsFrom && clock < kImpactsUntil) {
    for (std::int32_t i = TicksOfPeriod(clock, dt, kImpactPeriod); i > 0; --i) {
      const float a = 2.0f * kPi * DrawAngleU();
      // The plain draw crowds the impacts towards the centre, while the explosions below take a
      // square root to spread evenly over their disc. A draw of 0.25 gives 7.5 here and 18 there.
      const float r = kImpactSpread * DrawU();
      const double life = 0.5 + 0.2 * DrawR();
      const float size = (0.2f + 0.2f * DrawU()) * kImpactScale;
      const float height = (0.4f + 0.4f * DrawU()) * kImpactScale;
      // Small and big impacts alternate by the count's lowest bit, starting with a small one at
      // count 0.
      SpawnStoneImpact({p.x + r * std::cos(a), p.y, p.z + kImpactDepthOffset + r * std::sin(a)},
                       (impact_count & 1) != 0, life, size, height, 0);
      const float a2 = 2.0f * kPi * DrawAngleU();
      const float r2 = std::sqrt(DrawU()) * kExplosionSpread;
      const double life2 = 0.6 + 0.1 * DrawR();
      const float size2 = (0.2f + 0.2f * DrawU()) * kImpactScale;
      SpawnExplosionSprite({p.x + r2 * std::cos(a2), p.y, p.z + kImpactDepthOffset + r2 * std::sin(a2)}, 0, life2,
                           size2, 0.0);
      // Raised once per impact, not per step, so the alternation survives steps that pass several
      // marks.
      ++impact_count;
      PlayEffectSound((xorshift128_next() & 1u) == 0 ? u"ef061" : u"ef803", kFullVolume, 0.0);
    }
  }
  // The time of the rumble is passed as a period, so its next mark would be at 4 s. The first test
  // keeps a step that starts at 2.2 s or later from sounding it again.
  if (clock - dt < kRumbleWindow && TicksOfPeriod(clock, dt, kRumbleAt) > 0) {
    PlayEffectSound(u"ef077b", kFullVolume, 0.0);
  }
  return clock < kSpecialFireEnd;
}

void CSpecialFire::AppendPoints(std::vector<EffectPoint>* points) {
  if (marker != nullptr) AppendMarkerRect(*marker, points);
}

CSpecialFire* MakeSpecialFire_98(const EffectRequest& request) {
  constexpr float kFromAbove = -0.4712389f;  // -0.15 pi: from the upper left
  D3DXVECTOR3 look_at(0.0f, 0.0f, 0.0f);
  // Without an application the origin stands in for the look-at point.
  if (const D3DApplication* const app = GetD3DApplication()) look_at = app->look_at;
  // Only the depth comes from the request's position; x and y follow the camera.
  return new CSpecialFire({look_at.x, look_at.y - 6.0f, request.position.z - 1.0f}, request.scale / 10.0f, kFromAbove);
}

bool SpawnStoneImpact(const D3DXVECTOR3& position, const bool big, const double life, const float size,
                      const float height, const std::uint8_t depth_test) {
  // Starts 2 x size wide with no height; the channel below swaps this for full height and no
  // width.
  BillboardDesc standing = Desc(position, 0x64C86432u, {2.0f * size, 0.0f});
  standing.anchor = {0.0f, 1.0f};
  auto* const pillar = new CBillboard(standing, kParticleLayer, life);
  // The fourth root makes the pillar shoot up: after a sixteenth of the life it has half its
  // height and has lost half its width.
  pillar->half_size_channel = {ChannelLerp2, EaseFourthRoot, {0.0f, height}, {}};
  SetEnvelope(*pillar, 0.0f, 0.7f);
  pillar->depth_test = depth_test;
  spawner::Hand(u"ball_05", pillar);
  // Lives twice as long as the pillar, so the ring remains when the light is gone.
  SetDepthTest(SpawnPrimitive(u"circle_02", position, 2.0 * life, 1.7f * size, 0xFFC89664u, kParticleLayer), depth_test);
  if (big) {
    // Two sprays of eight make 16 fragments, on the layer below the pillar and the ring.
    for (int spray = 0; spray < 2; ++spray) {
      SpawnFragments(u"stone_01", position, size, 2.5f * height, 0.1f * size, kStoneColour, kLowParticleLayer,
                     kFragmentsPerSpray, depth_test, 0.0);
    }
    constexpr std::int32_t kEveryGroup = -1;
    // Registers itself, so the pointer is dropped. The depth test arrives as a byte and is passed
    // on as a bool.
    new CExplode(position, 3.0f * size, false, 0x00C85032u, kEveryGroup, depth_test != 0, 1.0, 0.6f * size,
                 1.3f * size);
    // The sparks and second ring after this belong to small impacts only.
    return true;
  }
  SpawnImpactSparks(position, size, height, depth_test);
  SetDepthTest(SpawnPrimitive(u"circle_10", position, 0.7, 2.2f * size, 0x64C89664u, kParticleLayer), depth_test);
  return true;
}

bool SpawnFragments(const WCHAR* texture, const D3DXVECTOR3& position, const float radius, const float rise_speed,
                    const float size, const D3DCOLOR colour, const std::int32_t layer, const std::int32_t count,
                    const std::uint8_t depth_test, const double delay) {
  for (std::int32_t i = 0; i < count; ++i) {
    const D3DXVECTOR3 d = spawner::DrawDirection();
    // Runs from the full radius down to a fifth of it, so no fragment starts at the very centre
    // when the radius is positive.
    const float q = radius - 0.8f * radius * DrawU();
    const D3DXVECTOR3 offset = q * d;
    const float z = 0.3f * size + 1.2f * size * DrawU();
    const float rotation = 2.0f * kPi * DrawU();
    const float factor = 0.7f + 0.6f * DrawU();
    // The factor can exceed 1, so the product is capped: alpha 255 at factor 1.2 would be 306 and
    // spill out of its byte. At factor 0.8 it becomes 204.
    const auto alpha = static_cast<std::uint32_t>(std::min(255.0f, std::trunc(factor * static_cast<float>(colour >> 24))));
    const double life = 0.8 + 0.4 * DrawR();
    auto* const made = new CBillboard(Desc(position + offset, WithAlpha(colour, alpha), {z, z}, rotation), layer, life);
    made->depth_test = depth_test;
    // A negative clock holds the fragment back: with a delay of 0.5 it reaches 0 half a second
    // later.
    made->clock = -delay;
    CBillboard* const fragment = spawner::Hand(texture, made);
    // The motion is set after the hand-over, through the returned pointer, so null must be skipped
    // here. It also skips the two draws below, so a refusal shifts the random sequence of later
    // fragments.
    if (fragment == nullptr) continue;  // a refused fragment draws nothing more
    const float k1 = 1.0f + DrawU();
    const float k2 = 1.0f + DrawU();
    // The offset doubles as the outward speed, so fragments fly away from the centre and outer
    // ones go faster. The pull is twice the rise speed, so a faster spray climbs higher in about
    // the same time.
    fragment->position_channel = {ChannelBallistic3,
                                  EaseLinear,
                                  {k1 * offset.x, offset.y + k2 * rise_speed, k1 * offset.z},
                                  {0.0f, -2.0f * rise_speed, 0.0f}};
    SetEnvelope(*fragment, 0.0f, 0.7f);
  }
  return true;
}

CBBSprite* SpawnExplosionSprite(const D3DXVECTOR3& position, const std::uint8_t depth_test, const double life,
                                const float size, const double start_clock) {
  CBBSprite* second = nullptr;
  // Two copies share place, size and timing and differ in layer and envelope: the lower one fades
  // in, the upper one starts at once and begins to fade earlier.
  for (int i = 0; i < 2; ++i) {
    auto* const sprite = new CBBSprite(Desc(position, 0xA0FFFFFFu, {size, size}), i == 0 ? kLowParticleLayer : kParticleLayer, life);
    sprite->sheet.mode = 2;  // hold the last cell
    // Equal to the sprite's life, so the 16 cells fill it exactly: a life of 0.64 s gives 0.04 s a
    // cell.
    sprite->sheet.duration = life;
    // Cell size, columns, rows and frame count describe one 4 x 4 sheet (4 x 0.25 = 1) and must
    // change together.
    sprite->sheet.cell_width = sprite->sheet.cell_height = 0.25f;
    sprite->sheet.columns = sprite->sheet.rows = 4;
    sprite->sheet.frame_count = 16;
    sprite->sheet.first_frame = 0;
    sprite->sheet.easing = EaseLinear;
    if (i == 0) {
      SetEnvelope(*sprite, 0.2f, 0.7f);
    } else {
      SetEnvelope(*sprite, 0.0f, 0.5f);
    }
    sprite->depth_test = depth_test;
    sprite->clock = start_clock;
    // Overwritten on each turn, so the caller gets the layer 5 sprite. Null does not mean that the
    // first was refused too, and a pointer does not mean that it was accepted.
    second = spawner::Hand(u"explo_16", sprite);
  }
  return second;
}

}  // namespace tovrane::efEffect
