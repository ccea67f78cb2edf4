// The roll generator of a computer-controlled unit's controller: the draws of the usability
// judges and of the ring summon's chances.
#pragma once

#include <cstdint>

#include "data/random/xorshift.h"

namespace tovrane::battle::unit {
class npc_unit_t;
}

namespace tovrane::battle::logic {

// Made on first use from the unit's own generator `roll_generator_lead` steps on.
inline constexpr std::uint64_t roll_generator_lead = 5;
Xorshift::xorshift_t<64>& roll_generator_of(unit::npc_unit_t& unit);

}  // namespace tovrane::battle::logic
