// The rig's plays: named sequences set up in a rig that has its floor, for the program's frames.
// `idle`: the camera on the largest room, and a white point light ten units above its middle
// that fades in over half a second, holds half a second, loses its holder and fades out over
// half a second. `stand`: the lancer and the walker side by side in the largest room, and a
// walker behind them raised to height 20, half faded.
#pragma once

#include <string>

#include "presentation_rig/rig.h"

namespace presentation_rig {

// Sets the play up in the rig and answers how many seconds it lasts; a negative answer for a
// name that is no play.
double start_play(const std::string& name, rig_t& rig);

}  // namespace presentation_rig
