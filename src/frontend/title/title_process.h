// The title process ("Title"): runs the title screen the scripts built. It turns mouse, keyboard
// and pad input into the items' hover, press and click states, reports a click through the
// script variable "Result" and calls the chosen item's label, hands the screen to the story as
// its captured background, and sleeps (neither advanced nor drawn) while the story runs above it
// until `ActiveMouse` wakes it. Main thread only.
#pragma once

#include "app/process/process.h"

namespace tovrane::frontend {

inline constexpr char kTitleProcessName[] = "Title";

class CTitleProcess : public CProcess {
 public:
  CTitleProcess();
  // Closes the balloon and the memory menu and deletes the title data while this is the title
  // process.
  ~CTitleProcess() override;

  int advance(double seconds) override;
  int draw() override;
  int message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The chosen item's label and the memory menu's choice; false when the process went away
  // during a call.
  bool call_chosen_scripts();
  void on_mouse_move(POINT pointer);
  int on_left_up(POINT pointer);
  int on_right_down(POINT pointer);
};

// The running title process, or null.
CTitleProcess* title_process();
// Starts the title process when none runs; with title data, "Result" becomes 0 and the pointer's
// hover is worked out again (also when the process was running).
void exec_title_process();
// Wakes the sleeping title: hover worked out again, input ignored until every watched button is
// up, advanced and drawn again. Nothing without a process.
void activate_title_mouse();
// Ends the running title process with the data it owns; nothing when none runs.
void release_title_process();

}  // namespace tovrane::frontend
