// The usability judges by effect type: the table the per-type dispatcher of a computer-controlled
// unit's action choice asks. A type without a judge answers 0 there.
#pragma once

#include <cstdint>

#include "data/info/skill_records.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// (user, candidate, effect row, pass) -> 0 worth using, 1 to be avoided, 2 pointless.
using usability_judge_t = std::int32_t (*)(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                                           std::int32_t pass);

// The judge of the effect type, or null when the type has none (yet).
usability_judge_t usability_judge_for(std::int32_t effect_type);

// The effect types the table names, ascending (28 of them), judged or not yet.
inline constexpr std::int32_t judged_effect_types[] = {2,  3,  4,  5,  7,  9,  16, 21, 22, 23, 29, 31, 32, 37,
                                                       41, 45, 49, 52, 56, 59, 61, 62, 63, 65, 73, 77, 81, 82};

}  // namespace tovrane::battle::logic
