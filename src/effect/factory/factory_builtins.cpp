// The factory's own makers (the pop-ups, the thunder ball, the placeholder) and the
// compositions whose every constant the id table gives: the repeated burst (154), the charge
// rings (6), the fire breaths (216-219), the burning ground run ahead (282-283), the combo
// coloured by value (331) and the enchantments (372, 675). Their pieces are found by name; a
// composition missing one makes nothing.
#include "effect/factory/factory_builtins.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

#include "effect/classes/elements/blast_makers.h"
#include "effect/classes/elements/circle_makers.h"
#include "effect/classes/elements/cut_in.h"
#include "effect/classes/elements/fire_makers.h"
#include "effect/classes/elements/hit_recipe_makers.h"
#include "effect/classes/elements/screen_fade.h"
#include "effect/classes/elements/special_fire_makers.h"
#include "effect/classes/elements/wind_makers.h"
#include "effect/classes/hits/bubbles_blood.h"
#include "effect/classes/hits/drains.h"
#include "effect/classes/hits/fire.h"
#include "effect/classes/hits/knife_skill_makers.h"
#include "effect/classes/hits/laser_curse_strike.h"
#include "effect/classes/hits/point_cure.h"
#include "effect/classes/hits/smoke_test.h"
#include "effect/classes/hits/stat_up_columns.h"
#include "effect/classes/hits/upper_hits.h"
#include "effect/classes/specials/popup.h"
#include "effect/factory/effect_factory.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/particles/spawner_makers.h"
#include "effect/sound/effect_sound.h"
#include "tlib/sys/random.h"

namespace tovrane::efEffect {
namespace {

// Supplies makers and compositions and hands them to the registry through the two callbacks of
// InstallFactoryMakers. A composition first checks that its pieces have makers, then fills the
// arguments from the id's row or by hand and calls the makers in turn; with the check up front, a
// false return means nothing was made. Pieces are delayed either by a negative start clock in the
// arguments or by DelayEffect on the made effect. Compositions that hand an effect back write it
// to returned, and the others leave that pointer untouched.
constexpr std::int32_t kFullVolume = 100;

// Dereferences without a check, so the id must have a row (1 to 733). Callers pass a constant or
// the id they were registered under.
const EffectIdRow& RowOf(const std::int32_t id) { return *EffectIdRowOf(id); }

// Whether every named piece has a maker (each missing name is logged once by the look-up).
bool PiecesReady(const std::initializer_list<const char*> names) {
  bool ready = true;
  // The look-up stands left of the && so that it runs for every name; the other way round, the
  // first missing name would keep later ones out of the log.
  for (const char* name : names) ready = FindEffectMaker(name) != nullptr && ready;
  return ready;
}

// Works on the top byte alone and rounds down: 0xc8c86432 has alpha 200, which becomes 100, giving
// 0x64c86432.
std::uint32_t HalveAlpha(const std::uint32_t colour) {
  return (colour & 0x00FFFFFFu) | (((colour >> 24) / 2u) << 24);
}

CEffect* MakePopup(const EffectRequest& request, const FactoryArgs& args) {
  const std::int32_t kind = args.integers[0];
  // The two label kinds are built from the point and the kind alone. The other kinds also take the
  // request's value as a signed integer and a flag telling whether extra has any bit set.
  if (kind == PopupMissLabel || kind == PopupLevelUpLabel) return new CPopup(&args.position, kind);
  return new CPopup(&args.position, request.ValueAsInt(), kind, request.ExtraBitsSet());
}

CEffect* MakeThunderBall(const EffectRequest& /*request*/, const FactoryArgs& args) {
  return CThunderBall::Create(args.position, static_cast<std::uint8_t>(args.integers[0]), args.life, args.numbers[0],
                              args.sizes[0]);
}

CEffect* MakeSmokeTest(const EffectRequest& /*request*/, const FactoryArgs& args) {
  return CreateSmokeTest(args.position, args.scale);
}

// Id 154: the burst once at the position, then trunc(value) - 1 more at random offsets, each
// 0.05 s after the one before, each with its sound.
bool ComposeRepeatedBurst(const EffectRequest& request, CEffect** /*returned*/) {
  constexpr const char* kBurst = "efEffect::MakeParticles_154";
  if (!PiecesReady({kBurst})) return false;
  const EffectMaker burst = FindEffectMaker(kBurst);
  const EffectIdRow& row = RowOf(154);
  EffectRequest copy = request;
  // The caller's value is the number of bursts, so the maker gets a copy carrying its own value
  // and extra. The count below has to come from request, since copy now holds 90.
  copy.SetValue(90.0f);
  copy.extra = 3.0f;
  burst(copy, ArgsForRow(row, copy, copy.position));
  PlayEffectSound(row.sounds[0], kFullVolume, 0.0);
  const std::int32_t repeats = RequestRounds(request.ValueAsFloat());
  // Starts at 1 because the first burst is already made. With repeats at 3, k runs 1 and 2, for
  // delays of 0.05 s and 0.1 s; with repeats at 1 or less nothing is added.
  for (std::int32_t k = 1; k < repeats; ++k) {
    // Drawing in two statements fixes the order of the random numbers; as arguments of one call
    // their order would be unspecified.
    const float dx = random_float({-0.5f, 0.5f}) * request.scale;
    const float dy = random_float({-1.0f, 1.0f}) * request.scale;
    // Offsets are taken from the request's position, not from the previous copy, so the bursts
    // scatter around one point and do not wander.
    copy.position = request.position + D3DXVECTOR3(dx, dy, 0.0f);
    // Start clocks delay when negative while the sound takes a positive delay, hence the opposite
    // signs for the same moment. It is set before ArgsForRow reads the copy.
    copy.start = -0.05 * k;
    burst(copy, ArgsForRow(row, copy, copy.position));
    PlayEffectSound(row.sounds[1], kFullVolume, 0.05 * k);
  }
  return true;
}

// Id 6: two rounds of two small rings, a large ring and a gathering, coloured by variant.
bool ComposeCharge(const EffectRequest& request, CEffect** /*returned*/) {
  constexpr const char* kBillboard = "efEffect::SpawnBillboard";
  constexpr const char* kConcentrate = "efEffect::CConcentrate";
  if (!PiecesReady({kBillboard, kConcentrate})) return false;
  static constexpr std::uint32_t kPalette[] = {0x64c85050u, 0x646464c8u, 0x5064fa14u,
                                               0x64969632u, 0x78643296u, 0x64c86432u};
  // Variants 1 to 6 index the palette from 0; any other variant gets white with the same 0x64
  // alpha.
  const std::uint32_t colour = request.variant >= 1 && request.variant <= 6 ? kPalette[request.variant - 1] : 0x64ffffffu;
  const EffectMaker billboard = FindEffectMaker(kBillboard);
  const EffectMaker concentrate = FindEffectMaker(kConcentrate);
  for (int j = 0; j < 2; ++j) {
    FactoryArgs small;
    small.position = request.position;
    small.scale = request.scale;
    small.texture = u"circle_11";
    small.sizes[0] = 40.0f * request.scale;
    small.life = 0.4;
    small.colours[0] = colour;
    small.layer = 5;
    for (int i = 0; i < 2; ++i) {
      // Both loops add to the delay, so the four small rings start at 0, 0.08, 0.1 and 0.18 s.
      small.start = -0.08 * i - 0.1 * j;
      billboard(request, small);
    }
    // Copied after the inner loop, so it keeps the life and layer but also the last small ring's
    // start, which has to be set again below.
    FactoryArgs large = small;
    large.texture = u"circle_04";
    large.sizes[0] = 80.0f * request.scale;
    large.colours[0] = 0x64ffffffu;
    large.start = -0.1 * j;
    billboard(request, large);
    // Built from fresh defaults, so the rings' texture and life do not carry over to the
    // gathering.
    FactoryArgs gather;
    gather.position = request.position;
    gather.scale = request.scale;
    gather.colours[0] = 0x786464c8u;
    gather.sizes[0] = 40.0f * request.scale;
    gather.numbers[0] = 0.2f;
    gather.layer = 5;
    gather.integers[0] = 5;
    // The gathering's start stays 0 in its arguments; its delay is put on the made effect instead,
    // and DelayEffect accepts a null one.
    DelayEffect(concentrate(request, gather), 0.1 * j);
  }
  return true;
}

// Ids 216-219: max(1, trunc(value / 0.2)) breaths from the position to the target, 0.2 s apart.
bool ComposeFireBreaths(const EffectRequest& request, CEffect** /*returned*/) {
  // Four ids share this function, so the row, and with it the maker and sounds, is picked by the
  // request's id.
  const EffectIdRow& row = RowOf(request.id);
  if (!PiecesReady({row.maker})) return false;
  const EffectMaker breath = FindEffectMaker(row.maker);
  FactoryArgs args = ArgsForRow(row, request, request.position);
  const D3DXVECTOR3 path = request.target - request.position;
  // Replaces whatever the row put in the first number. A path 250 long gives 2.5, and all breaths
  // share it.
  args.numbers[0] = D3DXVec3Length(&path) / 100.0f;  // the flight time
  // A value of 0.5 gives 2.5, cut to 2 breaths at 0 and 0.2 s; a value of 0 still gives one
  // breath.
  const std::int32_t breaths =
      std::max(RequestRounds(request.ValueAsFloat() / 0.2f), 1);
  for (std::int32_t k = 0; k < breaths; ++k) DelayEffect(breath(request, args), 0.2 * k);
  PlayEntrySounds(row);
  return true;
}

// Ids 282-283: the burning ground, run ahead at 60 steps a second while its base sinks to 0.
bool ComposeGroundFire(const EffectRequest& request, CEffect** returned) {
  const EffectIdRow& row = RowOf(request.id);
  if (!PiecesReady({row.maker})) return false;
  CEffect* fire = FindEffectMaker(row.maker)(request, ArgsForRow(row, request, request.position));
  *returned = fire;
  // A null effect still returns true, because false is kept for a missing maker.
  if (fire == nullptr) return true;
  const bool small = request.id == 282;
  // Steps and base height belong together: 36 steps of 1/60 s make 0.6 s for a drop of 0.6, and
  // 180 steps make 3 s for a drop of 3. Changing one alone would leave the base short of the
  // ground or below it.
  const int steps = small ? 36 : 180;
  const double base = small ? 0.6 : 3.0;
  constexpr double kStep = 1.0 / 60.0;
  for (int i = 0; i < steps; ++i) {
    // Height and clock are moved before Update, so each step runs with the base where it stood at
    // that moment.
    fire->position.y = static_cast<float>(base - i / 60.0);
    fire->clock += kStep;
    fire->Update(kStep);
  }
  // The last pass leaves the base one step high (0.6 - 35/60 is about 0.017), so it is put on 0
  // here. The request's own y does not survive.
  fire->position.y = 0.0f;
  return true;
}

// Id 331: a combo in group 2 whose two colours trunc(value) picks.
bool ComposeValueCombo(const EffectRequest& request, CEffect** /*returned*/) {
  const EffectIdRow& row = RowOf(331);
  if (!PiecesReady({row.maker})) return false;
  static constexpr std::uint32_t kColours[6][2] = {
      {0x64c86432u, 0x78c83232u}, {0x646464c8u, 0x783232c8u}, {0x6464fa14u, 0x78145014u},
      {0x64969632u, 0x78502814u}, {0x64643296u, 0x7828143cu}, {0x64c86432u, 0x78502814u}};
  FactoryArgs args = ArgsForRow(row, request, request.position);
  // Truncated, so 2.7 picks the second pair, and NaN or a negative gives 0.
  const std::int32_t pick = SaturatingCount(request.ValueAsFloat());
  // Outside 1 to 6 the colours that ArgsForRow took from the row stand.
  if (pick >= 1 && pick <= 6) {
    args.colours[0] = kColours[pick - 1][0];
    args.colours[1] = kColours[pick - 1][1];
  }
  args.integers[0] = 1;
  args.integers[1] = 5;
  const EffectMaker combo = FindEffectMaker(row.maker);
  // The switch is cleared afterwards, not restored, so a caller that had set it finds it off.
  BuildInGroup2([&] { combo(request, args); });
  PlayEntrySounds(row);
  return true;
}

// A stat-up column: colour, factor, its sounds on, the last integer 5.
FactoryArgs UpperArgs(const EffectRequest& request, const std::uint32_t colour, const float factor) {
  FactoryArgs args;
  args.position = request.position;
  args.scale = request.scale;
  args.colours[0] = colour;
  args.numbers[0] = factor;
  args.integers[0] = 1;
  args.integers[1] = 5;
  args.sizes[0] = request.scale;
  return args;
}

// Id 372: the stat-up column only when value is exactly 0, then the returned enchantment.
bool ComposeEnchantment(const EffectRequest& request, CEffect** returned) {
  constexpr const char* kUpper = "efEffect::CUpper";
  constexpr const char* kEnchant = "efEffect::CEffectEnchant";
  if (!PiecesReady({kUpper, kEnchant})) return false;
  // The comparison also accepts -0.0, while NaN skips the column.
  if (request.ValueAsFloat() == 0.0f) FindEffectMaker(kUpper)(request, UpperArgs(request, 0xc8000000u, request.extra));
  FactoryArgs enchant;
  enchant.position = request.position;
  enchant.scale = request.scale;
  enchant.colours[0] = 0x64000000u;
  // Extra multiplies the scale here: extra 2 at scale 1.5 gives size 3, and extra 0 gives size 0.
  enchant.sizes[0] = request.extra * request.scale;
  *returned = FindEffectMaker(kEnchant)(request, enchant);
  return true;
}

// Id 675: combo and stat-up column in group 2, the switch cleared, then the returned
// enchantment, whose group is 1 whatever the caller had set.
bool ComposeVariantEnchantment(const EffectRequest& request, CEffect** returned) {
  constexpr const char* kCombo = "efEffect::CCombo";
  constexpr const char* kUpper = "efEffect::CUpper";
  constexpr const char* kEnchant = "efEffect::CEffectEnchant";
  if (!PiecesReady({kCombo, kUpper, kEnchant})) return false;
  std::uint32_t first = 0xc832c832u;
  std::uint32_t second = 0x78145014u;
  // Variants without a case keep the two colours set above.
  switch (request.variant) {
    case 1: first = 0xc8c86432u, second = 0x78c83232u; break;
    case 4: first = 0xc8969632u, second = 0x78502814u; break;
    case 5: first = 0xc8643296u, second = 0x7828143cu; break;
    case 7: first = 0xc86464c8u, second = 0x783232c8u; break;
    default: break;
  }
  // The column takes the first colour at full alpha while the combo and the enchantment take it
  // halved: for variant 1, 0xc8c86432 against 0x64c86432.
  BuildInGroup2([&] {
    FactoryArgs combo;
    combo.position = request.position;
    combo.scale = request.scale;
    combo.colours[0] = HalveAlpha(first);
    combo.colours[1] = second;
    combo.integers[0] = 1;
    combo.integers[1] = 5;
    FindEffectMaker(kCombo)(request, combo);
    FindEffectMaker(kUpper)(request, UpperArgs(request, first, request.scale / 3.0f));
  });
  FactoryArgs enchant;
  enchant.position = request.position;
  enchant.scale = request.scale;
  enchant.colours[0] = HalveAlpha(first);
  enchant.sizes[0] = request.scale;
  *returned = FindEffectMaker(kEnchant)(request, enchant);
  return true;
}

}  // namespace

// The registry's callbacks assign by key, so the order of calls matters when two add the same name
// or id: the later one replaces the earlier, and a family can override the factory's own entries
// above it.
void InstallFactoryMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
  add_maker("efEffect::CPopup", MakePopup);
  add_maker("CThunderBall", MakeThunderBall);
  add_maker("efEffect::CreateSmokeTest", MakeSmokeTest);
  add_composition(6, ComposeCharge);
  add_composition(154, ComposeRepeatedBurst);
  // One function serves all four ids and tells them apart by the request's id, as 282 and 283 do
  // below.
  for (std::int32_t id = 216; id <= 219; ++id) add_composition(id, ComposeFireBreaths);
  add_composition(282, ComposeGroundFire);
  add_composition(283, ComposeGroundFire);
  add_composition(331, ComposeValueCombo);
  add_composition(372, ComposeEnchantment);
  add_composition(675, ComposeVariantEnchantment);
  // The effect families, each adding its makers by the id table's names.
  InstallFadeMakers(add_maker, add_composition);
  InstallSpawnerMakers(add_maker, add_composition);
  InstallUpperHitMakers(add_maker, add_composition);
  InstallPointCureMakers(add_maker, add_composition);
  InstallStatUpMakers(add_maker, add_composition);
  InstallLaserCurseStrikeMakers(add_maker, add_composition);
  InstallBlastMakers(add_maker, add_composition);
  InstallKnifeSkillMakers(add_maker, add_composition);
  InstallCutInMakers(add_maker, add_composition);
  InstallBubbleBloodMakers(add_maker, add_composition);
  InstallDrainMakers(add_maker, add_composition);
  InstallHitRecipeMakers(add_maker, add_composition);
  InstallWindMakers(add_maker, add_composition);
  InstallFireMakers(add_maker, add_composition);
  InstallCircleMakers(add_maker, add_composition);
  InstallMolotovMakers(add_maker, add_composition);
  InstallSpecialFireMakers(add_maker, add_composition);
}

}  // namespace tovrane::efEffect
