// The story engine's slots that libraries above it fill at start-up: the frontend's system,
// top-level, save and load menus (`system_menu_calls()`) and the title's "me" flag
// (`scene_hooks().set_me_flag`) and the battle HUD's operation-guide step. Slots of parts not
// built yet are not listed.
#pragma once

#include <string>
#include <vector>

namespace tovrane::script {

// The names of the listed slots that are empty ("system_menu_calls.quick_save", ...).
std::vector<std::string> empty_story_slots();

}  // namespace tovrane::script
