// The frame loop's environment.
#include "shell/frame/frame_environment.h"

#include "frontend/frame_services.h"
#include "platform/kernel/clock.h"
#include "script/story_frame_services.h"
#include "tlib/sys/clock.h"

namespace tovrane::shell {

// Binds the frame loop's hooks to the clock, script and frontend functions. The loop reads them
// through one shared table, so a replaced slot takes effect at the next call through it.
FrameEnvironment DefaultFrameEnvironment() {
  // Designated initialisers must keep the struct's field order, and an omitted slot would be null.
  return FrameEnvironment{
      .now = GetHighResolutionTime,
      .sleep = Sleep,
      .script_stack_running = script::ScriptStackRunning,
      .save_thumbnail_requested = script::SaveThumbnailRequested,
      .capture_save_thumbnail = script::CaptureSaveThumbnail,
      .update_all_sprites = frontend::UpdateAllSprites,
      .draw_listed_sprites = frontend::DrawListedSprites,
      .disguise_active = frontend::DisguiseActive,
      .disguise_final_draw = frontend::DisguiseFinalDraw,
      .top_level_menu_open = frontend::TopLevelMenuOpen,
  };
}

FrameEnvironment& GetFrameEnvironment() {
  static FrameEnvironment environment = DefaultFrameEnvironment();
  return environment;
}

}  // namespace tovrane::shell
