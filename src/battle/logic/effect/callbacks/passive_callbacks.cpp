// The effect actions' passive and floor-object callbacks.
#include "battle/logic/effect/callbacks/passive_callbacks.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle::logic {

namespace {

// Serves as the wildcard both for an entry's element and for the guard's condition selector.
constexpr std::int32_t kAnyValue = INT_MIN;
// Selectors of the element bonus and the category bit each needs.
constexpr std::int32_t kFirstCategorySelector = 1;
// Selector 1 goes with category bit 0 and selector 3 with bit 1; an entry with another selector
// adds nothing.
constexpr std::int32_t kSecondCategorySelector = 3;
// Condition flag byte 50 bit 7: a condition every INT_MIN guard covers.
constexpr std::uint8_t kGuardedConditionBit = 0x80;

// Keeps the extremes instead of a sum: starting from 0 and 0, rates of 0.2, 0.5 and -0.3 leave
// -0.3 and 0.5. A NaN changes neither bound, because its comparisons are false and std::max then
// keeps its first argument.
void widen_range(const float x, float& minimum, float& maximum) {
  if (x < 0.0f) {
    minimum = std::min(minimum, x);
  } else {
    maximum = std::max(maximum, x);
  }
}

// The entry's rate for side index 0, 1 or 2 (NaN for any other).
float side_rate(const info::passiveinf_t& entry, const std::int32_t side) {
  return side >= 0 && side <= 2 ? entry.rate(side) : std::numeric_limits<float>::quiet_NaN();
}

// Adds each entry's condition through the adder; `on_added` runs for each one added.
template <class OnAdded>
data::passive_predicate condition_passive(const condition_adder_t& add, OnAdded on_added) {
  // The adder is captured by reference and must outlive the predicate. An unknown condition id or
  // an empty adder skips the entry, and the false answer keeps the walk going.
  return [&add, on_added](const info::passiveinf_t& entry) mutable {
    const info::conditioninf_t* const condition = info::conditioninf_find(entry.param(0));
    if (condition != nullptr && add && add(*condition, entry.param(1))) on_added();
    return false;
  };
}

}  // namespace

// The bounds are only ever widened, so the caller must set both before the walk.
data::passive_predicate bonus_range_lambda(float& minimum, float& maximum) {
  return [&minimum, &maximum](const info::passiveinf_t& entry) {
    widen_range(entry.rate(1), minimum, maximum);
    return false;
  };
}

data::passive_predicate element_bonus_lambda(const std::int32_t element, const std::uint32_t categories,
                                             float& minimum, float& maximum) {
  // The element is checked first, then the selector against the attack's categories: selector 3
  // counts with categories 0x02 but not with 0x01.
  return [element, categories, &minimum, &maximum](const info::passiveinf_t& entry) {
    const std::int32_t entry_element = entry.param(1);
    if (entry_element != kAnyValue && entry_element != element) return false;
    const std::int32_t selector = entry.param(0);
    const bool counts = (selector == kFirstCategorySelector && (categories & 0x01u) != 0) ||
                        (selector == kSecondCategorySelector && (categories & 0x02u) != 0);
    if (counts) widen_range(entry.rate(1), minimum, maximum);
    return false;
  };
}

data::passive_predicate ally_filter_lambda(const unit::unit_t& unit, const bool same_side, bool& found,
                                           const unit_filter_test_t& matches) {
  // `found` is only set here and never cleared, so it must start false. An empty test matches
  // nothing and the walk runs to its end.
  return [&unit, same_side, &found, &matches](const info::passiveinf_t& entry) {
    if (!matches || !matches(unit, same_side ? entry.param(0) : entry.param(1))) return false;
    found = true;
    return true;
  };
}

data::passive_predicate drain_roll_lambda(const bool any_selector, const std::int32_t side, const bool scaled,
                                          Xorshift::xorshift_t<32>& generator, double& sum, const double damage) {
  return [any_selector, side, scaled, &generator, &sum, damage](const info::passiveinf_t& entry) {
    if (!any_selector && entry.param(0) != 0) return false;
    double x = side_rate(entry, side);
    // With a rate of 0.5 and a percentage of 40, the chance becomes 0.2.
    if (scaled) x = entry.param(2) * x / 100.0;
    // A number is drawn only for a chance strictly between 0 and 1; a certain, impossible or NaN
    // chance leaves the generator alone. Changing this would shift later draws from it. A success
    // with param1 25 and damage 80 adds 20.
    if (x >= 1.0 || (x > 0.0 && x > Xorshift::xorshift32_canonical(generator))) sum += entry.param(1) * damage / 100.0;
    return false;
  };
}

data::passive_predicate hug_condition_lambda(const condition_adder_t& add, std::int32_t& result_code, bool& success) {
  return condition_passive(add, [&result_code, &success] {
    // A result code that is already non-zero is kept; `success` is set either way.
    if (result_code == 0) result_code = 2;
    success = true;
  });
}

data::passive_predicate bad_condition_lambda(const condition_adder_t& add, std::shared_ptr<void>& held,
                                             bool& success) {
  return condition_passive(add, [&held, &success] {
    success = true;
    // Released only after the condition is in place; later additions find the reference empty and
    // the reset does nothing.
    held.reset();
  });
}

data::passive_predicate condition_bonus_lambda(const std::int32_t condition_id, std::int32_t& sum) {
  return [condition_id, &sum](const info::passiveinf_t& entry) {
    // Entries naming the same condition add up: values of 10 and 15 give 25.
    if (entry.param(0) == condition_id) sum += entry.param(1);
    return false;
  };
}

data::passive_predicate condition_guard_lambda(const info::conditioninf_t& condition, const std::int32_t side,
                                               double& sum) {
  return [&condition, side, &sum](const info::passiveinf_t& entry) {
    const std::int32_t selector = entry.param(0);
    // The wildcard covers only conditions with the guarded bit; one without it needs an entry
    // naming its exact id.
    const bool guards = (selector == kAnyValue && (condition.condition_flags0() & kGuardedConditionBit) != 0) ||
                        selector == condition.id();
    if (!guards) return false;
    const float rate = side_rate(entry, side);
    // The rate is added before the stop test, so an entry that ends the walk is part of the sum.
    // `side` must be 0 to 2, as the NaN for another index would spread into the sum.
    sum += rate;
    return rate >= 1.0f;  // one whole entry makes the target immune; a sum of parts does not stop
  };
}

data::passive_predicate collect_status_lambda(std::set<std::int32_t>& ids) {
  return [&ids](const info::passiveinf_t&) {
    // The set absorbs repeats, so several entries still leave one id.
    ids.insert(collected_status_id);
    return false;
  };
}

lower_callback_t trap_memory_lambda(unit::player_unit_t& player) {
  return [&player](unit::lower_t& object) {
    const auto* const trap = dynamic_cast<const unit::ltrap_t*>(&object);
    // Objects that are not traps, traps with `ext` set and traps without a record are passed over.
    if (trap == nullptr || trap->ext || trap->info == nullptr) return false;
    pc_t& controller = get_pc(player);
    // The set is created with the first trap to remember, so a null pointer means that nothing has
    // been stored yet.
    if (controller.remembered_traps == nullptr) controller.remembered_traps = std::make_unique<std::set<std::int32_t>>();
    // Remembers the id of the trap's record, not the object, so two traps sharing a record take
    // one place.
    controller.remembered_traps->insert(trap->info->id());
    return false;
  };
}

std::function<void(bool on)> aura_scope_lambda(act::action_t& action, unit::unit_t& unit) {
  // Holds the action and the unit by reference, so the returned function must not be called after
  // either is gone.
  return [&action, &unit](const bool on) {
    // The factors are read at each call, so switching off uses the values of that moment, not
    // those from switching on.
    const std::array<float, 2> scales = unit.kind119_factors();
    auto made = std::make_unique<act::change_aura_so>();
    made->unit = static_cast<gameid::UNIT_ID>(unit.id);
    made->aura = Interface::aura_request_t{steal_aura_kind, scales[0], scales[1]};
    made->on = on;
    // The action takes ownership of the suborder; `made` is empty from here on.
    append_suborder(action, std::move(made));
  };
}

}  // namespace tovrane::battle::logic
