// The sparkle burst, the two hits' columns and streak sprays, and the family's makers.
#include "effect/classes/hits/upper_hits.h"

#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"
#include "effect/classes/elements/smoke.h"
#include "effect/classes/hits/upper_hit_elements.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/classes/hits/upper_hit_recipes.h"
#include "effect/particles/bursts.h"
#include "effect/particles/spawner_parts.h"
#include "effect/particles/spawners.h"
#include "effect/random/effect_random.h"

namespace tovrane::efEffect {
namespace {

using spawner::DrawU;

constexpr std::int32_t kHitLayer = 16;
constexpr std::uint32_t kHitGroup = 1;
constexpr std::uint32_t kHitDrawMask = 1;
constexpr std::int32_t kHitRegisterFreeSlot = 1;

constexpr std::int32_t kTwinkleSparksPerTick = 20;
constexpr double kHitColumnPeriod = 0.05;
constexpr double kHitBurstLife = 0.4;
constexpr double kHitSprayPeriod = 0.01;
constexpr double kHitSprayTime = 0.25;  // streaks while the clock before the frame is below this
constexpr double kHitRingLife = 0.7;

// Ticks of the period in the frame that brought the clock from clock - dt to clock.
double HitTicksIn(const double clock, const double dt, const double period) {
  return std::floor(clock / period) - std::floor((clock - dt) / period);
}

// Where a column's burst sits and how wide it is at x (0 at the hit, 1 at the column's end).
struct ColumnStep {
  D3DXVECTOR3 point;
  float width;
};

// One sparkle burst per 0.05 s tick, in order; false on the tick whose x reaches 1 (the ticks
// after it in the same frame are not sent). x counts both the clock and the ticks already sent.
template <class Column>
bool SendColumn(std::int32_t& ticks, const double clock, const double dt, const D3DCOLOR colour, const Column& column) {
  const double count = HitTicksIn(clock, dt, kHitColumnPeriod);
  for (double i = 0.0; i < count; ++i) {
    const float x = static_cast<float>(2.0 * ((clock - dt) + kHitColumnPeriod * ticks));
    const ColumnStep step = column(x);
    new CTwinkleBom(step.width, &step.point, colour, 1.1f * step.width, kHitBurstLife);
    if (x >= 1.0f) return false;
    ++ticks;
  }
  return true;
}

// A streak per 0.01 s tick from the point while the clock before the frame is below 0.25 s:
// life uniform in [0.4, 0.5) from u, c = r squared, f = 1 - 0.4 c, turned by the centre plus or
// minus c pi / 5.
void SprayStreaks(const D3DXVECTOR3& point, const double clock, const double dt, const float q, const D3DCOLOR rgb,
                  const float centre) {
  if (clock - dt >= kHitSprayTime) return;
  const double count = HitTicksIn(clock, dt, kHitSprayPeriod);
  for (double i = 0.0; i < count; ++i) {
    HitStreak streak;
    streak.q = q;
    streak.life = RandomBetween(0.4, 0.5);
    float c = DrawU();
    c *= c;
    streak.f = 1.0f - (1.0f - 0.6f) * c;
    streak.rgb = rgb;
    streak.angle = centre;
    streak.spread = std::numbers::pi_v<float> / 5.0f * c;
    SpawnHitStreak(point, streak);
  }
}

}  // namespace

CTwinkleBom::CTwinkleBom(const float size, const D3DXVECTOR3* position, const D3DCOLOR colour, const float spread,
                         const double life)
    : CEffect(kHitLayer, kHitGroup, kHitDrawMask, 0.0, kHitRegisterFreeSlot),
      size(size),
      colour(colour),
      spread(spread),
      life(life) {
  this->position = *position;
}

bool CTwinkleBom::Update(const double dt) {
  if (started == 0) {
    started = 1;
    const float half = size / 2.0f;
    for (int i = 0; i < 2; ++i) {
      auto* const flash = new CBillboard(spawner::Desc(position, colour, {half, half}, DrawU() * HitTurn), HitParticleLayer, life);
      flash->half_size_channel = {ChannelLerp2, EaseSquareRoot, {size, size}, {}};
      spawner::SetEnvelope(*flash, 0.2f, 0.7f);
      flash->depth_test = 0;
      spawner::Hand(u"explo_00", flash);
    }
  }
  const double period = 0.15 * life;
  if (clock >= 0.6 * life && period != 0.0) {
    const double sparks = kTwinkleSparksPerTick * HitTicksIn(clock, dt, period);
    for (double i = 0.0; i < sparks; ++i) {
      D3DXVECTOR3 e;
      RandomDir3(&e);
      const float reach = std::sqrt(DrawU()) * spread;
      const float sigma = (0.05f + 0.35f * DrawU()) * size;
      const D3DXVECTOR3 from = position + e * reach * 0.5f;
      const D3DXVECTOR3 to = position + e * reach * 0.9f;
      auto* const spark = new CBillboard(spawner::Desc(from, colour, {sigma / 2.0f, sigma / 2.0f}), HitParticleLayer, 0.6 * life);
      spark->position_channel = {ChannelLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
      spark->half_size_channel = {ChannelLerp2, EaseSquareRoot, {sigma, sigma}, {}};
      spawner::SetEnvelope(*spark, 0.1f, 0.7f);
      spark->depth_test = 0;
      spawner::Hand(u"ball_02", spark);
    }
  }
  return clock < 0.9 * life;
}

UpperHitColours UpperHitExColours(const bool orange) {
  if (orange) return {0xC8C86432u, 0x00C86432u, 0x80C84146u, 0x00C84146u};
  return {0xC8643296u, 0x00643296u, 0x80964B96u, 0x00964B96u};
}

UpperHitColours UpperHitEx2Colours(const bool blue) {
  if (blue) return {0xC86464C8u, 0x006464C8u, 0x804641C8u, 0x004641C8u};
  return UpperHitExColours(true);
}

CUpperHitEx::CUpperHitEx(const float d, const float size, const D3DXVECTOR3* position, std::int32_t /*ignored*/,
                         const std::uint8_t rising, const std::uint8_t orange)
    : CEffect(kHitLayer, kHitGroup, kHitDrawMask, 0.0, kHitRegisterFreeSlot),
      d(d),
      size(size),
      rising(rising),
      orange(orange) {
  this->position = *position;
  const UpperHitColours colours = UpperHitExColours(orange != 0);
  SpawnBillboard2(u"circle_11", this->position, kHitRingLife, 3.0f * size, colours.ring, HitParticleLayer);
  if (rising != 0) MakeSmoke_580(this->position + D3DXVECTOR3(0.0f, size * 0.125f, 0.0f), 0xA0F0F0F0u, size);
  HitBalls balls;
  balls.ring_radius = 0.5f * size;
  balls.q = 0.25f * size;
  balls.rgb = colours.balls;
  balls.lateral = size * d * (rising != 0 ? 0.7f : 1.0f);
  balls.rise = rising != 0 ? 1.0f : -1.0f;
  SpawnHitBalls(this->position, balls);
  PlayHitSounds({u"ef073", u"ef060", u"ef061", u"ef064", u"ef933"});
}

bool CUpperHitEx::Update(const double dt) {
  const UpperHitColours colours = UpperHitExColours(orange != 0);
  const bool up = rising != 0;
  const bool whole = SendColumn(ticks, clock, dt, colours.bursts, [this, up](const float x) {
    const float along = position.x + d * size * (up ? 0.55f : 1.5f) * x;
    const float drop = 1.5f * size * std::sqrt(x);
    const float width = 0.75f * size + (0.35f * size - 0.75f * size) * x;
    return ColumnStep{{along, up ? position.y + drop : position.y - drop, position.z}, width};
  });
  if (!whole) return false;
  SprayStreaks(position, clock, dt, 0.35f * size, colours.streaks, (up ? 20.0f : 140.0f) * HitDegree * d);
  return true;
}

CUpperHitEx2::CUpperHitEx2(const float size, const D3DXVECTOR3* position, std::int32_t /*ignored*/,
                           const std::uint8_t blue)
    : CEffect(kHitLayer, kHitGroup, kHitDrawMask, 0.0, kHitRegisterFreeSlot), size(size), blue(blue) {
  this->position = *position;
  const UpperHitColours colours = UpperHitEx2Colours(blue != 0);
  SpawnBillboard2(u"circle_11", this->position, kHitRingLife, 10.0f * size, colours.ring, HitParticleLayer);
  MakeSmoke_580(this->position + D3DXVECTOR3(0.0f, size / 3.0f, 0.0f), 0xA0C8C8C8u, size / 3.0f * 6.0f);
  HitBalls balls;
  balls.ring_radius = size;
  balls.q = 0.5f * size;
  balls.rgb = colours.balls;
  SpawnHitBalls(this->position, balls);
  PlayHitSounds({u"ef073", u"ef060", u"ef061", u"ef803", u"ef064", u"ef077"});
}

bool CUpperHitEx2::Update(const double dt) {
  const UpperHitColours colours = UpperHitEx2Colours(blue != 0);
  const bool whole = SendColumn(ticks, clock, dt, colours.bursts, [this](const float x) {
    const float width = 1.5f * size + (0.7f * size - 1.5f * size) * x;
    return ColumnStep{{position.x, position.y + 3.0f * size * x, position.z}, width};
  });
  if (!whole) return false;
  SprayStreaks(position, clock, dt, 0.7f * size, colours.streaks, 0.0f);
  return true;
}

namespace {

// Ids 131 (rising, orange), 133 (falling, orange) and 156 (falling, purple): d is the request's
// parameter, which the row hands first.
CEffect* MakeUpperHitEx(const EffectRequest& request, const FactoryArgs& args) {
  const std::uint8_t rising = request.id == 131 ? 1 : 0;
  const std::uint8_t orange = request.id == 156 ? 0 : 1;
  return new CUpperHitEx(args.numbers[0], args.scale, &args.position, 0, rising, orange);
}

// Ids 609 (orange) and 659 (blue).
CEffect* MakeUpperHitEx2(const EffectRequest& request, const FactoryArgs& args) {
  return new CUpperHitEx2(args.scale, &args.position, 0, request.id == 659 ? 1 : 0);
}

// A recipe that hands nothing back, run with the whole request.
template <void (*Recipe)(const EffectRequest&)>
CEffect* RunRecipe(const EffectRequest& request, const FactoryArgs& /*args*/) {
  Recipe(request);
  return nullptr;
}

// Ids 136 and 153 hand back the recipe's lightning volt.
CEffect* MakeModelSet136(const EffectRequest& request, const FactoryArgs& /*args*/) {
  return MakeEffectModelSet_136(request);
}

// Ids 609 and 659: the skill's flash rings (two "circle_11" 0.08 s apart and a "circle_04", as
// the skill hits flash), the hit sparks of id 167 or 171 with the circle wave the plain hits
// pair them with (while the sparks' recipe is missing the rest still shows), then the larger
// rising hit. The id table gives only the pieces; the values are those of the like looks,
// scaled by the request's scale.
bool ComposeRisingHit(const EffectRequest& request, CEffect** /*returned*/) {
  const bool blue = request.id == 659;
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const D3DCOLOR flash = blue ? 0x646464C8u : 0x64C86432u;
  for (int k = 0; k < 2; ++k) {
    if (CBillboard* ring = SpawnBillboard(u"circle_11", p, 0.4, 2.0f * s, flash, HitParticleLayer)) ring->clock = -0.08 * k;
  }
  SpawnBillboard(u"circle_04", p, 0.4, 4.0f * s, 0x64FFFFFFu, HitParticleLayer);
  // The sparks' recipe takes the point, the size and a turn (here none).
  SpawnNamed(blue ? "efEffect::MakeParticles_171" : "efEffect::MakeParticles_167", p, s);
  SpawnCircleWave(p, blue ? 0xC85A5AE6u : 0xDCC85032u, s, 2, 1.0f, 0.0);
  new CUpperHitEx2(s, &p, 0, blue ? 1 : 0);
  return true;
}

}  // namespace

void InstallUpperHitMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::CUpperHitEx", MakeUpperHitEx);
  add_maker("efEffect::CUpperHitEx2", MakeUpperHitEx2);
  add_maker("efEffect::MakeEffectModelSet_130", RunRecipe<MakeEffectModelSet_130>);
  add_maker("efEffect::MakeEffectModel_132", RunRecipe<MakeEffectModel_132>);
  add_maker("efEffect::MakeSmoke_134", RunRecipe<MakeSmoke_134>);
  add_maker("efEffect::MakeSmoke_135", RunRecipe<MakeSmoke_135>);
  add_maker("efEffect::MakeEffectModelSet_136", MakeModelSet136);
  add_maker("efEffect::MakeEffectModelSet_151", RunRecipe<MakeEffectModelSet_151>);
  add_composition(609, ComposeRisingHit);
  add_composition(659, ComposeRisingHit);
}

}  // namespace tovrane::efEffect
