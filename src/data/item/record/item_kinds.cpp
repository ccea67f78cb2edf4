// The item kind registry.
#include "data/item/record/item_kinds.h"

namespace tovrane::data {

// Reads and marks item kinds in the floor's item memo, with an empty entry standing for an absent
// id.
memo_entry item_kind_state(floor_state_holder& state, const std::int32_t id) {
  if (id == 0) return {};
  const item_memo_t& memo = floor_item_memo(state);
  const auto found = memo.find(id);
  return found == memo.end() ? memo_entry{} : found->second;
}

// A kind identified but not marked, {2, false}, is still rewritten to {2, true}; an unchanged
// entry never requests the memo for change.
bool item_kind_mark_identified(const std::int32_t id) {
  if (id == 0) return false;
  floor_state_holder& state = battle_state();
  const memo_entry entry = item_kind_state(state, id);
  if (entry.value == item_kind_identified && entry.negative) return false;
  floor_item_memo_for_change(state)[id] = {item_kind_identified, true};
  return true;
}

}  // namespace tovrane::data
