// The whole program (WinMain) in this process on the game data the build puts beside the test
// programs, driven from its frame loop: a list of steps, each waiting for its moment and then
// acting as a player would (keys, clicks, a look at the screen). Used by the headless story tests
// and by those on a real display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/golden_picture.h"

namespace story_test {

// One step of the player's run: wait until `ready`, then act.
struct PlayStep {
  std::function<bool()> ready;
  std::function<void()> act;
};

struct PlayOptions {
  // The program's clock runs as the system's until its first frame and from then on moves only by
  // 1/60 s a frame; else it runs as the system's throughout. Either way it goes on from where an
  // earlier run of the process left it, never back.
  bool frame_clock = true;
  int frame_limit = 6000;
  // The label of the start script the story is entered at in the first frame, before the start
  // script first runs; empty: the program's own start, the title.
  std::string enter = "story";
  // The script whose label `enter` names.
  std::u16string script = u"start";
};

struct PlayResult {
  std::size_t steps_taken = 0;
  int frames = 0;
  int exit_code = -1;  // WinMain's result
};

// Runs the program until every step was taken (or the frame limit passed), then closes it. The
// steps run once a frame before anything is drawn, so the back buffer holds the last frame shown.
PlayResult PlayStory(std::vector<PlayStep> steps, PlayOptions options = {});

// From now on the program's clock reads `nanoseconds`, then moves by the frames as before (with
// the frame clock only). A reading behind the clock's is refused: false, the clock unchanged.
bool SetClockReading(std::int64_t nanoseconds);

// The frame last shown (the back buffer), opaque.
test_support::Picture ShownFrame();
// Ready after `frames` more frames.
std::function<bool()> After(int frames);
// Page `number` is typed out whole and waits for the reader.
bool PageShown(int number);
// A choice menu is open.
bool ChoiceOpen();

}  // namespace story_test
