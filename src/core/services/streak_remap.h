// The remap that chance rolls remembering their last outcome pass their probability through:
// it spreads the probability band by band and says whether the streak of equal outcomes is
// long enough for the roll's anti-streak rule.
#pragma once

#include <cstdint>

namespace tovrane::core {

// Replaces `probability` by its remapped value; true when `streak` reached its band's threshold.
bool remap_streak_chance(double& probability, std::uint32_t streak);

}  // namespace tovrane::core
