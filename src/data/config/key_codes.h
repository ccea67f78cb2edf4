// Key codes as the key configuration and its menus show and keep them: the display name of a
// pad button as an engine string, and the left-hand form of a modifier key.
#pragma once

#include <cstdint>

#include "tlib/text/basic_string.h"

namespace tovrane::data {

// The input object's display name of a pad button (its current device's table) as an engine
// string; null for button -1.
wstring_t button_name_string(int code);

// A virtual-key code with the right-hand Windows, Shift, Control and Alt keys (92, 161, 163, 165)
// replaced by their left-hand twins (91, 160, 162, 164); every other code unchanged.
constexpr std::int32_t left_hand_key(const std::int32_t code) {
  switch (code) {
    case 0x5C: return 0x5B;
    case 0xA1: return 0xA0;
    case 0xA3: return 0xA2;
    case 0xA5: return 0xA4;
    default: return code;
  }
}

}  // namespace tovrane::data
