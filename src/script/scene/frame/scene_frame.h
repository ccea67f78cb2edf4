// The story scene's frame: the script process's advance, with its inputs (pad keys, skip, cancel,
// advance, hide), its waits and the gate before the one script step of a frame; the auto and
// skip toggles; and the calls into parts of the scene built on top of it, which stay neutral
// until those parts fill them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane::script {

class CScriptProcess;

// One frame of the scene; always answers 1.
int scene_frame_advance(CScriptProcess& process, double dt);

// The scene's skip and auto switches (the skip command, the button bar, `_SetSystemFlag`, pad
// button 3), and the indicator sync after each.
void scene_toggle_skip();
void scene_toggle_auto();
// Auto off with its wait put back: the page waits for the reader again and a running auto wait
// is dropped. Nothing when auto is already off.
void scene_auto_off();
// A main voice started: while an auto wait runs it starts again at the auto interval.
void scene_voice_started();
// Fills the scene, message and engine hooks with the toggles above (start-up; tests too).
void install_scene_frame();

// Values of the frame kept between frames and private to it.
struct SceneFrameState {
  bool input_latch = false;  // while set the message system gets no input
  std::uint16_t pad_key_last = 0;
  double pad_key_timer = 0.0;
  bool pad_key_first = true;
  bool stick_down_armed = false;
  // The wait indicator's flag word: bit 0 keeps it from being created, bit 1 shows it.
  std::uint32_t indicator_flags = 0;
  HWND variable_viewer = nullptr;  // the open viewer, null while closed
};
SceneFrameState& scene_frame_state();

// The calls into the scene's later parts. Empty entries: nothing happens, "false", 0 links, the
// frame time unchanged, the high-resolution clock.
struct SceneFrameEntries {
  void (*open_message_window)() = nullptr;
  void (*close_message_window)(bool immediate) = nullptr;
  bool (*begin_message_draw)() = nullptr;  // builds the current window's planes; true: draw
  void (*create_enter_cursor)() = nullptr;
  void (*show_enter_cursor)(bool visible) = nullptr;
  void (*update_snapshot_state)() = nullptr;
  void (*reset_message_windows)(bool full) = nullptr;
  void (*restart_script)() = nullptr;
  bool (*choice_menu_open)() = nullptr;
  std::size_t (*link_count)() = nullptr;
  bool (*link_cancel_hold)() = nullptr;
  void (*clear_link_cancel_hold)() = nullptr;
  void (*check_stand_touches)(double dt) = nullptr;
  void (*model_reaction_step)(double dt) = nullptr;
  // Replaces the backlog's input step in tests (empty: the backlog itself); answers the frame
  // time for the rest of the frame.
  double (*backlog_update)(POINT cursor, double dt) = nullptr;
  double (*clock)() = nullptr;  // the strict wait's clock
};
SceneFrameEntries& scene_frame_entries();

// Whether the message system is typing (a timed text still pending), and finishing it (every
// pending timed text due now).
bool message_typing();
void message_finish_typing();

namespace test {
// Puts the frame's private values back and empties its entries.
void ResetSceneFrame();
}  // namespace test

}  // namespace tovrane::script
