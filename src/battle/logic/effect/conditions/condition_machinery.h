// What every condition effect shares: the reflection and receptiveness tests, the take-hold
// roll, the duration and the adding of a condition to a unit, the giving of a condition inside an
// act action with its lines, reactions and change report, the nullification line, the marks and
// the cure. Every random draw is one of the dungeon state's named streams: the condition pair
// (the first for targets that are no enemies), the duration, facing and reflection streams.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "battle/logic/effect/action_base.h"
#include "tlib/text/basic_string.h"

namespace tovrane::info {
struct conditioninf_t;
struct passiveinf_t;
}

namespace tovrane::battle::logic {

// Condition ids with a rule of their own.
namespace condition_ids_named {
inline constexpr std::int32_t poison = 0x24000001;
inline constexpr std::int32_t confusion = 0x24000006;
inline constexpr std::int32_t seizure = 0x24000007;
inline constexpr std::int32_t sleep = 0x24000008;
inline constexpr std::int32_t turned = 0x24000009;
inline constexpr std::int32_t transformed = 0x24000012;
inline constexpr std::int32_t gauge = 0x24000014;
inline constexpr std::int32_t cleared_by_flag = 0x24000019;
}  // namespace condition_ids_named

inline constexpr std::int32_t default_duration = INT_MIN;  // 0x80000000: from the condition record
inline constexpr std::int32_t every_curable_condition = INT_MIN;

// Whether a resistance or chance-boost entry names the condition: by its id, or by the lowest
// int32 for a condition flagged as matched by any such entry.
bool passive_names_condition(const info::passiveinf_t& entry, const info::conditioninf_t& condition);

// 2 for a boss, 1 for any other enemy, 0 otherwise.
std::int32_t unit_class(const unit::unit_t& unit);
// The duration column: the unit's class, an enemy counting as a boss on floors of kind 3 for
// conditions so flagged.
std::int32_t duration_class(const unit::unit_t& unit, const info::conditioninf_t& condition);

// 0 the target does not reflect, 1 always, 2 by chance (decided once per unit id and action).
std::int32_t check_reflection(action_t& action, status_snapshot_t& target);
// Whether `condition` (null: missing) can be given to the target at all.
bool can_receive_condition(action_t& action, status_snapshot_t& target, const info::conditioninf_t* condition);
// The chance and resistance rolls; with `chance_only` just the action's own chance.
bool condition_takes_hold(base_add_condition_t& action, status_snapshot_t& target,
                          const info::conditioninf_t& condition, bool chance_only);

struct condition_add_t {
  std::int32_t facing = -1;         // the facing the giver takes toward a unit it seized; -1 none
  std::vector<std::int32_t> before;  // the unit's sorted condition ids before and after
  std::vector<std::int32_t> after;
  bool added = false;
};
// The duration from the record when `duration` is `default_duration`, the bonuses, then the
// condition added with what it removes and starts. `giver` may be null.
condition_add_t add_condition(unit::unit_t* giver, unit::unit_t& unit, const info::conditioninf_t& condition,
                              std::int32_t duration_set, std::int32_t duration, std::int32_t bonus);

struct give_options_t {
  std::int32_t duration_set = 0;
  std::int32_t duration = default_duration;
  std::int32_t bonus = 0;
  bool report = true;
  const wstring_t* line_before = nullptr;  // logged whether or not the condition is added
  const wstring_t* line_after = nullptr;   // logged when it is added
};
struct give_result_t {
  bool done = false;
  bool added = false;
};
// Gives the condition to the target inside the action's act order; `subject` is the target's.
give_result_t give_condition(action_t& action, act::subject_t& subject, status_snapshot_t& target,
                             const info::conditioninf_t& condition, const give_options_t& options);
// The same with duration set 0 and no lines.
give_result_t give_condition_quietly(action_t& action, act::subject_t& subject, status_snapshot_t& target,
                                     const info::conditioninf_t& condition, std::int32_t duration,
                                     std::int32_t bonus, bool report);

struct condition_message_t {
  wstring_t text;          // empty: no line
  std::int32_t reaction = 0;
  bool generic = false;    // the generic reaction (39 among allies)
};
condition_message_t make_condition_message(const unit::unit_t& unit, const info::conditioninf_t& condition,
                                           bool forced, bool present_now, bool present_before);

// The line, reaction and change report of a condition the target may have taken; `before` is
// the unit's sorted condition ids before.
void report_condition_change(action_t& action, act::subject_t& subject, status_snapshot_t& target,
                             const info::conditioninf_t& condition, const std::vector<std::int32_t>& before,
                             bool forced);

// The unit's current condition marks and passive marks as a suborder of the act order.
void show_condition_marks(act::action_t& act, unit::unit_t& unit);

using line_callback_t = std::function<void(const wstring_t&)>;
// Marks the subject nullified; the line only the first time for the unit in the act order.
void show_condition_nullified(action_t& action, act::subject_t& subject, status_snapshot_t& target,
                              const line_callback_t& callback = {});

// Whether the unit holds the condition, or with `every_curable_condition` any curable one.
bool has_curable_condition(const unit::unit_t& unit, std::int32_t condition);
// Removes the condition (or every curable one) from the target's unit and reports it.
void cure_conditions(action_t& action, status_snapshot_t& target, std::int32_t condition, bool show_marks);

// The change of a unit's conditions reported in the act order (the status comparison's action
// form), with `excluded` left out of the comparison's own lines.
void report_condition_unit_change(act::action_t& act, unit::unit_t& unit, const std::vector<std::int32_t>& before,
                                  const std::vector<std::int32_t>& after, const std::set<std::int32_t>& excluded);

}  // namespace tovrane::battle::logic
