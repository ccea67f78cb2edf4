// The scene frame's steps shared by its source files (scene_frame*.cpp): the frame's input view
// and the step functions in frame order. Not for other callers.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane {
class DIApplication;
}

namespace tovrane::script {

class CScriptProcess;

// What one frame sees of the input: the layer (may be null), the cursor and the changed mark.
struct FrameInput {
  DIApplication* in = nullptr;
  bool active = false;  // the main window is active
  POINT cursor{};
  bool inside = false;
  bool changed = false;
  std::uint32_t ms = 0;
  std::int32_t custom[7] = {};  // the keys of custom actions 0 to 6, read once a frame
  double dt = 0.0;

  bool key(int code) const;      // newly pressed
  bool held(int code) const;     // down now
  bool pad(int button) const;    // newly pressed
  bool left_click() const;       // newly pressed inside the client area
  bool right_click() const;
  std::int32_t threshold() const;  // the stick threshold T
  std::int32_t stick_y() const;
  std::int32_t stick_x() const;
};

bool system_menu_is_open();
void reset_wheel();
void reset_cursor_follow();
void stop_voices_if_skipping_voice();
// Writes the read history when the page was new and it changed (cleared on success).
void save_read_history_if_due();

void frame_pad_keys(FrameInput& f);
void frame_latch_release(const FrameInput& f);
void frame_message_system(FrameInput& f);
void frame_cancel_input(CScriptProcess& process, FrameInput& f);
void frame_stick_edge(const FrameInput& f, bool* pressed);
void frame_advance_input(FrameInput& f, bool stick_pressed);
void frame_timed_texts(const FrameInput& f);
void frame_hide_input(FrameInput& f);
// False when the gate keeps this frame's script step back.
bool frame_gate(const FrameInput& f);

}  // namespace tovrane::script
