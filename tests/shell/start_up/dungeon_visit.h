// What the program tests of the shipped dungeon visit share: the keys they press, the new game's
// floor seed and the wait for the running battle to take a command.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/visit/visit.h"
#include "data/state/tables/value_stores.h"
#include "device/d3d/shell_globals.h"
#include "platform/input/keyboard.h"

namespace dungeon_visit {

// SDL scan codes of the default key configuration's keys: the wait key, the key that with it
// held attacks the unit in front, and the menu key.
constexpr int kSpaceScancode = 44, kLeftControlScancode = 224, kEscapeScancode = 41;

// The floor seed a new game sets (data/script/_global.scb).
constexpr std::array<std::int32_t, 4> kSeed = {0x2545F491, 0x6C8E9CF5, 0x1B873593, 0x0E6546B6};

inline void Key(const int scancode, const bool down) {
  platform::test::PushKeyEvent(tovrane::ShellGlobals().MainWindow, scancode, down);
}
inline void HoldSpace(const bool down) { Key(kSpaceScancode, down); }

// The visit entered without the title takes the new game's seed from here.
inline void SetNewGameSeed() {
  for (int word = 0; word < 4; ++word) tovrane::data::set_ivalue(8 + word, kSeed[word]);
}

// The running battle waits for the player's command.
inline bool Waiting() {
  tovrane::battle::system_t* const system = tovrane::battle::visit::battle_system();
  if (system == nullptr) return false;
  const std::shared_ptr<tovrane::battle::main_t> main = system->main.lock();
  return main && main->input_open && !main->phase_step_needed();
}

// The player's turn count has reached `turn`.
inline bool TurnReached(const std::int32_t turn) {
  tovrane::battle::system_t* const system = tovrane::battle::visit::battle_system();
  return system != nullptr && system->pc >= turn;
}

}  // namespace dungeon_visit
