// The key tests of the scene services: the fast-forward key (the running battle's own key pair
// while it runs, else Control or pad button 2) and the skip test.
#pragma once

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

// The fast-forward key test of the scene core.
bool hold_key_down();
// Control, pad button 2, or skip mode while the story scene is on top.
bool skip_held();

}  // namespace tovrane::input_info
