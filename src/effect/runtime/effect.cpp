// The effect base: construction with the table's switches, the default slots, and
// registration by mode.
#include "effect/runtime/effect.h"

#include "core/scene3d/effect_runtime.h"
#include "effect/runtime/effect_probe.h"
#include "effect/runtime/effect_table.h"

namespace tovrane {
namespace {

// Step sets the switch while an effect of group 2 updates, so what that effect creates pauses and
// runs with it. The mask is replaced, not combined: 1 becomes 2, while all ones passes through
// unchanged.
std::uint32_t GroupOfNewEffect(const std::uint32_t group_mask) {
  if (!core::effect_table_state().join_group_2 || group_mask == 0xFFFFFFFFu) return group_mask;
  return 2;
}

}  // namespace

CEffect::CEffect(const std::int32_t layer, const std::uint32_t group_mask, const std::uint32_t draw_mask,
                 const double start_clock, const std::int32_t register_mode)
    : layer(layer),
      group_mask(GroupOfNewEffect(group_mask)),
      draw_mask(draw_mask),
      percentage(EffectTable::Instance().inherited_percentage),
      clock(start_clock) {
  // Comes after the initialisers because registration reads layer and flags. The derived part does
  // not exist yet, so nothing reached from here may rely on its overrides.
  if (register_mode != 0) RegisterEffect(this, register_mode);
}

CEffect::~CEffect() {
  // Empties the slot before the memory goes, so the table keeps no pointer to a dead effect. The
  // flag is already clear for an effect that the table let go of earlier.
  if (flags & EffectRegistered) UnregisterEffect(this);
}

// The setters do nothing by default, so a caller may send any of them to an effect that has no use
// for the value.
void CEffect::SetPosition(const D3DXVECTOR3*) {}
void CEffect::SetFloat(float) {}
void CEffect::SetInt(std::int32_t) {}
void CEffect::SetFlag(std::int32_t) {}
void CEffect::SetBool(std::int32_t, std::int32_t) {}
void CEffect::SetPair(std::int32_t, std::int32_t) {}
bool CEffect::Draw() { return true; }
bool CEffect::Test(std::int32_t) { return true; }
void CEffect::AppendPoints(std::vector<EffectPoint>*) {}

void RegisterEffect(CEffect* const effect, const std::int32_t mode) {
  // A second placement would fill two slots while table_index remembers one, and unregistering
  // would then leave the other slot pointing at the effect.
  if (!effect || (effect->flags & EffectRegistered)) return;
  const bool front_layer = effect->layer == 1 || effect->layer == 2;
  std::int32_t index = -1;
  switch (mode) {
    case 1: index = EffectTable::Allocate(effect); break;
    // InsertFront raises the table_index of the effects it moves but skips the new one, whose
    // index is stored below.
    case 2: index = EffectTable::InsertFront(effect); break;
    case 3: index = EffectTable::AppendIndex(effect); break;
    case 4: index = front_layer ? EffectTable::InsertFront(effect) : EffectTable::Allocate(effect); break;
    case 5: index = front_layer ? EffectTable::AppendIndex(effect) : EffectTable::Allocate(effect); break;
    default: return;  // no placement: the effect stays unregistered
  }
  effect->flags |= EffectRegistered;
  effect->table_index = index;
  EffectTable& table = EffectTable::Instance();
  // A layer outside 0 to 16 still gets a slot and updates, but is not counted, so DrawEffectLayer
  // returns early for it.
  if (effect->layer >= 0 && effect->layer < EffectLayerCount) ++table.live_counts[effect->layer];
  if (auto* const probe = efEffect::test::installed_effect_probe) probe->EffectRegistered(*effect);
}

void UnregisterEffect(CEffect* const effect) {
  if (!effect || !(effect->flags & EffectRegistered)) return;
  EffectTable& table = EffectTable::Instance();
  effect->flags &= ~EffectRegistered;
  const std::int32_t index = effect->table_index;
  // A slot forgotten by Release is not freed again.
  if (index >= 0 && static_cast<std::size_t>(index) < table.entries.size() && table.entries[index] == effect) {
    // The slot is emptied rather than erased, so the other effects' indices stay valid and a loop
    // over the table can go on. If slot 3 is freed last, the next Allocate returns 3.
    table.entries[index] = nullptr;
    table.free_indices.push_back(index);
  }
  effect->table_index = -1;
  // Mirrors the increment in RegisterEffect, so layer must not change while the effect is
  // registered, or two layers' counts go wrong.
  if (effect->layer >= 0 && effect->layer < EffectLayerCount) --table.live_counts[effect->layer];
  if (auto* const probe = efEffect::test::installed_effect_probe) probe->EffectUnregistered(*effect);
}

}  // namespace tovrane
