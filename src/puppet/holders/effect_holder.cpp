/*
 * Keeps one factory-made effect in step with the puppet's position and height. place does the
 * work: it removes the effect when the alpha is low, makes it from the pending id when there is
 * none, and otherwise passes on changes.
 */
#include "puppet/holders/effect_holder.h"

#include "core/scene3d/effect_runtime.h"
#include "effect/factory/effect_factory.h"
#include "effect/runtime/effect.h"

namespace tovrane::puppet {

effect_t::effect_t(const std::int32_t id, const bool keep_group, const std::int32_t variant, const std::uint32_t value,
                   const float extra)
    : saved_id_(id), keep_group_(keep_group) {
  request_.id = id;
  request_.scale = 0.0f;
  request_.variant = variant;
  request_.value = value;
  request_.extra = extra;
}

effect_t::~effect_t() { remove_effect(); }

void effect_t::remove_effect() {
  if (!effect_) return;
  // The table must let go of the effect before it is deleted.
  if (effect_->flags & EffectRegistered) UnregisterEffect(effect_);
  delete effect_;
  effect_ = nullptr;
}

void effect_t::place(const render::state_t*, const D3DXVECTOR3& position, const D3DXVECTOR2& extents, float, float,
                     float, const std::uint32_t colour) {
  // Alpha 16 still counts as hidden, 17 as shown. Restoring the id lets the next visible call make
  // the effect again.
  if ((colour >> 24) <= 16) {
    remove_effect();
    request_.id = saved_id_;
    return;
  }
  if (effect_) {
    if (position != request_.position) {
      request_.position = position;
      effect_->SetPosition(&request_.position);
    }
    if (extents.y != request_.scale) {
      request_.scale = extents.y;
      effect_->SetFloat(request_.scale);
    }
    return;
  }
  if (request_.id == 0) return;
  saved_id_ = request_.id;
  request_.position = position;
  request_.scale = extents.y;
  request_.param.x = facing;
  std::uint8_t& join_group_2 = core::effect_table_state().join_group_2;
  const std::uint8_t saved_switch = join_group_2;
  // The switch is shared state, so it is changed just for this creation and put back after it.
  if (!keep_group_) join_group_2 = 1;
  CEffect* const made = CreateEffectById(request_);
  join_group_2 = saved_switch;
  remove_effect();
  // Clearing the id means a failed creation is not retried on each call, but after the puppet has
  // been hidden.
  request_.id = 0;
  effect_ = made;
  if (!effect_) return;
  if (!(effect_->flags & EffectRegistered)) RegisterEffect(effect_, 1);
  effect_->flags |= EffectOwnedElsewhere;
  effect_->SetPosition(&request_.position);
  effect_->SetFloat(request_.scale);
}

}  // namespace tovrane::puppet
