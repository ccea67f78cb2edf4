// Whole battles on generated floors, headless and logic-only: the player (scripted inputs), a
// valet and four enemies on a floor built from the seed. The player's action goes through the
// step or the resolver, then every computer-controlled unit in unit-map order through the NPC
// turn dispatch. The master tables, the floor, the placement, the inputs and the turn loop live
// here, shared by the whole-battle test, the battle_replay program and the NPC turn benchmark.
// The set-up is the battle logic's test fixture: it writes its tables into a temporary program
// folder and puts the engine's globals back when the run ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace battle_replay {

// A scripted input of the player for one turn.
enum class input_t : std::uint8_t {
  automatic,  // attack the nearest foe when beside it (a sweep every third attack), else walk to it
  walk,       // a step toward the nearest foe
  attack,     // strike the nearest foe when beside it, else wait
  skill,      // sweep the eight neighbours
  wait,       // no action
};

// The input named `word` ("auto", "walk", "attack", "skill", "wait"); none for any other word.
std::optional<input_t> input_named(const std::string& word);

// The inputs of a script text: one word a line, empty lines and lines from '#' skipped. On a
// bad word `error` names its line and the result is empty.
std::vector<input_t> parse_inputs(const std::string& text, std::string& error);

struct options_t {
  std::uint32_t seed = 1;
  int turns = 30;
  // The player's input of each turn; the turns past its end take `input_t::automatic`, and
  // the automatic script waits every sixth turn when it is not beside a foe.
  std::vector<input_t> inputs;
};

// One whole battle, printed turn by turn: per turn its input, each computer-controlled unit's
// turn result, the units (cell, facing, HP), the log lines and the order dumps.
std::string run_battle(const options_t& options);

// One enemy phase on a 64 x 64 floor for the benchmark: `enemies` enemies placed on a grid, the
// player in the middle. `phase` runs every computer-controlled unit's turn once from the same
// starting state; with `waits` every enemy's action choice has nothing to choose (an empty skill
// list), so it waits where it would act and the rest of its turn runs as before.
class enemy_phase_t {
 public:
  explicit enemy_phase_t(int enemies);
  ~enemy_phase_t();
  enemy_phase_t(const enemy_phase_t&) = delete;
  enemy_phase_t& operator=(const enemy_phase_t&) = delete;
  // Runs one phase from the same starting state; answers the number of orders made.
  std::size_t phase(bool waits);

 private:
  struct rig_t;
  rig_t* rig_;
};

}  // namespace battle_replay
