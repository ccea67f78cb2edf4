// The replayed dungeon visit in the whole program, shared by its program tests: the input log,
// the floor seed a new game sets, the steps that give the player's inputs once the running battle
// waits, and the record of the turn lines and of the act orders the battle played.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/shell_fixture.h"
#include "shell/story_player.h"

namespace dungeon_visit {

// The floor seed a new game sets (data/script/_global.scb).
inline constexpr std::array<std::int32_t, 4> kFloorSeed = {0x2545F491, 0x6C8E9CF5, 0x1B873593, 0x0E6546B6};

// SDL scan codes of the default key configuration's keys: the wait key, the key that with it
// held attacks the unit in front, and the menu key.
inline constexpr int kSpaceScancode = 44, kLeftControlScancode = 224, kEscapeScancode = 41;

void Key(int scancode, bool down);
void HoldSpace(bool down);

// The running battle waits for the player's command.
bool Waiting();

// The player's turn count has reached `turn`.
bool TurnReached(std::int32_t turn);

// The player's inputs of the replayed visit (tests/data/battle/dungeon_visit_input.txt): one
// word a line ("wait", or "attack": the attack key with the wait key held), each taking one turn;
// "#" starts a comment line.
std::vector<std::string> ReadInputs();

// Steps giving `inputs[first]` up to (not including) `inputs[last]`, each once the battle waits
// and held until its turn has passed: the k-th given is done when the battle's `pc` reaches
// `*start_turn` + k.
void AddInputSteps(std::vector<story_test::PlayStep>& steps, const std::vector<std::string>& inputs, std::size_t first,
                   std::size_t last, std::shared_ptr<const std::int32_t> start_turn);

// The steps that give every input one a turn, from the first time the battle waits (where
// `at_first_wait` runs) to the wait after the last.
std::vector<story_test::PlayStep> InputSteps(const std::vector<std::string>& inputs,
                                             std::function<void()> at_first_wait = {});

// While it lives, every battle runs with its drawing off, as the program's start option
// "--no-battle-drawing" runs it: the logic, the act clock and the orders as drawn, nothing of the
// battle drawn.
class DrawingOff {
 public:
  DrawingOff();
  ~DrawingOff();
  DrawingOff(const DrawingOff&) = delete;
  DrawingOff& operator=(const DrawingOff&) = delete;
};

// Turns the running battle's drawing on, or back to the start option, from the next frame
// (nothing without a battle).
void DrawTheBattle(bool on);

// Steps that compare the frame shown `frames` frames from now (at least 2) with a golden picture
// by `compare`, the battle drawn only for that frame.
void AddDrawnCapture(std::vector<story_test::PlayStep>& steps, int frames, std::function<void()> compare);

// The visit entered without the title takes the new game's floor seed from here.
void SetNewGameSeed();

// Plays `steps` from the visit script's "dungeon" with the new game's floor seed set.
story_test::PlayResult PlayFromTheDungeon(std::vector<story_test::PlayStep> steps, int frame_limit = 6000);

// A program test of the visit, its battle's drawing off.
class VisitTest : public shell_test::ShellTest {
 protected:
  // Plays `steps` as `PlayFromTheDungeon` does and expects every one taken.
  void PlayTheVisit(std::vector<story_test::PlayStep> steps);

 private:
  const DrawingOff drawing_off_;
};

// While it lives: the turn lines and the dumps of the act orders the battle plays, one text each.
class VisitRecord {
 public:
  VisitRecord();
  ~VisitRecord();
  VisitRecord(const VisitRecord&) = delete;
  VisitRecord& operator=(const VisitRecord&) = delete;
  const std::string& turns() const { return *turns_; }
  const std::string& orders() const { return *orders_; }

 private:
  std::shared_ptr<std::string> turns_ = std::make_shared<std::string>();
  std::shared_ptr<std::string> orders_ = std::make_shared<std::string>();
};

}  // namespace dungeon_visit
