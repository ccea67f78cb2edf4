// Whether a skill's effect counts as damage for the way its numbers are shown: a rule over the
// effect record's type and values, read by the act playback and the battle logic.
#pragma once

#include "data/info/skill_records.h"

namespace tovrane::data {

// By `effect_type`: 2, 9, 11, 18 and 34 true; 4 bit 0 of byte 51 of the condition record named
// by `effect_value1` (false without that record); 8 true when any of `effect_value1` to
// `effect_value3` is negative; every other type false.
bool effect_record_flag(const info::skillinf_t& skill);

}  // namespace tovrane::data
