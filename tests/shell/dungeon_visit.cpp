/*
 * Plays a list of input words into the running battle as key events and records what the battle
 * does with them. Each word becomes two steps, a condition with an action, which the story player
 * takes in order: the first presses the keys when the battle waits, the second releases them once
 * the turn count has moved on. The battle is looked up afresh wherever it is needed, because it
 * does not exist when the steps are built. The floor seed is set before play starts, and drawing
 * can be off for all battles yet on for single frames.
 */
#include "shell/dungeon_visit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "battle/act/batch.h"
#include "battle/logic/support/turn_order_dump.h"
#include "battle/system/main.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/system/turn_log.h"
#include "battle/visit/visit.h"
#include "data/state/tables/value_stores.h"
#include "device/d3d/shell_globals.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"

namespace dungeon_visit {

namespace battle = tovrane::battle;

void Key(const int scancode, const bool down) {
  platform::test::PushKeyEvent(tovrane::ShellGlobals().MainWindow, scancode, down);
}
void HoldSpace(const bool down) { Key(kSpaceScancode, down); }

// The battle holds `main` weakly, so the lock can fail, and when it succeeds it keeps `main` alive
// for the check. Open input alone is not enough: while a phase step is still due, the battle is
// not waiting yet.
bool Waiting() {
  battle::system_t* const system = battle::visit::battle_system();
  if (system == nullptr) return false;
  const std::shared_ptr<battle::main_t> main = system->main.lock();
  return main && main->input_open && !main->phase_step_needed();
}

bool TurnReached(const std::int32_t turn) {
  battle::system_t* const system = battle::visit::battle_system();
  return system != nullptr && system->pc >= turn;
}

std::vector<std::string> ReadInputs() {
  // This source lies in tests/shell, so two parents up from its path is the tests folder. If the
  // input file cannot be opened, the result is an empty list, not an error.
  const std::filesystem::path tests = std::filesystem::path(__FILE__).parent_path().parent_path();
  std::ifstream file(tests / "data" / "battle" / "dungeon_visit_input.txt");
  std::vector<std::string> inputs;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') inputs.push_back(line);
  }
  return inputs;
}

void AddInputSteps(std::vector<story_test::PlayStep>& steps, const std::vector<std::string>& inputs,
                   const std::size_t first, const std::size_t last, std::shared_ptr<const std::int32_t> start_turn) {
  for (std::size_t index = first; index < last && index < inputs.size(); ++index) {
    // Any word other than "attack" is played as a wait.
    const bool attack = inputs[index] == "attack";
    steps.push_back({Waiting, [attack] {
                       HoldSpace(true);
                       if (attack) Key(kLeftControlScancode, true);
                     }});
    // Counted from `first`, not from the start of the list: with `first` 3, index 5 is the third
    // input given, 5 - 3 + 1 = 3, and is done at `*start_turn` + 3.
    const auto turn = static_cast<std::int32_t>(index - first + 1);
    // `start_turn` is read when the condition runs, since its value may not be known while the
    // steps are being built.
    steps.push_back({[start_turn, turn] {
                       battle::system_t* const system = battle::visit::battle_system();
                       return system != nullptr && system->pc >= *start_turn + turn;
                     },
                     [attack] {
                       if (attack) Key(kLeftControlScancode, false);
                       HoldSpace(false);
                     }});
  }
}

std::vector<story_test::PlayStep> InputSteps(const std::vector<std::string>& inputs,
                                             std::function<void()> at_first_wait) {
  auto first_turn = std::make_shared<std::int32_t>(0);
  std::vector<story_test::PlayStep> steps;
  steps.push_back({[] { return battle::visit::battle_system() != nullptr && Waiting(); },
                   [first_turn, at_first_wait = std::move(at_first_wait)] {
                     *first_turn = battle::visit::battle_system()->pc;
                     if (at_first_wait) at_first_wait();
                   }});
  AddInputSteps(steps, inputs, 0, inputs.size(), first_turn);
  // This step only waits, so play goes on until the last turn is over and input is open again. Ten
  // inputs make 1 + 2 * 10 + 1 = 22 steps.
  steps.push_back({Waiting, [] {}});
  return steps;
}

// The switch is a plain flag and not a count, so keep one of these alive at a time: the first to
// be destroyed turns drawing on again.
DrawingOff::DrawingOff() { battle::set_drawing_off(true); }
DrawingOff::~DrawingOff() { battle::set_drawing_off(false); }

// Passing false turns drawing off only while the program-wide switch is set; otherwise the battle
// stays drawn.
void DrawTheBattle(const bool on) {
  if (battle::system_t* const system = battle::visit::battle_system())
    system->set_drawing_off(!on && battle::drawing_off());
}

void AddDrawnCapture(std::vector<story_test::PlayStep>& steps, const int frames, std::function<void()> compare) {
  // A step acts before its frame is drawn, and a capture reads the frame drawn before it.
  EXPECT_GE(frames, 2) << "the frame before the capture is drawn";
  // With `frames` 5, drawing goes on after 4 frames and the comparison follows 1 frame later; the
  // least, 2, splits into 1 + 1.
  steps.push_back({story_test::After(frames - 1), [] { DrawTheBattle(true); }});
  steps.push_back({story_test::After(1), [compare = std::move(compare)] {
                     compare();
                     DrawTheBattle(false);
                   }});
}

void SetNewGameSeed() {
  for (std::size_t word = 0; word < kFloorSeed.size(); ++word)
    tovrane::data::set_ivalue(8 + static_cast<int>(word), kFloorSeed[word]);
}

story_test::PlayResult PlayFromTheDungeon(std::vector<story_test::PlayStep> steps, const int frame_limit) {
  story_test::PlayOptions options;
  options.script = u"dungeon";
  options.enter = "dungeon";
  options.frame_limit = frame_limit;
  SetNewGameSeed();
  return story_test::PlayStory(std::move(steps), options);
}

void VisitTest::PlayTheVisit(std::vector<story_test::PlayStep> steps) {
  // Counted here because the vector is moved away on the next line.
  const std::size_t count = steps.size();
  const story_test::PlayResult result = PlayFromTheDungeon(std::move(steps));
  EXPECT_EQ(result.steps_taken, count) << platform::Utf16ToUtf8(log_.Text());
}

VisitRecord::VisitRecord() {
  // The sinks hold the shared strings and not `this`, so they append to the same texts that
  // `turns()` and `orders()` return.
  battle::test::set_turn_log_sink([turns = turns_](const std::string& line) { *turns += line + "\n"; });
  battle::act::test::set_played_orders_sink(
      [orders = orders_](const std::vector<std::shared_ptr<battle::act::order_t>>& list) {
        const battle::system_t* const system = battle::visit::battle_system();
        // Puts a heading such as "pc 12 en 3:" before each dump, or none when no battle is
        // running.
        if (system != nullptr) *orders += "pc " + std::to_string(system->pc) + " en " + std::to_string(system->en) + ":\n";
        *orders += order_dump::dump_turn_orders(list);
      });
}

VisitRecord::~VisitRecord() {
  battle::test::set_turn_log_sink({});
  battle::act::test::set_played_orders_sink({});
}

}  // namespace dungeon_visit
