// The factory's dispatch by the id table and the rules its entries share.
#include "effect/factory/effect_factory.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/scene3d/effect_runtime.h"
#include "effect/classes/hits/smoke_test.h"
#include "effect/factory/factory_builtins.h"
#include "effect/sound/effect_sound.h"
#include "tlib/sys/log.h"

namespace tovrane {
namespace {

constexpr std::int32_t kFullVolume = 100;
constexpr std::int32_t kRegisterFreeSlot = 1;

// Built on first use and kept for the whole run, so the log-once rule holds across calls until
// ResetLoggedPlaceholderIds empties it.
std::set<std::int32_t>& LoggedPlaceholderIds() {
  static std::set<std::int32_t> ids;
  return ids;
}

// These ids get the placeholder even when the table has a row for them, and without a log line.
bool IsPlaceholderId(const std::int32_t id) { return id == 106 || id == 108 || id == 109; }

// The placeholder for an entry that cannot be built yet, logged once per id.
void StandIn(const EffectRequest& request) {
  // insert reports true only for a new id, so repeats skip the log but still show the placeholder.
  if (LoggedPlaceholderIds().insert(request.id).second) {
    LogPrintfA("CreateEffectById: id %d has no maker", request.id);
  }
  efEffect::MakePlaceholder(request);
}

// One maker call for a row of a single maker, its sounds after it.
CEffect* RunMakerRow(const efEffect::EffectIdRow& row, const EffectRequest& request, bool* made) {
  const efEffect::EffectMaker maker = row.maker != nullptr ? efEffect::FindEffectMaker(row.maker) : nullptr;
  // A missing maker is reported through made, not through the null result, because recipe makers
  // return null after doing their work.
  if (maker == nullptr) {
    *made = false;
    return nullptr;
  }
  *made = true;
  const efEffect::FactoryArgs args = efEffect::ArgsForRow(row, request, request.position);
  CEffect* effect = nullptr;
  if (row.combo_in_group_2) {
    // The lambda writes effect by reference, so the maker has to run before this call returns.
    efEffect::BuildInGroup2([&] { effect = maker(request, args); });
  } else {
    effect = maker(request, args);
  }
  efEffect::PlayEntrySounds(row);
  return effect;
}

}  // namespace

CEffect* CreateEffectById(const EffectRequest& request) {
  const efEffect::EffectIdRow* row = efEffect::EffectIdRowOf(request.id);
  // Unknown ids and the fixed placeholder ids leave here, before any maker lookup and without
  // logging.
  if (row == nullptr || IsPlaceholderId(request.id)) {
    efEffect::MakePlaceholder(request);
    return nullptr;
  }
  CEffect* effect = nullptr;
  bool made = false;
  if (const efEffect::EffectComposition composition = efEffect::FindEffectComposition(request.id)) {
    made = composition(request, &effect);
  } else if (row->kind != efEffect::EffectEntryKind::Composition) {
    effect = RunMakerRow(*row, request, &made);
  }
  if (!made) {
    StandIn(request);
    return nullptr;
  }
  // Null does not mean failure: a row not marked as returned hides its effect from the caller even
  // though it was created.
  return row->returned ? effect : nullptr;
}

CEffect* CreateEffectAt(const std::int32_t id, const D3DXVECTOR3& position, const float scale,
                        const D3DXVECTOR3* target) {
  EffectRequest request;
  request.id = id;
  request.position = position;
  // Without a target the request keeps its default one.
  if (target != nullptr) request.target = *target;
  request.scale = scale;
  return CreateEffectById(request);
}

CEffect* CreateEffectAtScale1(const std::int32_t id, const D3DXVECTOR3& position) {
  return CreateEffectAt(id, position, 1.0f, nullptr);
}

namespace efEffect {

// Factor 0.5, scale 2 and offset -1.5 give -0.5, which a floor of 0 raises to 0.
float ScaledSize(const float factor, const float scale, const float offset, const float floor) {
  return std::max(floor, factor * scale + offset);
}

FactoryArgs ArgsForRow(const EffectIdRow& row, const EffectRequest& request, const D3DXVECTOR3& position) {
  FactoryArgs args;
  args.position = position;
  args.scale = request.scale;
  args.colours[0] = row.colours[0];
  args.colours[1] = row.colours[1];
  std::size_t number = 0;
  std::size_t integer = 0;
  // Slots follow the order of the row's handed list, not the order of these tests, and the row's
  // constants come after them. Value 5 handed before constants 2, 0, 3 gives 5, 2, 0, 3.
  for (const RequestField field : row.handed) {
    if (field == RequestField::Value && number < 4) args.numbers[number++] = request.ValueAsFloat();
    if (field == RequestField::Extra && number < 4) args.numbers[number++] = request.extra;
    if (field == RequestField::ParamX && number < 4) args.numbers[number++] = request.param.x;
  }
  // Only trailing zeros are trimmed; a zero between constants keeps its slot so the later ones
  // stay in place.
  std::size_t constants = row.numbers.size();
  while (constants > 0 && row.numbers[constants - 1] == 0.0f) --constants;
  for (std::size_t i = 0; i < constants && number < 4; ++i) args.numbers[number++] = row.numbers[i];
  for (const std::int32_t constant : row.integers) {
    if (integer < 4) args.integers[integer++] = constant;
  }
  // The row's integers fill from the front; a handed variant takes the first slot after them.
  if (row.Hands(RequestField::Variant)) {
    // Finds the slot after the last non-zero integer: 7, 0, 0, 0 puts the variant in slot 1, and
    // all zeros put it in slot 0. With four non-zero integers the variant is dropped.
    std::size_t used = 4;
    while (used > 0 && row.integers[used - 1] == 0) --used;
    if (used < 4) args.integers[used] = request.variant;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    // A size with neither factor nor offset keeps its default. Only the first size uses the row's
    // floor; the others stop at 0.
    if (row.size_factors[i] != 0.0f || row.size_offsets[i] != 0.0f) {
      args.sizes[i] = ScaledSize(row.size_factors[i], request.scale, row.size_offsets[i], i == 0 ? row.size_floor : 0.0f);
    }
  }
  args.texture = row.texture;
  // A negative layer means the row sets none, and its register mode is then ignored too.
  if (row.layer >= 0) {
    args.layer = row.layer;
    args.register_mode = row.register_mode;
  }
  args.life = row.life;
  args.start = row.takes_start ? request.start : 0.0;
  return args;
}

void DelayEffect(CEffect* effect, const double delay) {
  // The clock has to climb from -delay to 0 before the effect's time begins. Null is accepted, so
  // a maker's result can be passed straight in.
  if (effect != nullptr) effect->clock = -delay;
}

void DelayParticle(CBillboard* particle, const double delay) {
  if (particle != nullptr) particle->clock = -delay;
}

void PlayEntrySounds(const EffectIdRow& row, const double delay) {
  for (std::size_t i = 0; i < row.SoundCount(); ++i) PlayEffectSound(row.sounds[i], kFullVolume, delay);
}

// The switch is shared state and stays as set until the next call, so whoever turns it on must
// turn it off again.
void SetCreateInGroup2(const bool on) { core::effect_table_state().join_group_2 = on ? 1 : 0; }

void MakePlaceholder(const EffectRequest& request) {
  // The smoke takes only the position and scale, so a placeholder looks the same for every id.
  CEffect* smoke = CreateSmokeTest(request.position, request.scale);
  RegisterEffect(smoke, kRegisterFreeSlot);
}

void ResetLoggedPlaceholderIds() { LoggedPlaceholderIds().clear(); }

}  // namespace efEffect
}  // namespace tovrane
