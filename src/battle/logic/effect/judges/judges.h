// The usability judges of the attack, the condition effects, the curse, the item drop and the
// floor-wide effects, and the data-driven usage-rate rule (effect type 65). A judge answers
// whether a computer-controlled unit's effect row is worth using on a candidate: 0 worth using,
// 1 the candidate is to be avoided, 2 pointless there. Judges change nothing but the usage-rate
// rule's one step of the user's roll generator.
#pragma once

#include <cstdint>

#include "battle/logic/effect/helpers/roll_generator.h"
#include "data/info/skill_records.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {
class unit_t;
class npc_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// The judges' answers.
inline constexpr std::int32_t judge_worth_using = 0;
inline constexpr std::int32_t judge_avoid = 1;
inline constexpr std::int32_t judge_pointless = 2;

std::int32_t judge_attack(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);
std::int32_t judge_condition(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                             std::int32_t pass);
std::int32_t judge_refresh(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                           std::int32_t pass);
std::int32_t judge_copy_conditions(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                                   std::int32_t pass);
std::int32_t judge_curse(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);
std::int32_t judge_drop_items(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                              std::int32_t pass);
std::int32_t judge_loss(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);
std::int32_t judge_alert(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);
std::int32_t judge_silence(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                           std::int32_t pass);
std::int32_t judge_dealert(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                           std::int32_t pass);
std::int32_t judge_end_silence(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                               std::int32_t pass);
std::int32_t judge_add_trap(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                            std::int32_t pass);
// The judge of the traps laid around the user: always worth using.
std::int32_t judge_always_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                                 std::int32_t pass);

// Whether the candidate is a foe within the user's reach: never for a party-camp user, an inert
// candidate or one of the user's camp; always for a boss; else when the two areas touch.
bool is_reachable_foe(const unit::unit_t& user, const unit::unit_t& candidate);

// The usage-rate rule. Pass 1 answers 0 and any other pass but 0 answers 1, unread. Pass 0: 0
// without a "usage-rate" object in the row's btParam entry; else the user's HP limit ("life"),
// then three chance lines ("friendly-unit", "trap", "ignited-trap", each scaled by "distance")
// all drawn against one number of a copy of the user's roll generator, which moves one step.
std::int32_t check_usage_rate(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                              std::int32_t pass);

}  // namespace tovrane::battle::logic
