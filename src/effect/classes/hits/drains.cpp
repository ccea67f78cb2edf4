// The drains, their creators and the rising motes.
#include "effect/classes/hits/drains.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/factory/effect_factory.h"
#include "effect/lightning/effect_beam.h"
#include "effect/particles/spawner_parts.h"
#include "effect/random/effect_random.h"
#include "effect/sound/effect_sound.h"
#include "effect/view/effect_resources.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

// Launches rows of drains and discs of rising motes, and offers both to the effect factory. An
// adapter picks the scale and calls a creator, which goes through LaunchRow to LaunchDrain; that
// fills a CDrain and sets its clock back so that it starts late. From then on Update steers the
// head each frame and feeds points to a beam that it builds on its first call, so the fields must
// be set before that call. The adapters return nullptr: a row or a swarm has no single effect to
// hand back.
constexpr std::int32_t kDrainVolume = 100;
constexpr std::int32_t kDrainParticleLayer = 5;
constexpr int kRowOfDrains = 3;
// Units a second the head covers at full speed.
constexpr double kDrainHeadSpeed = 60.0;
// Counted on the scaled clock, so a drain of speed 2 passes 120 of these marks in a real second.
constexpr double kDrainTrailPeriod = 1.0 / 60.0;
constexpr double kDrainSparkPeriod = 1.0 / 45.0;

void PlayDrainSounds(std::initializer_list<const WCHAR*> names, const double delay) {
  for (const WCHAR* name : names) PlayEffectSound(name, kDrainVolume, delay);
}

// Whether the scaled clock passed a multiple of the period since the frame before (when it read
// `scaled_clock - scaled_dt`).
bool PassedMark(const double scaled_clock, const double scaled_dt, const double period) {
  // Comparing whole periods before and after the step gives one yes a frame, however many marks
  // went by. With a period of 1/60, a scaled clock going from 0.014 to 0.034 moves the floor from
  // 0 to 2 and still yields a single true.
  return std::floor(scaled_clock / period) != std::floor((scaled_clock - scaled_dt) / period);
}

// A row of drains, then the creator's sounds.
void LaunchRow(const int count, const D3DXVECTOR3& source, const D3DXVECTOR3& target, const float size,
               const double speed, const DrainColours& colours, const std::uint8_t blue, const double delay,
               std::initializer_list<const WCHAR*> sounds, const double sound_delay) {
  // The index alone staggers the row: with a delay of 0.5, three drains start at 0.5, 0.6 and 0.7
  // s.
  for (int i = 0; i < count; ++i) LaunchDrain(i, source, target, size, speed, colours, blue, delay);
  PlayDrainSounds(sounds, sound_delay);
}

}  // namespace

CDrain::CDrain() : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot) {}

bool CDrain::Update(const double dt) {
  // Scaled time drives the turn, the trail and the sparks, while the travel below uses the plain
  // dt. A speed of 2 thus completes the turn in half a second but does not raise the head's top
  // speed.
  const double e = speed * clock;
  // Built here and not in the constructor, because the creators fill in size, colours and
  // fade_time after construction. At size 0.3, w is 0.21, so the beam gets a width of 0.336 and
  // the head a size of 1.26.
  if (beam == nullptr) {
    const float w = 0.7f * size;
    beam = new CEffectBeam(colours.beam, 1, fade_time, 1.6f * w, 1.0f);
    LoadEffectTexture(&beam->texture, u"beam_00");
    beam->u_left = 0.0f;
    beam->u_right = 0.25f;
    TrailAppend(beam, position);
    beam->fade_mode = 0;
    constexpr float kHeadUv[4] = {0.0f, 0.5f, 0.5f, 1.0f};
    // The flight time is not known yet, so the head gets a practically endless life, which the
    // arrival branch replaces.
    auto* const head = new CBillboard(spawner::Desc(position, colours.head, {6.0f * w, 6.0f * w}, 0.0f, kHeadUv),
                                      kDrainParticleLayer, std::numeric_limits<float>::max());
    LoadEffectTexture(&head->texture, u"par01");
    // The head must stay the first particle, since the arrival branch finds it again through
    // front().
    beam->particles.push_back(head);
  }

  const D3DXVECTOR3 d = target - position;
  const float length = D3DXVec3Length(&d);
  // A target at the head has no direction: the head arrives without turning.
  const D3DXVECTOR3 to_target = length > 0.0f ? d / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  const auto m = static_cast<float>(std::min(1.0, e));
  // At e = 0 this is 0.6 of the launch direction, at e = 0.5 it is 0.5 toward the target plus 0.3
  // of launch, and from e = 1 on it points straight at the target. With a unit launch its length
  // never exceeds 1.
  const D3DXVECTOR3 v = m * to_target + 0.6f * (1.0f - m) * launch;
  if (arrived == 0) {
    const auto step = static_cast<float>(kDrainHeadSpeed * dt);
    // Because v is at most 1 long, a step taken here is shorter than the distance left and cannot
    // overshoot. At dt = 1/60 the step is 1 unit, so a head within 1 unit of the target arrives.
    if (length > step) {
      position += step * v;
    } else {
      if (!beam->particles.empty() && beam->particles.front() != nullptr) {
        CBillboard* const head = beam->particles.front();
        // At speed 1, an arrival at 1.2 s gives a life of 1.5 s and an envelope mark at 1.2 / 1.5
        // = 0.8, leaving the last 0.3 s for the fade.
        head->life = e + fade_time;
        head->alpha_channel = {ChannelEnvelope, EaseLinear, {0.0f}, {static_cast<float>(e / (e + fade_time))}};
      }
      arrived = 1;
    }
  }
  // Snapping before the marks are tested puts a trail point added in this frame on the target
  // itself.
  if (arrived != 0) position = target;

  if (PassedMark(e, speed * dt, kDrainTrailPeriod)) TrailAppend(beam, position);
  if (PassedMark(e, speed * dt, kDrainSparkPeriod)) {
    const double life = 0.4 + 0.2 * Random01();
    const float b = random_float({1.0f, 3.0f}) * size;
    const float a = random_float({0.0f, 1.0f}) * element::kTurn;
    // A plain uniform radius crowds the sparks toward the head, unlike the even spread of the
    // motes in MakeParticles_83.
    const float q = 3.0f * size * random_float({0.0f, 1.0f});
    const D3DXVECTOR3 at = position + D3DXVECTOR3(q * std::cos(a), 0.0f, q * std::sin(a));
    auto* const spark = new CBillboard(spawner::Desc(at, colours.spark, {b, b}), kDrainParticleLayer, life);
    const float drop = random_float({8.0f, 12.0f}) * size;
    spark->position_channel = {ChannelLerp3, EaseSquare, {at.x, at.y - drop, at.z}, {}};
    spawner::Hand(u"ball_02", spark);
  }
  return arrived == 0;
}

CDrain* LaunchDrain(const std::int32_t i, const D3DXVECTOR3& source, const D3DXVECTOR3& target, const float size,
                    const double speed, const DrainColours& colours, const std::uint8_t blue, const double delay) {
  auto* const drain = new CDrain();
  drain->position = source;
  drain->target = target;
  drain->size = size;
  drain->blue = blue;
  drain->speed = speed;
  drain->colours = colours;
  D3DXVECTOR3 u;
  RandomDir3(&u);
  // Folding y upward and adding at least 2 keeps the launch steep and the vector nonzero for
  // normalising. At size 0.3, y is at least 2.6 before that.
  u.y = std::fabs(u.y) + 2.0f + 2.0f * size;
  D3DXVec3Normalize(&drain->launch, &u);
  // The same lateness goes into the clock and the sound, so both start together: drain 2 with a
  // delay of 0.5 waits 0.7 s.
  const double late = 0.1 * i + delay;
  drain->clock = -late;
  PlayEffectSound(u"ef048", kDrainVolume, late);
  return drain;
}

void MakeDrain_315(const D3DXVECTOR3& source, const D3DXVECTOR3& target, const float scale) {
  LaunchRow(kRowOfDrains, source, target, 0.3f * scale, 1.0, BlueDrain, 1, 0.0, {u"ef104"}, 0.0);
}

void MakeDrain_72(const D3DXVECTOR3& source, const D3DXVECTOR3& target, const float scale) {
  LaunchRow(kRowOfDrains, source, target, 0.3f * scale, 1.0, PurpleDrain, 0, 0.0, {u"ef104"}, 0.0);
}

void MakeDrain_81(const D3DXVECTOR3& source, const D3DXVECTOR3& target, const float scale, const double delay) {
  LaunchRow(kRowOfDrains, source, target, 0.3f * scale, 1.0, BlueDrain, 1, delay, {u"ef098", u"ef103"}, delay);
}

void MakeDrain_82(const D3DXVECTOR3& source, const D3DXVECTOR3& target, const float scale, const double delay) {
  LaunchRow(kRowOfDrains, source, target, 0.3f * scale, 1.0, PurpleDrain, 0, delay, {u"ef098", u"ef103"}, delay);
}

void MakeDrain_567(const D3DXVECTOR3& source, const D3DXVECTOR3& target, const float scale, const double delay) {
  LaunchRow(kRowOfDrains, source, target, 0.3f * scale, 1.0, GreenDrain, 0, delay, {u"ef098", u"ef103"}, delay);
}

void MakeDrain_155(const EffectRequest& request) {
  constexpr int kDrains = 6;
  // The value's bits may hold no number: such an offset stays 0.
  const auto finite_or_zero = [](const float v) { return std::isfinite(v) ? v : 0.0f; };
  // The product is tested as a whole, so a finite value times a parameter that overflows also
  // gives 0. If both offsets are 0, the source is the target and each drain arrives on its first
  // update.
  const D3DXVECTOR3 source =
      request.position + D3DXVECTOR3(finite_or_zero(request.ValueAsFloat() * request.param.x),
                                     finite_or_zero(request.extra), 0.0f);
  LaunchRow(kDrains, source, request.position, 0.15f * request.scale, 2.0, PurpleDrain, 0, 0.0,
            {u"ef098", u"ef103"}, 0.0);
}

void MakeParticles_83(const D3DXVECTOR3& centre, const D3DCOLOR colour, const float radius, const std::int32_t layer) {
  constexpr int kMotes = 120;
  const std::uint32_t a = colour >> 24;
  // The integer division comes first: alpha 200 gives 40000 / 255 = 156, then 0.6 x 156 = 93.6,
  // cut to 93.
  const auto alpha = static_cast<std::uint32_t>(0.6 * static_cast<double>(a * a / 255u));
  const D3DCOLOR mote_colour = spawner::WithAlpha(colour, alpha);
  for (int i = 0; i < kMotes; ++i) {
    const float angle = random_float({0.0f, 1.0f}) * element::kTurn;
    // The square root spreads the motes evenly over the disc's area; without it they would bunch
    // at the centre.
    const float q = radius * std::sqrt(random_float({0.0f, 1.0f}));
    const D3DXVECTOR3 p = centre + D3DXVECTOR3(q * std::cos(angle), 0.0f, q * std::sin(angle));
    const float h = random_float({0.2f, 0.4f}) * radius;
    auto* const mote = new CBillboard(spawner::Desc(p, mote_colour, {h, 2.0f * h}), layer, 1.0);
    const float rise = random_float({1.0f, 1.25f}) * radius;
    mote->position_channel = {ChannelLerp3, EaseLinear, {p.x, p.y + rise, p.z}, {}};
    spawner::SetEnvelope(*mote, 0.1f, 0.7f);
    // The last mote starts 1.19 s late and lives 1 s, so the whole rise lasts about 2.2 s.
    mote->clock = -0.01 * i;
    spawner::Hand(u"ball_02", mote);
  }
  PlayEffectSound(u"ef077b", kDrainVolume, 0.0);
}

void MakeParticles_314(const D3DXVECTOR3& centre, const float radius) {
  MakeParticles_83(centre, 0xC8643296u, radius, kDrainParticleLayer);
}

namespace {

// The drains that take a third of the scale by id; the others take the scale.
float DrainScale(const std::int32_t id, const float scale) {
  // The creators multiply by 0.3 afterwards, so id 315 at scale 3 becomes 1 here and ends as a
  // drain size of 0.3.
  return id == 311 || id == 313 || id == 315 || id == 316 ? scale / 3.0f : scale;
}

CEffect* MakeDrain315(const EffectRequest& request, const FactoryArgs& args) {
  MakeDrain_315(args.position, request.target, DrainScale(request.id, args.scale));
  return nullptr;
}
CEffect* MakeDrain72(const EffectRequest& request, const FactoryArgs& args) {
  MakeDrain_72(args.position, request.target, DrainScale(request.id, args.scale));
  return nullptr;
}
CEffect* MakeDrain81(const EffectRequest& request, const FactoryArgs& args) {
  MakeDrain_81(args.position, request.target, DrainScale(request.id, args.scale), 0.0);
  return nullptr;
}
CEffect* MakeDrain82(const EffectRequest& request, const FactoryArgs& args) {
  MakeDrain_82(args.position, request.target, DrainScale(request.id, args.scale), 0.0);
  return nullptr;
}
CEffect* MakeDrain567(const EffectRequest& request, const FactoryArgs& args) {
  MakeDrain_567(args.position, request.target, args.scale, 0.0);
  return nullptr;
}
CEffect* MakeDrain155(const EffectRequest& request, const FactoryArgs& /*args*/) {
  MakeDrain_155(request);
  return nullptr;
}

// Ids 83, 403 and 453 at the scale, 312 at twice the scale, in the row's colour on layer 5.
CEffect* MakeRisingMotes(const EffectRequest& request, const FactoryArgs& args) {
  MakeParticles_83(args.position, args.colours[0], request.id == 312 ? 2.0f * args.scale : args.scale, kDrainParticleLayer);
  return nullptr;
}
CEffect* MakeRisingMotes314(const EffectRequest& /*request*/, const FactoryArgs& args) {
  MakeParticles_314(args.position, 2.0f * args.scale);
  return nullptr;
}

// Id 399: the effect of MakeEffectModelSet_63 (when it is registered) at the position, then a
// purple drain from the target back to the position at scale 1, late by the request's value.
bool ComposeDrainBack(const EffectRequest& request, CEffect** /*returned*/) {
  // Looked up at each call, so the order in which the makers were registered does not matter. The
  // id table must hold row 399, as its pointer is dereferenced.
  if (const EffectMaker first = FindEffectMaker("efEffect::MakeEffectModelSet_63")) {
    first(request, ArgsForRow(*EffectIdRowOf(399), request, request.position));
  }
  // Source and target are swapped, and the request's scale is not used for this drain, whose size
  // is always 0.3.
  MakeDrain_82(request.target, request.position, 1.0f, request.ValueAsFloat());
  return true;
}

}  // namespace

void InstallDrainMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  // ComposeDrainBack looks a maker up by a name of this form, so these strings are keys and must
  // match exactly. Ids that share a maker are told apart inside it by request.id.
  add_maker("efEffect::MakeDrain_315", MakeDrain315);
  add_maker("efEffect::MakeDrain_72", MakeDrain72);
  add_maker("efEffect::MakeDrain_81", MakeDrain81);
  add_maker("efEffect::MakeDrain_82", MakeDrain82);
  add_maker("efEffect::MakeDrain_567", MakeDrain567);
  add_maker("efEffect::MakeDrain_155", MakeDrain155);
  add_maker("efEffect::MakeParticles_83", MakeRisingMotes);
  add_maker("efEffect::MakeParticles_314", MakeRisingMotes314);
  add_composition(399, ComposeDrainBack);
}

}  // namespace tovrane::efEffect
