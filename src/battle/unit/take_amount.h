// The amount rule of a take skill (action type 62): what one take may carry off at a level.
#pragma once

#include "data/bridge/data_io.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::unit {

// Mode, fixed amount, three words and the level factor of the skill's parameters.
data::skill_count_param_t take_amount_rule(const info::skillinf_t& skill);

}  // namespace tovrane::battle::unit
