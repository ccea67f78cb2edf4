// The point cure's swirls and burst, and its maker.
#include "effect/classes/hits/point_cure.h"

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/channels/random_direction.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/runtime/effect_ticks.h"
#include "effect/sound/effect_sound.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawU;
using spawner::Hand;
using spawner::SetEnvelope;
using spawner::WithAlpha;

constexpr std::int32_t kFullCureVolume = 100;

// The clock drives two stages: a swirl per 0.03 s tick while it is below 0.3, then a single burst
// on reaching 0.4. Swirls live 0.5 s, so the later ones are still turning when the burst comes.
constexpr double kSwirlTime = 0.3;
constexpr double kSwirlPeriod = 0.03;
constexpr double kSwirlLife = 0.5;
constexpr double kBurstTime = 0.4;
constexpr std::int32_t kCureSparkCount = 32;
constexpr double kCureFlashLife = 0.7;
constexpr double kCureChimeDelay = 0.1;
constexpr float kCureCrossTurn = 0.7853982f;  // an eighth of a turn
const D3DXVECTOR3 kCureUp(0.0f, 1.0f, 0.0f);

// The unit direction of an elevation and then an azimuth, each 2 pi r.
D3DXVECTOR3 DrawCureTilt() {
  // Two separate statements fix the draw order; as arguments of one call the two draws could run
  // in either order.
  const float elevation = HitTurn * DrawU();
  const float azimuth = HitTurn * DrawU();
  return DirectionFromAngles(azimuth, elevation);
}

// A flash opening to `size` by the easing, full by `rise` of its life, gone from `fall` on,
// drawn over everything.
void SpawnCureFlash(const WCHAR* texture, const D3DXVECTOR3& position, const D3DCOLOR colour, const float angle,
                const float size, const EasingFunction growth, const float rise, const float fall) {
  auto* const flash = new CBillboard(Desc(position, colour, {0.0f, 0.0f}, angle), HitParticleLayer, kCureFlashLife);
  flash->half_size_channel = {ChannelLerp2, growth, {size, size}, {}};
  SetEnvelope(*flash, rise, fall);
  flash->depth_test = 0;
  Hand(texture, flash);
}

}  // namespace

// Both the point and the colour are copied, so the caller's vector only has to last for this call.
CPointCure::CPointCure(const float size, const D3DXVECTOR3* position, const D3DCOLOR colour, const std::uint8_t large,
                       const float flash_scale)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      size(size),
      colour(colour),
      large(large),
      flash_scale(flash_scale) {
  this->position = *position;
  PlayHitSounds({u"ef70z"});
}

// Update reads the position at each spawn, so a move shifts the swirls and the burst still to
// come.
void CPointCure::SetPosition(const D3DXVECTOR3* new_position) { position = *new_position; }

// The value becomes the new alpha, with red, green and blue kept. Later swirls and the large
// form's circle show it, sparks take half of it, and the crosses ignore it.
void CPointCure::SetFlag(const std::int32_t value) { colour = WithAlpha(colour, static_cast<std::uint32_t>(value)); }

bool CPointCure::Update(const double dt) {
  // A frame ending at 0.3 or later makes no swirls: a first frame of 0.5 s goes straight to the
  // burst.
  if (clock < kSwirlTime) {
    const std::int32_t swirls = TicksOfPeriod(clock, dt, kSwirlPeriod);
    for (std::int32_t i = 0; i < swirls; ++i) {
      auto* const swirl = new CPrimitive(Desc(position, colour), HitParticleLayer, 0, &kCureUp, 0, kSwirlLife);
      swirl->half_size_channel = {ChannelLerp2, EaseLinear, {1.4f * size, 1.4f * size}, {}};
      swirl->angle_channel = {ChannelLerp1, EaseLinear, {HitTurn}, {}};
      SetEnvelope(*swirl, 0.1f, 0.8f);
      // After a null return the swirl is not touched again, and its two direction draws are
      // skipped.
      if (Hand(u"wind_00", swirl) == nullptr) continue;
      swirl->direction = DrawCureTilt();  // each swirl spins in a plane of its own
      swirl->align = 1;
    }
  }
  // True only in the frame that crosses 0.4, as from 0.39 to 0.41, so the burst happens once;
  // until then the cure stays alive.
  if (!(clock >= kBurstTime && clock - dt < kBurstTime)) return true;
  // Half the cure's alpha: 0xC8 gives 0x64.
  const D3DCOLOR spark_colour = WithAlpha(colour, (colour >> 24) >> 1);
  for (std::int32_t i = 0; i < kCureSparkCount; ++i) {
    const double life = 0.6 + 0.1 * DrawU();
    const float half = (0.03f + 0.07f * DrawU()) * size;
    const D3DXVECTOR3 out = DrawCureTilt();
    // A draw of 0 reaches 1.5 sizes and larger draws come closer, towards 0.7; 0.5 gives 1.1.
    const float reach = 1.5f * size + DrawU() * (0.7f * size - 1.5f * size);
    const D3DXVECTOR3 target = position + out * reach;
    auto* const spark = new CBillboard(Desc(position, spark_colour, {half, half}), HitParticleLayer, life);
    // The channel's target is a point in the world, not an offset, hence the position added above.
    spark->position_channel = {ChannelLerp3, EaseSquareRoot, {target.x, target.y, target.z}, {}};
    SetEnvelope(*spark, 0.1f, 0.7f);
    Hand(u"ball_03", spark);
  }
  // The flash scale widens only the flashes, not the sparks: at 1.2 a cross opens to 2.4 sizes and
  // the circle to 3.
  const float cross = 2.0f * size * flash_scale;
  const D3DCOLOR opaque = WithAlpha(colour, 0xFFu);
  SpawnCureFlash(u"cross_01", position, opaque, kCureCrossTurn, cross, EaseSineBump, 0.1f, 0.6f);
  if (large != 0) {
    SpawnCureFlash(u"cross_01", position, opaque, 0.0f, cross, EaseSineBump, 0.1f, 0.6f);
    SpawnCureFlash(u"circle_30", position, colour, 0.0f, 2.5f * size * flash_scale, EaseSquareRoot, 0.0f, 0.7f);
    PlayEffectSound(u"ef014", kFullCureVolume, kCureChimeDelay);
  } else {
    PlayEffectSound(u"ef228", kFullCureVolume, kCureChimeDelay);
  }
  // The cure ends with its burst, while sparks and flashes run out their own lives of up to 0.7 s.
  return false;
}

namespace {

// What the factory's ids build: the point raised by the request's scale or not, the colour,
// the large form and the flash scale.
struct PointCureRow {
  std::int32_t id;
  bool raised;
  D3DCOLOR colour;
  std::uint8_t large;
  float flash_scale;
};

constexpr PointCureRow kPointCureRows[] = {
    {213, true, 0xC8C86496u, 0, 1.0f},  {214, true, 0xC8C85032u, 1, 1.0f},  {693, false, 0xC864FA14u, 0, 1.0f},
    {694, false, 0xC864FA14u, 1, 1.2f}, {695, false, 0xC8FFD700u, 0, 1.0f}, {696, false, 0xFFFF6446u, 0, 1.0f},
    {697, false, 0xFFFF6446u, 1, 1.2f}};

// The size is the request's scale; the factory hands the cure back for ids 213 and 214 only.
CEffect* MakePointCure(const EffectRequest& request, const FactoryArgs& args) {
  for (const PointCureRow& row : kPointCureRows) {
    if (row.id != request.id) continue;
    // A raised row at scale 3 puts the cure 3 units above the requested point.
    const D3DXVECTOR3 at = args.position + D3DXVECTOR3(0.0f, row.raised ? args.scale : 0.0f, 0.0f);
    return new CPointCure(args.scale, &at, row.colour, row.large, row.flash_scale);
  }
  // An id without a row builds nothing.
  return nullptr;
}

}  // namespace

// One maker serves all the rows, telling them apart by the request's id, so a new variant needs
// its own row.
void InstallPointCureMakers(const AddEffectMaker& add_maker, const AddEffectComposition& /*add_composition*/) {
  add_maker("efEffect::CPointCure", MakePointCure);
}

}  // namespace tovrane::efEffect
