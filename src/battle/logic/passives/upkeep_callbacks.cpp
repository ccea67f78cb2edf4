/*
 * Supplies the callbacks that apply passive records to a unit's upkeep and pass floor objects and
 * log texts along. The two passive filters change their target as the query runs, so later records
 * see what earlier ones did. The scan and log callbacks hold only references and do their work
 * when called.
 */
#include "battle/logic/passives/upkeep_callbacks.h"

#include <algorithm>

#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

namespace {

// A condition given back by its passive lasts for good: the duration of a permanent condition.
constexpr std::int32_t kPermanentDuration = 2147483647;
constexpr std::int32_t kAuraFloorObject = 1014;

}  // namespace

data::passive_predicate item_supply_filter(item_supply_t& supply) {
  return [&supply](const info::passiveinf_t& record) {
    const std::int32_t amount = record.param(1);
    // In 64 bits: the cap and the count come from data and may lie far apart.
    const std::int64_t room = static_cast<std::int64_t>(record.param(2)) - supply.count;
    // With count 3, cap 5 and amount 4 the room is 2, so 2 are added and a later record with the
    // same cap adds none. A negative amount or a count already over the cap adds nothing.
    std::int32_t add = 0;
    if (room >= amount) {
      add = std::max(amount, 0);
    } else if (room > 0) {
      // Here room lies between 0 and amount, so it fits 32 bits.
      add = static_cast<std::int32_t>(room);
    }
    supply.count += add;
    supply.added += add;
    // The interval falls even when this record added no items.
    supply.interval = std::min(supply.interval, record.param(0));
    return false;
  };
}

data::passive_predicate granted_condition_filter(unit::unit_t& unit) {
  return [&unit](const info::passiveinf_t& record) {
    const std::int32_t id = record.param(0);
    if (unit.has_condition(id)) return false;
    // An id without a condition record is passed over.
    if (const info::conditioninf_t* const condition = info::conditioninf_find(id)) {
      unit.add_condition(*condition, kPermanentDuration);
    }
    return false;
  };
}

bool aura_floor_predicate(const unit::lower_t& object) {
  return object.info != nullptr && object.info->id() == kAuraFloorObject;
}

lower_scan_t lower_scan_forward(const lower_scan_t& body) {
  return [&body](unit::lower_t& object) { return body(object); };
}

// The second unit's pointer is captured by reference, so each line uses what it holds at the time
// of logging.
std::function<void(const wstring_t&)> marker_log_lambda(order_list& orders, const unit::unit_t& unit,
                                                         const std::shared_ptr<unit::unit_t>& second) {
  return [&orders, &unit, &second](const wstring_t& text) { orders.push_back(make_shared_log(unit, second, text)); };
}

}  // namespace tovrane::battle::logic
