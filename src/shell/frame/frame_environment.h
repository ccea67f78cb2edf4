// What the frame loop reaches outside the shell and the device layer: the clock, the sleep, and
// the neighbour subsystems (story engine, sprites, window disguises, system menus). By default
// each slot is the real service; tests put their own in and restore the defaults.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

struct FrameEnvironment {
  double (*now)();             // seconds, never decreasing
  void (*sleep)(DWORD milliseconds);
  bool (*script_stack_running)();
  bool (*save_thumbnail_requested)();
  void (*capture_save_thumbnail)();
  void (*update_all_sprites)(double seconds);
  void (*draw_listed_sprites)();
  bool (*disguise_active)();
  bool (*disguise_final_draw)();  // true: present the frame
  bool (*top_level_menu_open)();
};

// The environment the frame loop uses.
FrameEnvironment& GetFrameEnvironment();
// The real services.
FrameEnvironment DefaultFrameEnvironment();

}  // namespace tovrane::shell
