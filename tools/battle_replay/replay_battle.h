// Whole battles on generated floors, headless and logic-only: the player (scripted inputs), a
// valet and four enemies on a floor built from the seed. Each turn is the player's turn step
// (its walk, attack, skill or wait, then the phase of the computer-controlled units, closed by
// the turn-end order) and the start of the next turn cycle. The master tables, the floor, the
// placement, the inputs, the turn loop and the save and restore live here, shared by the
// whole-battle test, the battle_replay program and the turn step benchmark. The set-up is the
// battle logic's test fixture: it writes its tables into a temporary program folder and puts the
// engine's globals back when the run ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace battle_replay {

// A scripted input of the player for one turn.
enum class input_t : std::uint8_t {
  automatic,  // attack the nearest foe when beside it (a sweep every third attack), else walk to it
  walk,       // a step toward the nearest foe
  attack,     // strike the nearest foe when beside it, else wait
  skill,      // sweep the eight neighbours
  wait,       // no action
  turn,       // face the nearest foe without moving
  poison,     // sting the foe beside the player (a poison of three turns), facing it
  capture,    // catch the foe beside the player (a goblin joins as a valet), facing it
  item,       // throw a dart of the belongings at the foe beside the player, facing it
  push,       // knock the foe beside the player three cells back, facing it
  warp,       // read the warp scroll of the belongings: the player lands on a cell of the floor
};

// The input named `word` ("auto", "walk", "attack", "skill", "wait", "turn", "poison",
// "capture", "item", "push", "warp"); none for any other word.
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

// Battle configuration entries: {entry, value}; the others absent, so their readers' defaults
// hold.
using config_entries_t = std::vector<std::pair<std::int32_t, double>>;

// One whole battle, printed turn by turn: per turn the player's input, the player's and the
// enemies' turn counts after it and the size of the belongings, the units (cell, facing, HP),
// the log lines and the order dumps.
std::string run_battle(const options_t& options);
// The same battle under a configuration of these entries.
std::string run_battle(const options_t& options, const config_entries_t& config);

// The same battle saved after `save_after` turns and restored from that save `restores` times,
// each restore at one reading of the process clock with the reseed count from 0 (a restore mixes
// the units' generators from the clock): the text of the turns played after each restore. The
// restored units take new ids.
std::vector<std::string> run_restored_battle(const options_t& options, int save_after, int restores);

// The same battle saved after `save_after` turns as the battle system's own save section
// (`system_t::write_section`) and restored from those bytes `restores` times (`restore_data`),
// each time at one reading of the clock, with the reseed count from 0 and the global generator
// as it was at the save: the text of the turns after each restore, then the section written
// right after the last restore.
std::vector<std::string> run_section_restored_battle(const options_t& options, int save_after, int restores);

// One turn step on a 64 x 64 floor for the benchmark: `enemies` enemies placed round the player
// in the middle, and two valets beside it. `step` runs the player's wait and every
// computer-controlled unit's turn from the same starting state; with `waits` every unit's action
// choice has nothing to choose (an empty skill list), so it waits where it would act and the
// rest of its turn runs as before.
class turn_step_t {
 public:
  explicit turn_step_t(int enemies);
  ~turn_step_t();
  turn_step_t(const turn_step_t&) = delete;
  turn_step_t& operator=(const turn_step_t&) = delete;
  // Runs one turn step from the same starting state; answers the number of orders made.
  std::size_t step(bool waits);

 private:
  struct rig_t;
  rig_t* rig_;
};

}  // namespace battle_replay
