// The title's pad and stick adapter: once a frame, at the start of the title's advance, the polled
// input state becomes window messages posted to the main window, so that the title's one message
// path serves the pad, the stick and the mouse's extra buttons alike. The stick and the wheel give
// arrow keys with the input layer's auto-repeat delays; pad buttons give Return, Escape, Page Up
// and Page Down. Main thread only.
#pragma once

namespace tovrane::frontend {

struct TitlePadState {
  // Set when the title wakes: presses are ignored until every watched button has been let go.
  bool input_suppressed = false;
  double horizontal_timer = 0.0;  // seconds until the next repeat step
  double vertical_timer = 0.0;
  bool horizontal_first = true;  // the next step starts a press (the longer first delay)
  bool vertical_first = true;
  int last_horizontal = 0;  // the step posted in the previous frame
  int last_vertical = 0;
  bool decide_latch = false;  // pad decide / cancel buttons held in the previous frame
  bool cancel_latch = false;
};
TitlePadState& title_pad_state();

struct StickSteps {
  int horizontal = 0;  // -1 left, +1 right
  int vertical = 0;    // -1 up, +1 down
};

// Posts the frame's messages; `seconds` is the frame time.
void title_pad_input(double seconds);
// The arrow steps of this frame, the repeat timers lowered by `seconds`.
StickSteps title_stick_repeat(double seconds);

}  // namespace tovrane::frontend
