// The shortcut slot of this frame's keys and buttons.
#include "camp/lists/shortcut_keys.h"

#include "data/config/key_config.h"
#include "device/input/input_state.h"

namespace tovrane::camp {
namespace {

constexpr std::int32_t kShortcutCount = 10;

// The slot of pad buttons 0-5 pressed this frame from `first` (buttons 4 and 5 share one slot).
std::int32_t shortcut_pad_slot(const DIApplication& input, const std::int32_t first) {
  for (int button = 0; button < 4; ++button) {
    if (input.pad_pressed(button)) return first + button;
  }
  if (input.pad_pressed(4) || input.pad_pressed(5)) return first + 4;
  return -1;
}

}  // namespace

std::int32_t pressed_shortcut_slot() {
  data::KEYCFG& keys = data::KEYCFG::instance();
  for (std::int32_t slot = 0; slot < kShortcutCount; ++slot) {
    if (keys.shortcuts[slot].keyboard_pressed()) return slot;
  }
  const DIApplication* const input = DIApplication::Instance();
  if (!input) return -1;
  switch (input->GetPadMode()) {
    case 1: return shortcut_pad_slot(*input, 0);
    case 2: return shortcut_pad_slot(*input, 5);
    default: return -1;
  }
}

}  // namespace tovrane::camp
