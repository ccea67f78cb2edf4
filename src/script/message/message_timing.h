// Small services of the story scene while it shows a message: the typing speed, where the text
// ended and where the page cursor goes, the timed texts, the momentary skip key, the wheel that
// turns pages, key repetition, and the callback of the scene's menu windows. Main thread only.
#pragma once

#include <cstdint>

#include "script/state/timed_text.h"

class CMenu;
class D3DFont;

namespace tovrane::script {

inline constexpr std::int32_t kDrawPointUnset = 0x7FFFFFFF;

struct MessageTimingState {
  // Set by `_SetTextDrawPoint` in 1280 x 720 units; x kDrawPointUnset: not set.
  std::int32_t draw_x = kDrawPointUnset, draw_y = kDrawPointUnset;
  // Where the last drawn text ended.
  std::int32_t cursor_x = 0, cursor_y = 0;
};
MessageTimingState& message_timing();

// Seconds per character for "TextSpeed" 0..12 (above 12 reads 12, below 0 reads 0).
double text_speed_seconds(std::int32_t speed);
// `_SetTextDrawTime`, `_SetTextDrawPoint` (a value below -10000 stores "not set").
void set_text_draw_time(double seconds);
void set_text_draw_point(std::int32_t x, std::int32_t y);

bool text_shows_gradually();
// The end point of a drawn run: unless a backlog window exists, the cursor goes behind it.
void text_cursor_after(std::int32_t x, std::int32_t y, const D3DFont* font, std::int32_t half_width_count);
struct CursorPoint {
  std::int32_t x = 0, y = 0;
};
CursorPoint page_cursor_position();

void glyph_list_clear();
bool glyph_list_done();
void glyph_item_reset(TimedText& item);

bool skip_key_active();
bool wheel_advance();
bool key_left_held();
bool key_right_held();

struct KeyRepeat {
  std::uint8_t first = 0;
  double timer = 0.0;
  std::uint16_t key = 0;
};
std::uint16_t key_repeat_filter(KeyRepeat& repeat, double dt, std::uint16_t key);

// The callback of the scene's menu windows; `user` is the menu to activate after a confirm.
int scene_menu_callback(CMenu* menu, int message, std::intptr_t value, void* next_menu);

struct BusyGuard {
  bool armed = false;
};
void busy_guard_release(BusyGuard& guard);

}  // namespace tovrane::script
