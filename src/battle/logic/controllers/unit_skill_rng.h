// The generator one use of a skill by a unit draws from, where the special action kinds continue
// the unit's controller's action generator.
#pragma once

#include <cstdint>

#include "battle/logic/draws/draws.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// The generator of `skill` used by `unit`: state 0 for skill 0; for the special action kinds
// 0x220000F6 and 0x220000F7 a state in [1, 2^64 - 1] drawn from the unit's controller's action
// generator (made on first need four steps past the unit's own), so that every use by one unit
// continues one sequence; the default seed for any other skill.
skill_rng_t xorshift64_init_for_unit(std::int32_t skill, unit::unit_t& unit);

}  // namespace tovrane::battle::logic
