// The mischance test: whether a unit strays or acts confused in the action it is about to take.
// Main thread only.
#pragma once

#include <cstdint>

#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

class action_context_t;

struct mischance_t {
  std::uint8_t stray = 0;
  std::uint8_t confusion = 0;
};

// For the player both stay 0 unless the request has a skill of its own (no item record) with
// byte 84 bit 7 or byte 80 bit 6. Then confusion comes with passive 26 by a chance
// (configuration entry 31, 0.5 when absent) on generator A of the dungeon state, and stray with
// passive 132.
mischance_t mischance_test(unit::unit_t& unit, const action_context_t& request);

}  // namespace tovrane::battle::logic
