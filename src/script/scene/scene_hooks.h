// Calls from the story's voices and objects into parts of the scene built on top of them: the
// scene frame fills `scene_hooks()`; empty entries do nothing.
#pragma once

#include <string>

namespace tovrane::script {

struct SceneHooks {
  // Restarts the auto wait and cancels an armed auto step (a main voice started).
  void (*reset_auto_wait)() = nullptr;
  // The scene's skip switch; empty: the least form of system_flags.cpp.
  void (*toggle_skip)() = nullptr;
  // Flag 5 is set again while it is set: closes an open backlog (showing the hidden windows).
  void (*close_backlog)() = nullptr;
  // Flag 19 changes: both message windows closed and emptied.
  void (*reset_window_pair)() = nullptr;
  // `_clear`: asks for a save snapshot as a new page does.
  void (*request_page_snapshot)() = nullptr;
  // The save point's image: title, label (empty: none) and the automatic-save request.
  void (*build_save_image)(const std::u16string& title, const std::string& label, bool write) = nullptr;
  // Shows (or, for an empty name, removes) the face picture of the current message window.
  void (*set_face)(const std::u16string& name) = nullptr;
};

SceneHooks& scene_hooks();

void reset_auto_wait();
void close_backlog();
void reset_window_pair();
void request_page_snapshot();
void build_save_image(const std::u16string& title, const std::string& label, bool write);
void set_face(const std::u16string& name);

// Adds a voice name to the current message-log entry. Does nothing until the message log exists.
void log_add_voice(const std::u16string& name);

}  // namespace tovrane::script
