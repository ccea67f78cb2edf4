// The game-state tree: everything the game remembers besides the script variables, written as
// one object of tagged values (the save's second section) and read back. Every table goes in as
// its stored form, so a table not touched since it was read is written back byte for byte, and
// reading only hands each table its bytes: nothing is parsed until it is used. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrane::data {

// Appends the whole tree to `out`; true.
bool write_game_state(std::vector<std::uint8_t>& out);

// Resets the game state to a new game's, then fills it from the tree in [begin, end). False when
// the bytes hold no object at their root (the state stays the freshly reset one). Wrong kinds
// inside the tree never fail: they read as their defaults.
bool read_game_state(const std::uint8_t* begin, const std::uint8_t* end);

// Whether `read_game_state` would accept the bytes (an object at their root). Changes nothing,
// so a caller can refuse a damaged tree before the running game is reset.
bool game_state_tree_readable(const std::uint8_t* begin, const std::uint8_t* end);

}  // namespace tovrane::data
