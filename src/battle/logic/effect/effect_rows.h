// The effect rows of a skill in the order the resolver works them, the item row of a request,
// and the resolver's two hook passes over the effect objects (before and after the targets).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "battle/logic/effect/action_base.h"
#include "battle/logic/effect/resolver_share.h"

namespace tovrane::battle::logic {

using effect_row_list_t = std::vector<const info::skillinf_t*>;
// The effect objects of one use, in the order they were made.
using effect_list_t = std::vector<std::unique_ptr<action_t>>;

// The rows whose id is the skill's with bit 23 set (in table order), sorted by their order key
// (int32 at 24; equal keys keep table order), then those with bit 5 of byte 85 first; the skill
// row itself stands between the two groups.
effect_row_list_t skill_effect_list(const info::skillinf_t& skill);
// The same over the given effect rows, in table order.
effect_row_list_t order_effect_rows(const info::skillinf_t& skill, std::span<const info::skillinf_t> rows);

// The request's `skill` when its effect type is 1 (an item use), else null.
const info::skillinf_t* item_row_of(const action_context_t& request);

// Sets the act order's result state to 0, then runs `before_compute` of every object with that
// part, in order. A step that counts raises the state from 0 to 1, and to 2 when it took effect;
// one that does not count is called and its answer ignored.
void run_before_compute(act::action_t& act, const effect_list_t& effects, const snapshot_list_t& targets);

// Runs `after_compute` of every object with that part, in order, each followed by the death
// tests of the targets that have a subject in the act order (and of their chained units).
void run_after_compute(act::action_t& act, const effect_list_t& effects, const snapshot_list_t& targets,
                       std::int32_t outcome, status_snapshot_t& user, const action_context_t& request,
                       resolver_share_t& share);

}  // namespace tovrane::battle::logic
