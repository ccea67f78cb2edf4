// The game-mode state that chooses the drop tables: mode, its difficulty step (with the adjusted
// step derived from it), the mode value and the flags, set together by `set_game_mode`. Main
// thread only; the game-state reset puts it back to mode 0 with its set flag raised.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::data {

struct game_mode_state_t {
  std::int32_t mode = 0;                 // 0 "Normal", 1 "Kaerazu", 2 "_rouge", 3 "Kodoku"
  std::int32_t difficulty = 0;           // 0-3, the mode's own step
  std::int32_t adjusted_difficulty = 0;  // derived, never stored
  std::uint8_t adjust_flag = 0;
  std::int32_t value = 0;
  std::uint8_t set_flag = 0;
  bool operator==(const game_mode_state_t&) const = default;
};

const game_mode_state_t& game_mode_state();

// Difficulty 4 or more is 3; below that at least 1 for modes other than 0, at least 0 for mode
// 0. The adjusted difficulty is the difficulty - 2 when the flag is set and the difficulty is
// not 0. The value, the flag and the set flag are stored in every case.
void set_game_mode(std::int32_t mode, std::int32_t difficulty, std::int32_t value, bool flag);
// Mode 0, difficulty 0, value 0, flag clear, set flag raised.
void reset_game_mode();

// "Normal", "Kaerazu", "_rouge", "Kodoku", or the number in decimal.
std::u16string game_mode_name(std::int32_t mode);

namespace test {
// Installs a state as it is, without the clamps (states `set_game_mode` never makes).
void set_game_mode_state(const game_mode_state_t& state);
}  // namespace test

}  // namespace tovrane::data
