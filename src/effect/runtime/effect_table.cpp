// The table's placement operations, the update of one effect and of the whole table, and
// clearing it.
#include "effect/runtime/effect_table.h"

#include "core/scene3d/effect_runtime.h"
#include "effect/motion/effect_motion.h"
#include "effect/runtime/effect_probe.h"
#include "effect/runtime/sound_cooldown.h"

namespace tovrane {

namespace {

// Constant-initialised, so effects made by other static initialisers find it ready.
constinit EffectTable the_table;

// One step of one effect with the table and the core's shared switches looked up by the
// caller; the inherited percentage is the effect's on return and the caller puts it back.
[[gnu::always_inline]] inline bool Step(EffectTable& table, core::effect_table_state_t& shared, CEffect* const effect) {
  const std::uint32_t group = effect->group_mask;
  double dt = (group & static_cast<std::uint32_t>(shared.running_group_mask)) ? table.time_step : 0.0;
  double clock = effect->clock;
  if (clock < 0.0) {
    clock += dt;
    effect->clock = clock;
    if (clock < 0.0) return true;  // still waiting
    clock = 0.0;
  }
  const bool started = effect->flags & EffectStarted;
  if (!started) dt = 0.0;  // the first update is one with 0
  // What the effect creates in its update joins its group 2 and inherits its percentage.
  if (group & 2) shared.join_group_2 = 1;
  table.inherited_percentage = effect->percentage;
  effect->clock = clock + dt;
  const bool alive = effect->Update(dt);
  if (alive) {
    if (!started) effect->flags |= EffectStarted;
  } else {
    if (auto* const probe = efEffect::test::installed_effect_probe) probe->EffectEnded(*effect);
    if (effect->flags & EffectOwnedElsewhere) {
      UnregisterEffect(effect);
      effect->flags |= EffectStarted;
    } else {
      delete effect;  // the destructor frees its slot
    }
  }
  // Cleared, not restored: callers that set it around their own creations do so outside the loop.
  shared.join_group_2 = 0;
  return alive;
}

}  // namespace

EffectTable& EffectTable::Instance() { return the_table; }

std::int32_t EffectTable::LiveCount(const std::int32_t layer) const {
  return layer >= 0 && layer < EffectLayerCount ? live_counts[layer] : 0;
}

std::int32_t EffectTable::Allocate(CEffect* const effect) {
  EffectTable& table = Instance();
  if (table.free_indices.empty()) return AppendIndex(effect);
  const std::int32_t index = table.free_indices.back();
  table.free_indices.pop_back();
  table.entries[index] = effect;
  return index;
}

void EffectTable::Append(CEffect* const effect) { Instance().entries.push_back(effect); }

std::int32_t EffectTable::AppendIndex(CEffect* const effect) {
  const auto index = static_cast<std::int32_t>(Instance().entries.size());
  Append(effect);
  return index;
}

std::int32_t EffectTable::InsertFront(CEffect* const effect) {
  EffectTable& table = Instance();
  table.entries.insert(table.entries.begin(), effect);
  for (std::int32_t& index : table.free_indices) ++index;
  for (std::size_t slot = 1; slot < table.entries.size(); ++slot) {
    if (CEffect* const moved = table.entries[slot]) ++moved->table_index;
  }
  return 0;
}

void EffectTable::Release() {
  EffectTable& table = Instance();
  table.entries = {};
  table.free_indices = {};
}

bool UpdateEffect(CEffect* const effect) {
  if (!effect) return false;
  const std::int32_t outer_percentage = the_table.inherited_percentage;
  const bool alive = Step(the_table, core::effect_table_state(), effect);
  the_table.inherited_percentage = outer_percentage;
  return alive;
}

bool UpdateAllEffects(const double dt) {
  efEffect::EffectMotion& motion = effect_motion_instance();
  motion.Advance(dt);
  motion.Apply();
  EffectTable& table = the_table;
  core::effect_table_state_t& shared = core::effect_table_state();
  table.time_step = dt;
  // Effects appended during the loop are first updated next frame.
  const std::size_t count = table.entries.size();
  const std::int32_t outer_percentage = table.inherited_percentage;
  for (std::size_t i = 0; i < count && i < table.entries.size(); ++i) {
    if (CEffect* const effect = table.entries[i]) Step(table, shared, effect);
  }
  // Between two steps nothing reads it, so it is put back once.
  table.inherited_percentage = outer_percentage;
  if (table.time_step != 0.0) efEffect::CountDownSoundCooldowns(table.time_step);
  table.time_step = 0.0;
  return true;
}

void ClearAllEffects() {
  EffectTable& table = EffectTable::Instance();
  // Destructors may register new effects; they are cleared too, until a pass finds none.
  for (bool found = true; found;) {
    found = false;
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
      CEffect* const effect = table.entries[i];
      if (!effect) continue;
      found = true;
      if (auto* const probe = efEffect::test::installed_effect_probe) probe->EffectEnded(*effect);
      // An effect owned elsewhere is its owner's to delete.
      if (effect->flags & EffectOwnedElsewhere) {
        UnregisterEffect(effect);
      } else {
        delete effect;
      }
    }
  }
  EffectTable::Release();
  efEffect::SoundCooldowns().clear();
  table.inherited_percentage = 100;
  effect_motion_instance().Reset();
}

}  // namespace tovrane
