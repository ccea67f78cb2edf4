// Steps that take the program tests' story through the shipped dungeon visit
// (data/script/dungeon.scb): out by the floors' exits (on each floor the player is put on the exit,
// the one test hook, passes a turn there with the wait key and answers the exit's question with Y),
// or ended at once on the first floor. Each floor's caption runs fast with Ctrl held.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/story_player.h"

namespace story_test {

// The floors of the shipped dungeon; the last one's exit ends the visit.
inline constexpr int kVisitFloors = 3;

// Appends the steps of the whole visit from the moment the story hands over to it: each floor is
// left by its exit, and the last step waits until the visit has ended. `logged` answers whether
// the program's log holds a text.
void LeaveTheVisit(std::vector<PlayStep>& steps, const std::function<bool(const std::u16string&)>& logged);

// One floor of that (1 to kVisitFloors): once floor `floor` waits for the player, the player
// stands on its exit, waits a turn and answers the question with Y.
void LeaveTheFloor(std::vector<PlayStep>& steps, int floor, const std::function<bool(const std::u16string&)>& logged);

// Appends the steps that end the visit on its first floor once it waits for the player: the
// battle's latest result is set to 2 (ended) through the battle's own functions and the running
// battle ends, as a fight that ends does. For the tests that only pass through the visit.
void EndTheVisitAtOnce(std::vector<PlayStep>& steps, const std::function<bool(const std::u16string&)>& logged);

}  // namespace story_test
