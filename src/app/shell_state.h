// The application shell's state that the frame loop, the window code and the engine libraries
// share: the frame loop's flags and counters, the screen's size and scale, the shell's
// start-up flags. Values the device layer reads (instance, main window, screen rectangle,
// standard text height) live only in the device's ShellGlobals() record. Main thread only.
#pragma once

#include <cstdint>

#include "device/d3d/d3d_application.h"
#include "platform/kernel/types.h"

namespace tovrane {

struct ShellStateRecord {
  // ---- Frame loop ----------------------------------------------------------------------------
  int pause = 0;            // nonzero: frame time 0, the message loop blocks
  int single_step = 0;      // the next frame advances exactly 1/30 s, then pauses again
  int dialog_box_mode = 0;  // the device is in dialog-box mode: frame time 0
  int active = 1;           // 0 while the main window is inactive
  int time_skip = 0;        // number of coming advancing frames whose elapsed time is dropped
  double last_frame_time = 0.0;      // 0.0: no frame timed yet
  int failed_screen_mode_switch = 0;  // +1 a full-screen target failed, -1 a windowed one
  int skip_draw = 0;                  // the next frame ends the scene without drawing
  int extra_frame = 0;                // run one more frame at once
  int advance_passes = 0;
  int draws = 0;
  // Frames per second over windows of about one second.
  int fps_frames = 0;             // counted in the current window
  int fps_last_frames = 0;        // of the last completed window
  double fps_last_length = 0.0;   // seconds of the last completed window
  double fps_window_start = 0.0;  // 0.0: not started

  // ---- Screen mode ---------------------------------------------------------------------------
  std::uint8_t windowed = 1;  // 1 only in windowed mode (caption and menu bar)

  // ---- Screen geometry, filled by SetClientSize ----------------------------------------------
  int client_width = LogicalScreenWidth;
  int client_height = LogicalScreenHeight;
  double screen_scale = 1.0;   // min(width / 1280, height / 720)
  double screen_aspect = LogicalScreenWidth / static_cast<double>(LogicalScreenHeight);

  // ---- Start-up flags ------------------------------------------------------------------------
  bool window_created = false;
  bool running = false;  // the start script has started; painting draws only then
  bool pad_ready = false;
  bool reset_listener_registered = false;
  bool d3d9on12_available = false;
  // The system-menu command (41020) works only once the story state has been reset at start-up;
  // nothing else sets it.
  std::uint8_t system_menu_command = 0;
};

// The one record.
ShellStateRecord& ShellState();

// Sets the client size and everything that follows from it: the scale, the logical screen
// rectangle centred in the client area (each half of the margins truncated toward zero) with
// its aspect, and the interface font height trunc(scale x 25). The rectangle and the height go
// to ShellGlobals().ScreenRect and StandardTextHeight.
void SetClientSize(int width, int height);

}  // namespace tovrane
