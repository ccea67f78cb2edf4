// The poison bubbles, the blood splashes, the blue swirl and the cut-in start.
#include "effect/classes/hits/bubbles_blood.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/random/effect_random.h"
#include "field/geometry/rotation.h"
#include "tlib/rounding.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

constexpr float kBubblePi = std::numbers::pi_v<float>;
constexpr std::int32_t kSplashLayer = 2;
constexpr std::int32_t kSwirlLayer = 5;
constexpr double kBubblePeriod = 0.1;
constexpr int kBubblesPerTick = 10;
constexpr double kBubbleLife = 0.7;
constexpr double kBubblingTime = 1.0;
constexpr double kSplashLife = 0.7;

// A sheet of `columns` x `columns` cells of which the first four play once over 0.7 s and the last
// one stays.
SpriteSheet SplashSheet(const float cell, const std::uint32_t columns) {
  SpriteSheet sheet;
  sheet.mode = 2;
  sheet.duration = kSplashLife;
  sheet.cell_width = sheet.cell_height = cell;
  sheet.columns = sheet.rows = columns;
  sheet.frame_count = 4;
  sheet.first_frame = 0;
  sheet.easing = EaseLinear;
  return sheet;
}

// A white splash sprite on layer 2 at the point growing from half size h to 2h, fading in over
// the first tenth and out from 0.8 of its life, without the depth test.
CBBSprite* SpawnSplash(const WCHAR* texture, const D3DXVECTOR3& at, const float h, const double delay) {
  auto* const splash = new CBBSprite(spawner::Desc(at, 0xFFFFFFFFu, {h, h}), kSplashLayer, kSplashLife);
  splash->sheet = SplashSheet(0.25f, 4);
  splash->half_size_channel = {ChannelLerp2, EaseLinear, {2.0f * h, 2.0f * h}, {}};
  spawner::SetEnvelope(*splash, 0.1f, 0.8f);
  splash->depth_test = 0;
  splash->clock = -delay;
  return spawner::Hand(texture, splash);
}

}  // namespace

D3DXMATRIX TurnUpOnto(const D3DXVECTOR3& direction) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  AxisAngleBetween(&axis, &angle, &up, &direction);
  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &axis, angle);
  return turn;
}

CBubblePoison::CBubblePoison(const float size, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                             const D3DCOLOR colour)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      size(size),
      source(position),
      direction(direction),
      colour(colour),
      turn(TurnUpOnto(direction)) {
  PlayHitSounds({u"ef807z", u"ef703", u"ef061"});
}

bool CBubblePoison::Update(const double dt) {
  const double ticks = std::floor(clock / kBubblePeriod) - std::floor((clock - dt) / kBubblePeriod);
  // A frame longer than the whole blowing never releases more than the blowing would.
  const int bubbles = kBubblesPerTick * static_cast<int>(std::clamp(ticks, 0.0, kBubblingTime / kBubblePeriod));
  for (int i = 0; i < bubbles; ++i) {
    const float b = random_float({0.6f, 1.0f});
    auto* const bubble = new CBBSprite(spawner::Desc(source, colour, {b, b}), kSplashLayer, kBubbleLife);
    bubble->sheet = SplashSheet(0.5f, 2);
    const float around = random_float({0.0f, 1.0f}) * element::kTurn;
    const D3DXVECTOR3 flat(std::cos(around), 0.0f, std::sin(around));
    D3DXVECTOR3 spread;
    D3DXVec3TransformCoord(&spread, &flat, &turn);
    const float k = random_float({0.0f, 0.6f});
    const D3DXVECTOR3 heading = direction + k * spread;
    const float reach = random_float({0.8f, 1.2f}) * size;
    const D3DXVECTOR3 to = source + reach * heading;
    bubble->position_channel = {ChannelLerp3, EaseSquareRoot, {to.x, to.y, to.z}, {}};
    spawner::SetEnvelope(*bubble, 0.1f, 0.7f);
    bubble->depth_test = 0;
    spawner::Hand(u"bubble_00", bubble);
  }
  return clock < kBubblingTime;
}

void MakeParticles_26(const D3DXVECTOR3& position, const float size) {
  constexpr int kSplashes = 24;
  const float b = size / 3.0f;
  for (int i = 0; i < kSplashes; ++i) {
    D3DXVECTOR3 e;
    RandomDir3(&e);
    const float distance = std::sqrt(random_float({0.0f, 1.0f})) * 3.8f * b;
    const float sigma = random_float({0.5f, 1.0f}) * b;
    SpawnSplash(u"blood_00", position + e * distance, sigma, 0.28 + 0.02 * i);
  }
  SpawnSplash(u"blood_00", position, 2.8f * b, 0.0);
  PlayHitSounds({u"ef098", u"sb022", u"sb023"});
}

void MakeParticles_467(const D3DXVECTOR3& position, const float size) {
  SpawnSplash(u"blood_01", position, 2.8f * size / 3.0f, 0.0);
  PlayHitSounds({u"se089"});
}

void MakeParticles_141(const EffectRequest& request) {
  constexpr int kStrands = 20;
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  double g = s;
  for (int i = 0; i < kStrands; ++i, g += 0.05) {
    const double life = RandomBetween(0.4, 0.5);
    const auto sigma = static_cast<float>(random_float({0.9f, 1.1f}) * g);
    BillboardDesc desc = spawner::Desc(p + D3DXVECTOR3(0.0f, -s, 0.0f), 0xC86464C8u, {sigma / 2.0f, 0.0f});
    desc.anchor = D3DXVECTOR2(0.0f, -1.0f);  // the strand grows upward from its foot
    auto* const strand = new CBillboard(desc, kSwirlLayer, life);
    strand->half_size_channel = {ChannelLerp2, EaseLinear, {1.25f * sigma, 5.0f * sigma}, {}};
    strand->angle_channel = {ChannelLerp1, EaseSquareRoot, {i % 2 == 0 ? -kBubblePi : kBubblePi}, {}};
    spawner::SetEnvelope(*strand, 0.4f, 0.9f);
    strand->depth_test = 0;
    strand->clock = -0.05 * i;
    spawner::Hand(u"ball_02", strand);
  }
  for (const float k : {2.5f * s, 5.0f * s}) {
    auto* const glow = new CBillboard(spawner::Desc(p, 0xFF6464C8u), kSwirlLayer, 1.5);
    glow->half_size_channel = {ChannelLerp2, EaseSquareRoot, {k, 2.0f * k}, {}};
    spawner::SetEnvelope(*glow, 0.1f, 0.8f);
    glow->depth_test = 0;
    spawner::Hand(u"ball_03", glow);
  }
  PlayHitSounds({u"ef104"});
}

CCutIn* MakeCutIn_406(const std::int32_t picture, const std::int32_t letter, const float scale,
                      const std::uint8_t mirrored, const std::int32_t variant) {
  CCutIn* cut_in = nullptr;
  BuildInGroup2([&] {
    cut_in = new CCutIn(picture, letter, 0, 1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR2(scale, scale), nullptr,
                        mirrored, static_cast<std::uint8_t>(variant));
  });
  return cut_in;
}

namespace {

// Ids 578 (green) and 579 (orange): blown along (sin d, 0, cos d) with d the parameter.
CEffect* MakeBubblePoison(const EffectRequest& request, const FactoryArgs& args) {
  const D3DCOLOR colour = request.id == 579 ? 0xC8C86432u : 0xC832C832u;
  const float d = args.numbers[0];
  return new CBubblePoison(args.scale, args.position, D3DXVECTOR3(std::sin(d), 0.0f, std::cos(d)), colour);
}

// Id 26 splashes at a third of the scale, id 514 at the scale.
CEffect* MakeBloodSplash(const EffectRequest& request, const FactoryArgs& args) {
  MakeParticles_26(args.position, request.id == 514 ? args.scale : args.scale / 3.0f);
  return nullptr;
}

CEffect* MakeBloodSplat(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeParticles_467(args.position, args.scale);
  return nullptr;
}

CEffect* MakeBlueSwirl(const EffectRequest& request, const FactoryArgs& /*args*/) {
  MakeParticles_141(request);
  return nullptr;
}

// Ids 406 and 607 (the latter with the fuller sound): the picture and the letter from the value
// and the extra value, mirrored when the parameter's sign bit is set.
CEffect* MakeCutInStart(const EffectRequest& request, const FactoryArgs& args) {
  const std::uint8_t mirrored = std::signbit(args.numbers[2]) ? 1 : 0;
  return MakeCutIn_406(saturate_to_int32(args.numbers[0]), saturate_to_int32(args.numbers[1]), args.scale, mirrored,
                       request.id == 607 ? 1 : 0);
}

}  // namespace

void InstallBubbleBloodMakers(const AddEffectMaker& add_maker, const AddEffectComposition& /*add_composition*/) {
  add_maker("efEffect::CBubblePoison", MakeBubblePoison);
  add_maker("efEffect::MakeParticles_26", MakeBloodSplash);
  add_maker("efEffect::MakeParticles_467", MakeBloodSplat);
  add_maker("efEffect::MakeParticles_141", MakeBlueSwirl);
  // The id table knows the cut-in start by its older name.
  add_maker("efEffect::MakeTwinkleBom_406", MakeCutInStart);
}

}  // namespace tovrane::efEffect
