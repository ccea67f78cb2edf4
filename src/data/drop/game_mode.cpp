// The game-mode state and its names.
#include "data/drop/game_mode.h"

#include <algorithm>
#include <string>


namespace tovrane::data {
namespace {

// Keeps the game mode in one function-local static, built on first use, which set_game_mode
// rewrites field by field and readers see through a const reference. A held reference therefore
// shows later changes; copy the state to keep a snapshot.
game_mode_state_t& mode_state() {
  static game_mode_state_t state;
  return state;
}

}  // namespace

const game_mode_state_t& game_mode_state() { return mode_state(); }

void set_game_mode(const std::int32_t mode, std::int32_t difficulty, const std::int32_t value, const bool flag) {
  difficulty = difficulty >= 4 ? 3 : std::max(difficulty, mode != 0 ? 1 : 0);
  game_mode_state_t& state = mode_state();
  state.mode = mode;
  state.difficulty = difficulty;
  // With the flag, difficulties 1, 2 and 3 become -1, 0 and 1; difficulty 0 stays 0 and so shares
  // its adjusted value with 2.
  state.adjusted_difficulty = flag && difficulty != 0 ? difficulty - 2 : difficulty;
  state.adjust_flag = flag ? 1 : 0;
  state.value = value;
  state.set_flag = 1;
}

void test::set_game_mode_state(const game_mode_state_t& state) { mode_state() = state; }

void reset_game_mode() { set_game_mode(0, 0, 0, false); }

std::u16string game_mode_name(const std::int32_t mode) {
  switch (mode) {
    case 0: return u"Normal";
    case 1: return u"Kaerazu";
    case 2: return u"_rouge";
    case 3: return u"Kodoku";
    default: {
      const std::string digits = std::to_string(mode);
      // Decimal digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
      return std::u16string(digits.begin(), digits.end());
    }
  }
}

}  // namespace tovrane::data
