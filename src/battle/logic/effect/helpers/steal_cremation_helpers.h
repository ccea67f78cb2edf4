// Helpers of the steal, cremation and follow-up effects: which items a thief may take, the
// weighted candidates a theft draws from the floor's appearance tables, the fuel a cremation
// burns and its draws, the weighted pick they share, and the queueing of a follow-up skill.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "data/item/record/item_record.h"
#include "data/random/xorshift.h"
#include "data/weighted_pick.h"

namespace tovrane::info {
struct skillinf_t;
struct unitinf_t;
}  // namespace tovrane::info

namespace tovrane::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace tovrane::battle

namespace tovrane::battle::logic {

// The only item kind (word 8 of its master record) a restricted thief may take.
inline constexpr std::int32_t always_stealable_kind = 0x21000060;
// The item kind a cremation burns.
inline constexpr std::int32_t fuel_kind = 0x21000062;

using item_filter = std::function<bool(const data::item_t&)>;

// Whether a thief of this master record may take the item: the item has a master record, and
// the thief is not restricted (bit 1 of its byte 72 clear; a thief without a record is not) or
// the item is of `always_stealable_kind`.
bool may_steal_item(const data::item_t& item, const info::unitinf_t* thief);
// The rule for the acting unit's own master record.
item_filter stealable_item_filter(const unit::unit_t& thief);
// The rule for a given master record.
item_filter stealable_item_filter_b(const info::unitinf_t* thief);

// Accepts that very record (identity) only.
item_filter same_item_filter(const data::item_t* item);

using unit_record_candidates = std::vector<data::weighted_t<const info::unitinf_t*>>;
// Appends (rate at the floor level, master record) for every item that may appear on the floor:
// the difficulty table of `selector` (its records enabled for the game mode) and then the game
// mode's table (ids the first did not consider); an item qualifies when its id is not negative
// and of none of the categories 0, 1, 0x26, 0x29, 0x2A, its rate is above 0 and its master
// record exists with a type of 6 to 11 and a kind (word 8) equal to `wanted`. Each rate is added
// to `total`.
void collect_steal_candidates(std::int32_t level, std::int32_t selector, std::int32_t wanted,
                              unit_record_candidates& candidates, double& total);

using item_candidates = std::vector<data::weighted_t<const data::item_t*>>;
// The fuel of one item id: the summed count (saturated) and one (count, record) per stack.
struct fuel_entry_t {
  std::int32_t count = 0;
  item_candidates candidates;
};
using fuel_table_t = std::map<std::int32_t, fuel_entry_t>;
// Enters every stack of fuel (kind `fuel_kind`, flag bit 0 clear, count above 0) into the table;
// answers false for every item, so a walk visits them all. The table must outlive the filter.
item_filter fuel_collect_lambda(fuel_table_t& table);

// The candidate the walk reaches with t = r x the sum of the weights: in order, the first whose
// weight is at least what is left of t, else the last. Null for no candidates.
template <class Value>
Value pick_weighted_item_at(const std::vector<data::weighted_t<Value>>& candidates, const double r) {
  double sum = 0.0;
  for (const data::weighted_t<Value>& candidate : candidates) sum += candidate.weight;
  const data::weighted_t<Value>* const picked =
      data::weighted_walk(std::span<const data::weighted_t<Value>>(candidates), r * sum);
  return picked != nullptr ? picked->value : Value{};
}
// `pick_weighted_item_at` with r a canonical double of the generator (two outputs); no
// candidates take no output and give null.
template <class Value>
Value weighted_item_pick(Xorshift::xorshift_t<32>& generator, const std::vector<data::weighted_t<Value>>& candidates) {
  if (candidates.empty()) return Value{};
  return pick_weighted_item_at(candidates, Xorshift::xorshift32_canonical(generator));
}

// The generator every pick of one cremation draws from: a copy of the floor state's cremation
// stream, which moves on by exactly one step (the battle state is marked changed).
Xorshift::xorshift_t<32> cremation_draws();

// Queues the skill as a follow-up of the current action: {skill, no reference, -1, priority,
// 0} into the battle's follow-up queue, in heap order.
void queue_follow_up(system_t& system, const info::skillinf_t* skill, std::int32_t priority);

}  // namespace tovrane::battle::logic
