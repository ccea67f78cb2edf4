// The framed menus' process-wide state, shared by the menu's source files: the open menus,
// the current one, the default pictures and font, the key state, the help balloon and the
// cursor's blink clock. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>

#include "device/ui/balloon.h"
#include "gui/framed/framed_menu.h"

namespace framed_menu {

struct state_t {
  std::list<CMenu*> open;  // in order of creation
  CMenu* current = nullptr;
  menu2::texture_ptr default_pictures[5];
  std::optional<FontDescription> default_font;
  std::int32_t last_key = 0;
  double repeat_timer = 0.0;  // seconds
  std::int32_t frame_key = 0;
  bool key_release_wait = false;
  std::unique_ptr<CBalloon> balloon;
  double balloon_countdown = 0.0;  // milliseconds
  double blink_clock = 0.0;        // seconds
};

state_t& State();

// Whether the menu is still open (an owner may have deleted it inside its callback).
bool IsOpen(const CMenu* menu);
// The help balloon goes, and its countdown starts again from "BalloonTime".
void ResetBalloon();
// The five picture names of a path: the index before the extension ("%d%s").
std::u16string PictureName(const char16_t* path, int index);

}  // namespace framed_menu
