// The story engine's slots for libraries above it, named for the start-up check.
#include "script/story_slots.h"

#include "script/scene/draw/scene_draw.h"
#include "script/scene/scene_hooks.h"
#include "script/system_menus/system_menu_calls.h"

namespace tovrane::script {

// Reports which of the listed slots are still unfilled, by testing each one and adding its label
// to a list in the order of the checks. Nothing is called through a slot, so asking has no effect
// on the menus. An empty result means that every slot checked here is filled.
std::vector<std::string> empty_story_slots() {
  std::vector<std::string> empty;
  const auto check = [&empty](const bool filled, const char* name) {
    if (!filled) empty.emplace_back(name);
  };
  const SystemMenuCalls& menus = system_menu_calls();
  // Each label is written by hand beside its field, so an entry added to `SystemMenuCalls` goes
  // unreported until it gets a line here too.
  check(menus.top_menu_open, "system_menu_calls.top_menu_open");
  check(menus.system_menu_may_open, "system_menu_calls.system_menu_may_open");
  check(menus.open_system_menu, "system_menu_calls.open_system_menu");
  check(menus.close_system_menu, "system_menu_calls.close_system_menu");
  check(menus.toggle_system_menu, "system_menu_calls.toggle_system_menu");
  check(menus.open_save_menu, "system_menu_calls.open_save_menu");
  check(menus.open_load_menu, "system_menu_calls.open_load_menu");
  check(menus.quick_save, "system_menu_calls.quick_save");
  check(menus.quick_load, "system_menu_calls.quick_load");
  check(menus.close_standalone_save_load_menus, "system_menu_calls.close_standalone_save_load_menus");
  check(menus.close_all_top_menus, "system_menu_calls.close_all_top_menus");
  check(scene_hooks().set_me_flag, "scene_hooks.set_me_flag");
  check(operation_guide_step_slot() != nullptr, "scene_draw.operation_guide_step");
  return empty;
}

}  // namespace tovrane::script
