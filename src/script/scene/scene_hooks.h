// The story scene's slot for a part that is not in the story engine: the title's "me" flag
// (filled by the frontend, a library above this one). An empty entry does nothing;
// `story_slot_report` (story_start.h) lists the ones start-up expects filled.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::script {

struct SceneHooks {
  // The title's "me" flag of a picture, motion or expression name (UTF-8).
  void (*set_me_flag)(const std::string& name) = nullptr;
};

SceneHooks& scene_hooks();

void set_me_flag(const std::string& name);

}  // namespace tovrane::script
