// The key tests of the scene services: the fast-forward key (the running battle's own key pair
// while it runs, else Control or pad button 2) and the skip test; the global key stacks a running
// scene registers its keys on (the held-key stack and the two cursor key stacks), each read at its
// top. An entry takes the last entry's id plus one (1 on an empty stack), so ids ascend.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tovrane::input_info {

// A keyboard key (virtual-key code, 0 none) and a pad button (1-based, 0 none).
struct key_pair_t {
  std::uint8_t key = 0;
  std::int8_t pad_button = 0;
};

struct held_key_entry_t {
  std::int32_t id;
  const key_pair_t* keys;  // may be null
};

// The held-key stack, newest last; the running battle pushes its entry while it runs.
std::vector<held_key_entry_t>& held_key_stack();

// Four direction key codes, up, right, down, left: the keyboard's arrows of the top entry of the
// menu-cursor stack replace the arrow keys in the input cursor; the pad-cursor stack carries the
// second set of four.
using cursor_keys_t = std::array<std::uint8_t, 4>;
struct cursor_key_entry_t {
  std::int32_t id;
  const cursor_keys_t* keys;  // may be null
};
std::vector<cursor_key_entry_t>& menu_cursor_key_stack();
std::vector<cursor_key_entry_t>& pad_cursor_key_stack();

// Appends an entry for `keys` with the next id, which it returns.
template <class Entry, class Keys>
std::int32_t push_key_entry(std::vector<Entry>& stack, const Keys* keys) {
  const std::int32_t id = stack.empty() ? 1 : stack.back().id + 1;
  stack.push_back({id, keys});
  return id;
}
// Removes the entry of the id (found by bisection); false when the stack has none.
template <class Entry>
bool erase_key_entry(std::vector<Entry>& stack, const std::int32_t id) {
  const auto found =
      std::lower_bound(stack.begin(), stack.end(), id, [](const Entry& entry, const std::int32_t wanted) {
        return entry.id < wanted;
      });
  if (found == stack.end() || found->id != id) return false;
  stack.erase(found);
  return true;
}

// The fast-forward key test of the scene core.
bool hold_key_down();
// Control, pad button 2, or skip mode while the story scene is on top.
bool skip_held();

}  // namespace tovrane::input_info
