// What a thief may take and from which candidates, the cremation's fuel and draws, and the
// follow-up queueing.
#include "battle/logic/effect/helpers/steal_cremation_helpers.h"

#include <limits>
#include <memory>

#include "battle/logic/draws/draws.h"
#include "battle/logic/records/follow_up_queue.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/drop/drop_merge.h"
#include "data/info/unit_records.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::uint8_t restricted_thief = 0x02;  // byte 72 of the thief's master record

bool is_takeable_kind(const info::unitinf_t& record, const std::int32_t wanted) {
  const std::int32_t type = record.type();
  return type >= 6 && type <= 11 && record.category() == wanted;
}

// The sum is made in 64 bits and then clamped: 2147483000 + 1000 gives 2147483647 instead of
// overflowing.
std::int32_t saturated_sum(const std::int32_t a, const std::int32_t b) {
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

}  // namespace

bool may_steal_item(const data::item_t& item, const info::unitinf_t* thief) {
  // An item without a master record is refused for every thief, restricted or not, which also
  // makes the category read below valid.
  if (item.info == nullptr) return false;
  const bool restricted = thief != nullptr && (thief->flags5() & restricted_thief) != 0;
  return !restricted || item.info->category() == always_stealable_kind;
}

item_filter stealable_item_filter(const unit::unit_t& thief) { return stealable_item_filter_b(thief.info); }

// The filter holds the bare pointer, so the record must outlive it. Null is allowed and means an
// unrestricted thief.
item_filter stealable_item_filter_b(const info::unitinf_t* thief) {
  return [thief](const data::item_t& item) { return may_steal_item(item, thief); };
}

// Addresses are compared, not contents: an equal copy is refused, a null item matches nothing, and
// the record must stay where it is while the filter is in use.
item_filter same_item_filter(const data::item_t* item) {
  return [item](const data::item_t& candidate) { return &candidate == item; };
}

// Both outputs are added to and never cleared, so a fresh draw needs an empty list and a total of
// 0. Accepted rates of 2.0 and 0.5 raise the total by 2.5; skipped entries leave it alone, which
// keeps it equal to the sum of the weights appended.
void collect_steal_candidates(const std::int32_t level, const std::int32_t selector, const std::int32_t wanted,
                              unit_record_candidates& candidates, double& total) {
  // The appearance walk with the category and rate tests; the master record test follows.
  data::weighted_id_list appearing;
  data::drop_weighted_items(level, selector, appearing);
  for (const data::weighted_id_t& entry : appearing.entries) {
    const info::unitinf_t* const record = info::unitinf_find(entry.value);
    if (record == nullptr || !is_takeable_kind(*record, wanted)) continue;
    candidates.push_back({entry.weight, record});
    total += entry.weight;
  }
}

item_filter fuel_collect_lambda(fuel_table_t& table) {
  return [&table](const data::item_t& item) {
    const bool fuel = item.info != nullptr && item.info->category() == fuel_kind &&
                      (item.flags & data::item_equipment) == 0 && item.stack() > 0;
    if (fuel) {
      // The first stack of an id creates its entry with count 0. Stacks of 3 and 5 then give a
      // count of 8 and two candidates weighing 3 and 5, so a weighted pick favours the larger
      // stack.
      fuel_entry_t& entry = table[item.id];
      entry.count = saturated_sum(entry.count, item.stack());
      // The candidate points at the visited item itself, so the items must not move or be
      // destroyed while the table is in use.
      entry.candidates.push_back({static_cast<double>(item.stack()), &item});
    }
    return false;
  };
}

Xorshift::xorshift_t<32> cremation_draws() { return draw_copy(data::burn_stream()); }

void queue_follow_up(system_t& system, const info::skillinf_t* skill, const std::int32_t priority) {
  auto entry = std::make_unique<queued_follow_up_t>();
  // Skill and priority are set before the push, because the entry is placed in the heap at that
  // point and ownership passes to the queue. The skill is kept as a pointer and must outlive the
  // entry.
  entry->skill = skill;
  entry->priority = priority;
  system.follow_up_queue.push(std::move(entry));
}

}  // namespace tovrane::battle::logic
