// The condition refresh of the silence effects and the zone's floor-object filter.
#include "battle/logic/effect/callbacks/small_helpers.h"

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/info/unit_records.h"

namespace tovrane::battle::logic {

namespace {

// Floor objects the zone passes over: traps of kind 4 whose record kind (int32 at 20) is 7, and
// objects of kind 12.
constexpr std::int32_t kPassedTrapKind = 4;
constexpr std::int32_t kPassedTrapRecordKind = 7;
constexpr std::int32_t kPassedObjectKind = 12;
constexpr std::size_t kRecordKindWord = 20;

}  // namespace

void push_actor_condition_sos(system_t& system, act::action_t& action) {
  unit::reset_appended_cache();
  for (const auto& [key, held] : system.units) {
    if (!held) continue;
    unit::unit_t& unit = *held;
    unit.drop_caches();
    auto made = std::make_unique<act::actor_condition_so>();
    made->unit = static_cast<gameid::UNIT_ID>(unit.id);
    made->extra = passive_marks(unit);
    made->conditions = sorted_icon_conditions(unit);
    append_suborder(action, std::move(made));
  }
}

std::function<bool(unit::lower_t&)> zone_object_filter(unit::lower_t*& found) {
  return [&found](unit::lower_t& object) {
    const std::int32_t kind = object.info != nullptr ? object.info->type() : 0;
    const std::int32_t record_kind = object.info != nullptr ? object.info->field<std::int32_t>(kRecordKindWord) : 0;
    if ((kind == kPassedTrapKind && record_kind == kPassedTrapRecordKind) || kind == kPassedObjectKind) return false;
    found = &object;
    return true;
  };
}

}  // namespace tovrane::battle::logic
