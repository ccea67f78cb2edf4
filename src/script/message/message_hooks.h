// Calls from the message windows into parts of the scene built on top of them: the backlog, the
// message log, the scene frame's toggles and window fade, the run-ahead and the blocking states.
// Those parts fill `message_hooks()`; empty entries answer 0 and "no", except that the backlog's
// are the backlog's own, the log's emptiness is the message log's, auto mode flips `MsgAutoMode`
// and skip runs the object list's least toggle.
#pragma once

namespace tovrane::script {

struct MessageHooks {
  // Test doubles of the backlog (backlog.h): open at its newest page, close, whether it is open,
  // whether a backlog window exists (an open backlog's "current entry"). Empty: the backlog's own.
  bool (*backlog_open)() = nullptr;
  void (*backlog_close)() = nullptr;
  bool (*backlog_is_open)() = nullptr;
  bool (*backlog_window_exists)() = nullptr;
  // The message log holds no entry (empty: the message log's own answer).
  bool (*log_is_empty)() = nullptr;
  // The scene frame's toggles.
  void (*toggle_skip)() = nullptr;
  void (*toggle_auto)() = nullptr;
  // Seconds the window still fades; a new fade of the windows as they show again.
  double (*window_fade)() = nullptr;
  void (*start_window_fade)(double seconds) = nullptr;
  // The silent run-ahead; false when refused.
  bool (*scene_run_ahead)() = nullptr;
  // The scene is in one of its two blocking states.
  bool (*script_process_blocked)() = nullptr;
  // The current window's text plane position; false when it has none.
  bool (*text_plane_position)(int* x, int* y) = nullptr;
};

MessageHooks& message_hooks();

bool backlog_open();
void backlog_close();
bool backlog_is_open();
bool backlog_window_exists();
bool log_is_empty();
void message_toggle_skip();
void message_toggle_auto();
double window_fade();
void start_window_fade(double seconds);
bool scene_run_ahead();
bool script_process_blocked();

// Skip requested (`MsgSkipMode`) or in effect (`MsgSkipFlag`); auto mode on.
bool skip_requested();
bool skip_in_effect();
bool auto_mode_on();

}  // namespace tovrane::script
