// Whether a skill reaches a unit from a facing.
#pragma once

#include <cstdint>

#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

// The target is of a side the skill's relation allows and lies, by the skill's line check, on
// the cells of the skill's range (its attack kind, in the range mode the actor uses it in) with
// the actor facing `facing`.
bool skill_reaches_from(unit::unit_t& actor, const unit::unit_t& target, const info::skillinf_t& skill,
                        std::int32_t facing);

}  // namespace tovrane::battle::logic
