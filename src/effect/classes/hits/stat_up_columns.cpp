// The stat-up columns' tubes and motes, their recipes and their makers.
#include "effect/classes/hits/stat_up_columns.h"

#include <cmath>

#include "effect/channels/channels.h"
#include "effect/classes/elements/element_effect.h"
#include "effect/classes/hits/flare_tube.h"
#include "effect/classes/hits/upper_hit_parts.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/spawner_parts.h"
#include "effect/runtime/effect_ticks.h"

namespace tovrane::efEffect {
namespace {

using spawner::Desc;
using spawner::DrawU;
using spawner::WithAlpha;


// Builds a column from two streams, flare tubes and motes, that a CUpper emits on separate periods
// from the same clock until its mote count ends it. Factory requests arrive either at MakeUpper,
// which passes the row's arguments straight to one column, or at RunUpperRecipe, which runs a
// fixed recipe that makes one column or six. The colour counters live outside the columns, so
// columns running together take turns in the same cycle.
constexpr double kTubePeriod = 0.05;
constexpr double kMotePeriod = 0.005;
constexpr double kMoteLife = 0.3;
constexpr std::int32_t kMostUpperMotes = 60;
constexpr std::int32_t kUpperCyclingLayer = 5;
const D3DXVECTOR3 kUpperUp(0.0f, 1.0f, 0.0f);

// The colours a black column on layer 5 cycles through (red, green, blue), and the counters of
// the next one for tubes and for motes, shared by every column.
constexpr D3DCOLOR kUpperCyclingColours[] = {0xC83232u, 0xC86432u, 0x969632u, 0x32C832u, 0x5FBEFFu, 0x3232C8u, 0x643296u};
// Has to equal the length of the table above: a larger number would index past its end, a smaller
// one would leave the last colours out.
constexpr std::int32_t kUpperCyclingCount = 7;
std::int32_t tube_colour_counter = 0;
std::int32_t mote_colour_counter = 0;

// Replaces only the red, green and blue and keeps the alpha: with the counter at 0, 0xC8000000 on
// layer 5 becomes 0xC8C83232 and the counter moves to 1; after 6 it wraps to 0. Any other layer or
// a colour that is not black comes back unchanged and leaves the counter where it was.
D3DCOLOR PickUpperColour(const D3DCOLOR colour, const std::int32_t layer, std::int32_t& counter) {
  if (layer != kUpperCyclingLayer || (colour & 0x00FFFFFFu) != 0) return colour;
  const D3DCOLOR picked = (colour & 0xFF000000u) | kUpperCyclingColours[counter];
  counter = (counter + 1) % kUpperCyclingCount;
  return picked;
}

// A streak flying out and up from a ring around the foot, turned along its flight.
void SpawnUpperMote(const D3DXVECTOR3& foot, const D3DCOLOR colour, const float size, const float height,
               const std::int32_t layer) {
  // Each random draw has a statement of its own, which fixes the order in which the shared
  // generator is used; moving one changes which value every later draw gets.
  const float w = (0.4f + 0.4f * DrawU()) * size;
  const float k = 0.3f + 0.7f * DrawU();
  const float b = HitTurn * DrawU();
  const float q = k * size;
  const D3DXVECTOR3 from = foot + D3DXVECTOR3(q * std::cos(b), 0.0f, q * std::sin(b));
  const float rise = (1.0f + 0.5f * DrawU()) * size * height;
  const D3DXVECTOR3 mid = foot + D3DXVECTOR3(1.25f * q * std::cos(b), rise, 1.25f * q * std::sin(b));
  // Carries the line from the start through mid to three times its length. With q = 1 and rise = 1
  // the mote starts at radius 1 on the ground, passes radius 1.25 at height 1 and ends at radius
  // 1.75 at height 3.
  const D3DXVECTOR3 to = mid + 2.0f * (mid - from);
  auto* const mote = new CPrimitive(Desc(from, colour, {0.6f * w, 2.0f * w}), layer, 0, &kUpperUp, 0, kMoteLife);
  mote->position_channel = {ChannelLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  spawner::SetEnvelope(*mote, 0.2f, 0.8f);
  // The direction comes from the whole path, so it must be worked out after both ends are known
  // and before the mote is handed over.
  const D3DXVECTOR3 flight = to - from;
  D3DXVec3Normalize(&mote->direction, &flight);
  mote->align = 1;
  mote->face_camera = 1;
  spawner::Hand(u"ball_02", mote);
}

}  // namespace

CUpper::CUpper(const D3DXVECTOR3* position, const D3DCOLOR colour, const float height, const std::uint8_t play_sounds,
               const std::int32_t particle_layer, const float size)
    : CEffect(element::kLayer, element::kGroup, element::kDrawMask, 0.0, element::kRegisterFreeSlot),
      size(size),
      colour(colour),
      height(height == 0.0f ? 1.0f : height),
      particle_layer(particle_layer) {
  this->position = *position;
  if (play_sounds != 0) PlayHitSounds({u"ef064", u"ef109", u"ef802"});
}

void CUpper::SetPosition(const D3DXVECTOR3* new_position) { position = *new_position; }

bool CUpper::Update(const double dt) {
  const std::int32_t tubes = TicksOfPeriod(clock, dt, kTubePeriod);
  for (std::int32_t i = 0; i < tubes; ++i) {
    const D3DCOLOR picked = PickUpperColour(colour, particle_layer, tube_colour_counter);
    // Tubes get four fifths of the column's alpha, 200 becoming 160, while motes keep all of it.
    // The colour is picked first, since the pick carries the alpha over.
    const auto alpha = static_cast<std::uint32_t>((picked >> 24) * 0.8);  // truncated
    SpawnFlareTube(position, WithAlpha(picked, alpha), size, height, particle_layer, EaseLinear);
  }
  const std::int32_t ticks = TicksOfPeriod(clock, dt, kMotePeriod);
  for (std::int32_t i = 0; i < ticks; ++i) {
    SpawnUpperMote(position, PickUpperColour(colour, particle_layer, mote_colour_counter), size, height, particle_layer);
    // The count, not the clock, ends the column, so it makes exactly 60 motes at any frame rate. A
    // long frame of 100 ticks stops at the 60th and drops the rest; the tubes of that frame are
    // already out, because their loop runs first.
    if (++motes >= kMostUpperMotes) return false;
  }
  return true;
}

namespace {

constexpr std::int32_t kUpperRecipeLayer = 5;
constexpr std::int32_t kUpperBatchLayer = 2;
constexpr std::int32_t kUpperBatches = 3;
constexpr double kUpperBatchStep = 0.3;

// The pointer is not kept, because the constructor registers the column. Layer 5 is the cycling
// layer, but the recipes calling this pass non-black colours, which stay as given.
void MakeUpperColumn(const D3DXVECTOR3* position, const float size, const D3DCOLOR colour) {
  new CUpper(position, colour, 1.0f, 1, kUpperRecipeLayer, size);
}

// Three batches, each a black and a coloured column without their own sounds, 0.3 s apart.
void MakeUpperBatches(const D3DXVECTOR3* position, const float size, const float height, const D3DCOLOR second) {
  for (std::int32_t i = 0; i < kUpperBatches; ++i) {
    for (const D3DCOLOR colour : {0xC8000000u, second}) {
      // On layer 2 the black column stays black; on layer 5 its colour would be swapped for one
      // from the cycle.
      auto* const column = new CUpper(position, colour, height, 0, kUpperBatchLayer, size);
      // A negative clock holds a batch back: the three start at 0, -0.3 and -0.6 s.
      column->clock = -kUpperBatchStep * i;
    }
  }
}

}  // namespace

void MakeUpper_41(const D3DXVECTOR3* position, const float size) { MakeUpperColumn(position, size, 0xC8C85032u); }

void MakeUpper_42(const D3DXVECTOR3* position, const float size) { MakeUpperColumn(position, size, 0xC8C83232u); }

void MakeUpper_45(const D3DXVECTOR3* position, const float size) { MakeUpperColumn(position, size, 0xC8FFFFFFu); }

void MakeUpper_460(const D3DXVECTOR3* position, const float size) {
  MakeUpperBatches(position, size, 1.0f, 0xC8C85032u);
  // Played once here for the whole set, since each of the six columns is made with its sounds off.
  PlayHitSounds({u"ef026", u"ef098"});
}

void MakeUpper_729(const D3DXVECTOR3* position, const float size) {
  MakeUpperBatches(position, size, 0.3f, 0xC8C83232u);
  PlayHitSounds({u"ef026", u"ef098", u"sb022", u"sb023"});
}

namespace {

constexpr std::int32_t kFirstUpperIfZeroId = 350;
constexpr std::int32_t kLastUpperIfZeroId = 354;

// Ids 350-354 build their column only when the request's value is 0.
CEffect* MakeUpper(const EffectRequest& request, const FactoryArgs& args) {
  const bool conditional = request.id >= kFirstUpperIfZeroId && request.id <= kLastUpperIfZeroId;
  // Leaves before the column is constructed, so a refused request makes no sound either.
  if (conditional && request.ValueAsFloat() != 0.0f) return nullptr;
  // The sound switch is reduced to 0 or 1 before it narrows to eight bits; a plain cast would turn
  // 256 into 0 and silence the column.
  return new CUpper(&args.position, args.colours[0], args.numbers[0], args.integers[0] != 0 ? 1 : 0, args.integers[1],
                    args.sizes[0]);
}

// Wraps a recipe in the signature a maker needs, with the recipe fixed at compile time. The result
// is null even though columns were made: they are registered already and no single one stands for
// the recipe.
template <void (*Recipe)(const D3DXVECTOR3*, float)>
CEffect* RunUpperRecipe(const EffectRequest& /*request*/, const FactoryArgs& args) {
  Recipe(&args.position, args.scale);
  return nullptr;
}

}  // namespace

void InstallStatUpMakers(const AddEffectMaker& add_maker, const AddEffectComposition& /*add_composition*/) {
  add_maker("efEffect::CUpper", MakeUpper);
  add_maker("efEffect::MakeUpper_41", RunUpperRecipe<MakeUpper_41>);
  add_maker("efEffect::MakeUpper_42", RunUpperRecipe<MakeUpper_42>);
  add_maker("efEffect::MakeUpper_45", RunUpperRecipe<MakeUpper_45>);
  add_maker("efEffect::MakeUpper_460", RunUpperRecipe<MakeUpper_460>);
  add_maker("efEffect::MakeUpper_729", RunUpperRecipe<MakeUpper_729>);
}

namespace test {

// The counters outlast every column, so without this the first colour a test sees would depend on
// what ran before it.
void ResetUpperColourCounters() {
  tube_colour_counter = 0;
  mote_colour_counter = 0;
}

}  // namespace test
}  // namespace tovrane::efEffect
