// Whether a unit's kind-25 passives leave it a skill.
#pragma once

#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

// True when no kind-25 passive of the unit forbids the skill's categories (the ORed restriction
// words; a unit without such passives may use every skill).
bool skill_passive_match(unit::unit_t& unit, const info::skillinf_t& skill);

}  // namespace tovrane::battle::logic
