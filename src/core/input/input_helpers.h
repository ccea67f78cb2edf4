// Small input helpers: the left/right key pairs and the sorted key-value lists.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tovrane::input_info {

// The other key of a left/right pair (Windows, Shift, Control, Alt keys); 0 for any other code.
// Only the low byte of the code counts.
std::uint32_t twin_key(std::uint32_t virtual_key);

// Removes the pair with `key` from a list sorted by key; whether one was there.
bool erase_key(std::vector<std::pair<std::uint32_t, std::int32_t>>& pairs, std::uint32_t key);

}  // namespace tovrane::input_info
