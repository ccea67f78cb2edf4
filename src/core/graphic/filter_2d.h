// The texture filter of 2D drawing: point when the logical screen is drawn at scale 1.0,
// linear at any other scale. Decided once, at first use, for the rest of the run.
#pragma once

#include <cstdint>

namespace tovrane::graphic {

std::int32_t filter_2d();

}  // namespace tovrane::graphic

namespace tovrane::core::test {
// Forgets the decision, so that the next use decides again. Tests only.
void Reset2DFilter();
}  // namespace tovrane::core::test
