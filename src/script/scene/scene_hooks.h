// Calls from the story's voices and objects into parts of the scene built on top of them: the
// scene frame fills `scene_hooks()`; empty entries do nothing.
#pragma once

#include <string>

namespace tovrane::script {

struct SceneHooks {
  // Restarts the auto wait and cancels an armed auto step (a main voice started).
  void (*reset_auto_wait)() = nullptr;
};

SceneHooks& scene_hooks();

void reset_auto_wait();

// Adds a voice name to the current message-log entry. Does nothing until the message log exists.
void log_add_voice(const std::u16string& name);

}  // namespace tovrane::script
