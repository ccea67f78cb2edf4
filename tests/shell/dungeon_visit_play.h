// The shipped dungeon visit played in the whole program (story_player.h) from the visit script's
// "dungeon" with the new game's floor seed: when the running battle waits, the player's inputs of
// the replayed visit (tests/data/battle/dungeon_visit_input.txt), each taking one turn. Shared by
// the program test and the benchmarks that time the visit.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/visit/visit.h"
#include "data/state/tables/value_stores.h"
#include "device/d3d/shell_globals.h"
#include "platform/input/keyboard.h"
#include "shell/story_player.h"

namespace dungeon_visit {

namespace battle = tovrane::battle;

// SDL scan codes of the default key configuration's keys: the wait key, and the key that with
// it held attacks the unit in front.
inline constexpr int kSpaceScancode = 44, kLeftControlScancode = 224;

// The floor seed a new game sets (data/script/_global.scb), in signed variables 8 to 11.
inline constexpr std::array<std::int32_t, 4> kNewGameSeed = {0x2545F491, 0x6C8E9CF5, 0x1B873593, 0x0E6546B6};

inline void Key(const int scancode, const bool down) {
  platform::test::PushKeyEvent(tovrane::ShellGlobals().MainWindow, scancode, down);
}

// The running battle waits for the player's command.
inline bool Waiting() {
  battle::system_t* const system = battle::visit::battle_system();
  if (system == nullptr) return false;
  const std::shared_ptr<battle::main_t> main = system->main.lock();
  return main && main->input_open && !main->phase_step_needed();
}

// The player's inputs of the replayed visit: one word a line ("wait", or "attack": the attack
// key with the wait key held), each taking one turn; "#" starts a comment line.
inline std::vector<std::string> ReadInputs(const std::filesystem::path& tests_folder) {
  std::ifstream file(tests_folder / "data" / "battle" / "dungeon_visit_input.txt");
  std::vector<std::string> inputs;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') inputs.push_back(line);
  }
  return inputs;
}

// The steps that give `inputs` one a turn, each once the battle waits, from the first time it
// waits (where `at_first_wait` runs) to the wait after the last.
inline std::vector<story_test::PlayStep> InputSteps(const std::vector<std::string>& inputs,
                                                     std::function<void()> at_first_wait = {}) {
  auto first_turn = std::make_shared<std::int32_t>(0);
  std::vector<story_test::PlayStep> steps;
  steps.push_back({[] { return battle::visit::battle_system() != nullptr && Waiting(); },
                   [first_turn, at_first_wait = std::move(at_first_wait)] {
                     *first_turn = battle::visit::battle_system()->pc;
                     if (at_first_wait) at_first_wait();
                   }});
  for (std::size_t index = 0; index < inputs.size(); ++index) {
    const bool attack = inputs[index] == "attack";
    steps.push_back({Waiting, [attack] {
                       Key(kSpaceScancode, true);
                       if (attack) Key(kLeftControlScancode, true);
                     }});
    const auto turn = static_cast<std::int32_t>(index + 1);
    steps.push_back({[first_turn, turn] {
                       battle::system_t* const system = battle::visit::battle_system();
                       return system != nullptr && system->pc >= *first_turn + turn;
                     },
                     [attack] {
                       if (attack) Key(kLeftControlScancode, false);
                       Key(kSpaceScancode, false);
                     }});
  }
  steps.push_back({Waiting, [] {}});
  return steps;
}

// Plays `steps` from the visit script's "dungeon", the floor seed set as a new game sets it
// (the visit entered without the title takes it from there).
inline story_test::PlayResult PlayFromTheDungeon(std::vector<story_test::PlayStep> steps, const int frame_limit = 6000) {
  story_test::PlayOptions options;
  options.script = u"dungeon";
  options.enter = "dungeon";
  options.frame_limit = frame_limit;
  for (int word = 0; word < 4; ++word) tovrane::data::set_ivalue(8 + word, kNewGameSeed[static_cast<std::size_t>(word)]);
  return story_test::PlayStory(std::move(steps), options);
}

}  // namespace dungeon_visit
