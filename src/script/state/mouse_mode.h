// Whether the player uses the mouse in the story's screens: 0 not in use, 1 in use, 2 a state
// the field scenes leave alone. One process-wide integer, 0 at start. Main thread only.
#pragma once

#include <cstdint>

namespace tovrane::script {

std::int32_t& MouseMode();

}  // namespace tovrane::script
