// The fall steps of a unit and the displays of level and condition changes, each in the forms its
// callers need: suborders of the action in progress or whole orders of an order list. Also the
// latest-result and fallen-valet records a fall writes, the weighted unit list of a battle
// parameter and the actor list of a pair. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/turn_end/hp_change.h"
#include "data/passive/condition_passive_map.h"
#include "data/progress/level_rules.h"
#include "data/weighted_pick.h"

namespace tovrane::info {
struct conditioninf_t;
struct unitinf_t;
}  // namespace tovrane::info
namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
class player_unit_t;
class valet_unit_t;
}  // namespace tovrane::battle::unit
namespace tovrane::battle::logic {
class warping_t;
}

namespace tovrane::battle::logic {

// The ids of a and b, in that order (also when they are one unit).
std::vector<std::int32_t> actor_ref_list(const unit::unit_t& a, const unit::unit_t& b);

// The weighted unit kinds of a battle parameter (bit 23 of the id ignored), kinds without a master
// record left out; every entry of the excluded kind (0: none) removed with its weight.
struct weighted_unit_kinds_t {
  std::vector<data::weighted_t<const info::unitinf_t*>> entries;
  double total = 0.0;
};
weighted_unit_kinds_t param_unit_list(std::int32_t param_id, std::int32_t excluded_kind);

// The unhide step: the hold partner and then the unit give up the held status 0x24000007 (each
// change reported, in the order form shown in `source`'s presentation when given), and a
// computer-controlled unit is shown again.
void push_unhide(order_list& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& source);
void push_unhide_so(act::action_t& action, unit::unit_t& unit);

// Whether a unit of the battle's unit map has the boss mark and at least 1 raw HP.
bool any_living_boss(const system_t* system);

// The killer of a fall as the records know it when the unit itself is gone:
// `killer_descriptor_t` (turn_end/hp_change.h).
// The player's fall: the actor updated and, for the visit's first defeat only, the latest result.
void record_player_fall(const unit::unit_t* killer, unit::unit_t& player, std::int32_t reason,
                        const killer_descriptor_t* descriptor);
// A valet's fall: the fallen-valet record of the floor (passive 134 only) and its actor.
void record_valet_fall(unit::valet_unit_t& valet);
// The valet's fall record, its `dead_to_hide_t` order and, after a passive-131 valet, darkness.
void push_dead_to_hide(order_list& orders, unit::valet_unit_t& valet, const std::shared_ptr<unit::unit_t>& co_actor,
                       std::int32_t variant);

// The lines of a level change and the cells of its level effects, by unit id.
struct level_lines_t {
  std::vector<wstring_t> lines;
  std::map<std::int32_t, h_rect_t<int>> effects;
};
level_lines_t level_lines(unit::unit_t& unit, const info::level_result_t& result, std::int32_t old_level,
                          const warping_t* warp);

void push_level_up(act::action_t& action, unit::unit_t& unit, const info::level_result_t& result,
                   std::int32_t old_level, bool first, const warping_t* warp);
void push_level_up_orders(order_list& orders, unit::unit_t& unit, unit::unit_t& fallen,
                          const info::level_result_t& result, const std::shared_ptr<unit::unit_t>& co_actor,
                          std::int32_t old_level, bool first);

// The line that tells one condition change (record, change list A, the unit's ids B, in B, in A),
// or an empty text for none. Until the condition-line builder is set, no condition has a line.
using condition_line_builder_t = std::function<wstring_t(const info::conditioninf_t& condition,
                                                         const std::vector<std::int32_t>& changed,
                                                         const std::vector<std::int32_t>& held, bool in_held,
                                                         bool in_changed)>;
condition_line_builder_t& condition_line_builder();

// A unit's condition lines: the heading, a line per condition that has one, the marks refreshed.
void push_condition_lines(act::action_t& action, unit::unit_t& unit,
                          std::vector<const info::conditioninf_t*>&& conditions,
                          const std::vector<std::int32_t>& changed, const std::vector<std::int32_t>& held);
void push_condition_log(order_list& orders, unit::unit_t& unit, std::vector<const info::conditioninf_t*>&& conditions,
                        const std::vector<std::int32_t>& changed, const std::vector<std::int32_t>& held);

}  // namespace tovrane::battle::logic
