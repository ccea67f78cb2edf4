// The message windows' hooks record and its calls with their stand-in answers (the backlog's
// are in backlog.cpp).
#include "script/message/message_hooks.h"

#include "script/message/message_log.h"
#include "script/state/scene_state.h"
#include "script/scene/frame/system_flags.h"

namespace tovrane::script {

// Sends the message windows' calls through one shared record of function pointers, read afresh at
// each call, so a part may fill its entry at any time. A filled entry takes the call over
// completely; without one the toggles act on the scene directly, a fade request is dropped, and
// the queries answer 0.0 or false. The last three functions bypass the record and read the scene's
// flags.
MessageHooks& message_hooks() {
  static MessageHooks hooks;
  return hooks;
}

bool log_is_empty() {
  if (const auto hook = message_hooks().log_is_empty) return hook();
  return message_system_instance().log.empty();
}

void message_toggle_skip() {
  if (const auto hook = message_hooks().toggle_skip) return hook();
  toggle_skip();
}

void message_toggle_auto() {
  if (const auto hook = message_hooks().toggle_auto) return hook();
  std::int32_t& word = scene_state().flags.MsgAutoMode;
  // A value other than 1 counts as off, as in auto_mode_on, so it becomes 1.
  word = word == 1 ? 0 : 1;
}

void start_window_fade(const double seconds) {
  if (const auto hook = message_hooks().start_window_fade) hook(seconds);
}

double window_fade() {
  const auto hook = message_hooks().window_fade;
  return hook ? hook() : 0.0;
}

bool scene_run_ahead() {
  const auto hook = message_hooks().scene_run_ahead;
  return hook && hook();
}

bool script_process_blocked() {
  const auto hook = message_hooks().script_process_blocked;
  return hook && hook();
}

bool skip_requested() { return scene_state().flags.MsgSkipMode == 1; }
bool skip_in_effect() { return scene_state().flags.MsgSkipFlag == 1; }
bool auto_mode_on() { return scene_state().flags.MsgAutoMode == 1; }

}  // namespace tovrane::script
