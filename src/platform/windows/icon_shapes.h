// The shapes the layer's icons are drawn from: each answers the colour at a point of the unit
// square (0..1 both ways, y down), alpha 0 outside the shape. icons.cpp samples them per pixel.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace platform::win {
// The program's icon: a gold diamond with a dark core on a deep blue rounded square.
std::uint32_t ProgramIconAt(double x, double y);
// The disguise mark: a plain window (white pane, slate title bar) on a grey rounded square,
// nothing that tells of the game; meant for 16 x 16.
std::uint32_t DisguiseIconAt(double x, double y);
// The message icons (IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK by number); 0 for
// another id.
std::uint32_t SystemIconAt(WORD id, double x, double y);
}  // namespace platform::win
