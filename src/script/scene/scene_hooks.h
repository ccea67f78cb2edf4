// The story scene's slots for parts that are not in the story engine: the title's "me" flag
// (filled by the frontend, a library above this one) and the parts that are not built yet (the
// face pictures). Empty entries do nothing;
// `story_slot_report` (story_start.h) lists the ones start-up expects filled.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::script {

struct SceneHooks {
  // Shows (or, for an empty name, removes) the face picture of the current message window.
  void (*set_face)(const std::u16string& name) = nullptr;
  // The title's "me" flag of a picture, motion or expression name (UTF-8).
  void (*set_me_flag)(const std::string& name) = nullptr;
};

SceneHooks& scene_hooks();

void set_face(const std::u16string& name);
void set_me_flag(const std::string& name);

}  // namespace tovrane::script
