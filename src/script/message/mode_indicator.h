// The auto and skip indicator: the page cursor sprite (the scene's wait indicator) shows the
// current mode with its begin, loop and end animations ("STANDARD", "AUTO_BEGIN", "AUTO",
// "AUTO_END", "SKIP_BEGIN", "SKIP", "SKIP_END"). Main thread only.
#pragma once

#include <cstdint>

#include "script/message/message_window.h"

namespace tovrane::script {

// The page cursor. The enter cursor makes and drops its sprite; the sprite's end callback is
// `page_cursor_end` with this record as its context, which runs the stored end callback and,
// when that answers 1, the stored follow-up once (cleared before it is called).
struct PageCursor {
  OwnedSprite sprite;
  int (*on_end)() = nullptr;      // 1 to keep going
  void (*follow_up)() = nullptr;  // once, when an animation ends and `on_end` answers 1
};
PageCursor& wait_indicator();
int page_cursor_end(ISprite* sprite, double overrun, void* context);
// Drops the sprite and empties both slots.
void page_cursor_release();

struct IndicatorState {
  std::int32_t mode = 0;        // 1: the sprite shows auto, 0 skip
  std::int32_t shown_auto = 0;  // the auto flag as last applied to the sprite
};
IndicatorState& indicator_state();

// After every toggle of the modes and after each page: the end animation when neither auto nor
// skip is in effect, else the begin animation.
void indicator_sync();
void indicator_begin();
void indicator_end();
// The follow-ups: the mode's loop, or "STANDARD".
void indicator_loop();
void indicator_standard();
// The end callback: 1 while the auto flag is the one shown, else the animation of the new mode.
int indicator_on_end();

inline constexpr std::uint32_t kIndicatorPlayFlags = 25;  // visible, playing, looping

}  // namespace tovrane::script
