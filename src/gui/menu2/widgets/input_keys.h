// What the registry reads from the input device each frame: the modifier and button word, and
// which input ids are down (keys, mouse buttons, pad buttons and the stick).
#pragma once

#include <array>
#include <cstdint>

#include "device/input/input_state.h"
#include "gui/menu2/widgets/input_event.h"

namespace menu2 {

// Index id - 1 for ids 1 to 25.
using down_flags_t = std::array<bool, kInputIdCount>;

std::uint32_t ModifierWord(const tovrane::DIApplication& input);

// The stick's direction: Up, Down, Left, Right, or None inside half its range.
Input_ID StickDirection(const tovrane::DIApplication& input);

// Ids 1 to 24 by their keys and buttons; of each pair of opposites held together neither
// counts.
down_flags_t DownFlags(const tovrane::DIApplication& input);

}  // namespace menu2
