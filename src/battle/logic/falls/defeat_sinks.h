// The reports of a defeat: the nine sinks the defeat processing calls with what a fall gives and
// changes, in three forms. The order-list form appends act orders to the caller's list; the
// action form appends suborders to the action in progress (mostly at moment 8); the change-report
// form fills only the four reward sinks, as suborders, and tests no value for 0. The sinks hold
// references to the caller's list or action and must not outlive the call that receives them;
// the fall handling receives these sets and builds none of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/gameid.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "data/progress/level_rules.h"

namespace tovrane::info {
struct conditioninf_t;
}
namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class warping_t;

struct defeat_sinks {
  // A gain of A involving B (battle text 0x14; 0xB6 naming B in the change-report form when A is
  // the player's unit).
  std::function<void(unit::unit_t& a, unit::unit_t& b, std::int32_t value)> report_gain;
  // A gain of a race (battle text 0xCB).
  std::function<void(gameid::RACE_ID race, unit::unit_t& unit, std::int32_t value)> report_race_gain;
  // A gain of one unit (battle text 0xE0).
  std::function<void(unit::unit_t& unit, std::int32_t value)> report_unit_gain;
  std::function<void(std::int32_t amount)> report_dp;
  std::function<void(gameid::RACE_ID race, std::int32_t first, std::int32_t second)> report_valet_turn;
  // A level change of A (`count` the level before, `flag` the first change of the fall).
  std::function<void(unit::unit_t& a, unit::unit_t& b, const info::level_result_t& result, std::int32_t count,
                     bool flag)>
      report_level;
  // An item's figure placed on the floor: dropped, its holder kept until the discard has played.
  discard_sink_t report_drop;
  // Conditions added to or removed from B.
  std::function<void(unit::unit_t& a, unit::unit_t& b, std::vector<const info::conditioninf_t*> conditions,
                     const std::vector<std::int32_t>& added, const std::vector<std::int32_t>& removed)>
      report_conditions;
  // The defeated unit darkens the screen.
  std::function<void()> report_dark;
};

// The order-list form: lines about the reported unit and `second` when given; `flag` starts the
// darkness at once.
defeat_sinks make_order_defeat_sinks(order_list& orders, unit::unit_t& defeated,
                                     const std::shared_ptr<unit::unit_t>& second, bool flag);
// The action form; `warp` is the owner's extra value for the level-up display (may be null).
defeat_sinks make_action_defeat_sinks(act::action_t& action, unit::unit_t& defeated, const warping_t* warp);
// The change-report form: `report_gain`, `report_race_gain`, `report_unit_gain` and
// `report_level` only.
defeat_sinks change_report_sink(act::action_t& action);

// Battle texts of the reports.
inline constexpr std::int32_t gain_text = 0x14;
inline constexpr std::int32_t player_gain_text = 0xB6;
inline constexpr std::int32_t race_gain_text = 0xCB;
inline constexpr std::int32_t unit_gain_text = 0xE0;

}  // namespace tovrane::battle::logic
