// The keypad directions of the key configuration, which the game data fills once its key
// configuration is read; without them the input cursor reads the numeric keypad. Its four arrow
// directions come from the top of the menu-cursor key stack (held_keys.h), else the arrow keys.
#pragma once

#include <array>
#include <optional>

#include "platform/kernel/types.h"

namespace tovrane::input_info {

struct key_bindings_t {
  // Directions 0 to 7 from the last record of the second binding set, when one is configured.
  std::optional<std::array<BYTE, 8>> keypad;
};

// The one record; the game data fills it, tests replace it.
key_bindings_t& key_bindings();

}  // namespace tovrane::input_info
