// Key tests over the input object's snapshot.
#include "core/input/held_keys.h"

#include "app/process/process.h"
#include "core/input/input_helpers.h"
#include "core/lua/story_engine.h"
#include "device/input/input_state.h"
#include "platform/input/keyboard.h"

namespace tovrane::input_info {
namespace {

// Answers whether certain keys are held from the DIApplication snapshot, where bit 7 of a key byte
// means down and code 0 never counts. hold_key_down asks the newest entry of the held-key stack
// and uses Control or pad button two when that stack is empty, while skip_held consults no stack.
// The stacks are function-local statics, so all callers share them.
bool KeyDown(const DIApplication& input, const std::uint32_t key) { return key != 0 && (input.keys[key & 0xFF] & 0x80) != 0; }

// A pad button counts only while the pad answers to the keyboard's mode.
bool PadButtonDown(const DIApplication& input, const int index) {
  return index >= 0 && index < 128 && (input.pad.joy.rgbButtons[index] & 0x80) != 0 && input.GetPadMode() == 0;
}

bool ControlOrPadButtonTwo(const DIApplication& input) {
  return KeyDown(input, VK_LCONTROL) || KeyDown(input, VK_RCONTROL) || PadButtonDown(input, 1);
}

}  // namespace

std::vector<held_key_entry_t>& held_key_stack() {
  static std::vector<held_key_entry_t> stack;
  return stack;
}

std::vector<cursor_key_entry_t>& menu_cursor_key_stack() {
  static std::vector<cursor_key_entry_t> stack;
  return stack;
}

std::vector<cursor_key_entry_t>& pad_cursor_key_stack() {
  static std::vector<cursor_key_entry_t> stack;
  return stack;
}

bool hold_key_down() {
  const DIApplication* const input = DIApplication::Instance();
  if (!input) return false;
  const auto& stack = held_key_stack();
  if (stack.empty()) return ControlOrPadButtonTwo(*input);
  const key_pair_t* const keys = stack.back().keys;
  // A top entry without keys means nothing is held; Control is not tried in its place.
  if (!keys) return false;
  // twin_key gives 0 for a key without a partner, which KeyDown rejects. The pad button is stored
  // from 1 but tested from 0, so 2 reads index 1.
  return KeyDown(*input, keys->key) || KeyDown(*input, twin_key(keys->key)) ||
         (keys->pad_button > 0 && PadButtonDown(*input, keys->pad_button - 1));
}

bool skip_held() {
  const DIApplication* const input = DIApplication::Instance();
  if (input && ControlOrPadButtonTwo(*input)) return true;
  return story::skip_mode() && IsTopProcess("Script");
}

}  // namespace tovrane::input_info
