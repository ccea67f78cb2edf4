// The typing speed, the text end and page cursor points, and the timed texts.
#include "script/message/message_timing.h"

#include <climits>

#include "app/settings/settings_values.h"
#include "device/d3d/plane.h"
#include "device/fonts/d3d_font.h"
#include "script/message/backlog.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"

namespace tovrane::script {

namespace {
// Keeps the timing and placement that go with typed message text. The delay per character comes
// from an explicit draw time or else from the speed setting through this table. text_cursor_after
// notes where a text ended, and page_cursor_position later turns that point into the page cursor's
// place, shifted when a draw point is set. The functions at the end manage the timed texts and the
// scene's busy count.
constexpr double kTextSpeeds[13] = {0.115, 0.095, 0.08, 0.065, 0.05, 0.04, 0.03, 0.02, 0.015, 0.01, 0.005, 0.0025, 0.0};
constexpr std::int32_t kUnsetBelow = -10000;
}  // namespace

MessageTimingState& message_timing() {
  static MessageTimingState state;
  return state;
}

// Speeds outside the table take its nearest end: -3 gives 0.115 and 40 gives 0.0, which shows text
// at once.
double text_speed_seconds(const std::int32_t speed) { return kTextSpeeds[speed < 0 ? 0 : speed > 12 ? 12 : speed]; }

void set_text_draw_time(const double seconds) { message_typing_state().text_draw_time = seconds; }

void set_text_draw_point(const std::int32_t x, const std::int32_t y) {
  MessageTimingState& t = message_timing();
  // -10000 itself is still a position; -10001 unsets the axis. page_cursor_position looks at x
  // alone to tell whether a point is set.
  t.draw_x = x < kUnsetBelow ? kDrawPointUnset : x;
  t.draw_y = y < kUnsetBelow ? kDrawPointUnset : y;
}

bool text_shows_gradually() {
  const double own = message_typing_state().text_draw_time;
  // A draw time of 0 or more overrides the player's setting, so 0.0 turns gradual text off at any
  // speed; a negative one defers to the setting.
  const double t = own >= 0.0 ? own : text_speed_seconds(Settings().TextSpeed);
  return t > 0.0;
}

void text_cursor_after(const std::int32_t x, const std::int32_t y, const D3DFont* const font,
                       const std::int32_t half_width_count) {
  // Leaves the message's cursor alone while a backlog window exists, so text laid out for the
  // backlog does not move it.
  if (backlog_window_exists()) return;
  const D3DFont::SSharedObject* const shared = font ? font->Shared().get() : nullptr;
  std::int32_t h = shared ? shared->line_height : 0;
  if (h == 0) h = message_metrics().line;
  // INT_MIN marks a font without an offset and must not enter the sum.
  const std::int32_t ascent = shared && shared->vertical_offset != INT_MIN ? shared->vertical_offset : 0;
  MessageTimingState& t = message_timing();
  // Two half widths make one full column and an odd one is dropped: 21 at height 28 from x 100
  // gives (10 + 0.75) * 28 + 100 = 401.
  t.cursor_x = saturate_to_int32(((half_width_count >> 1) + 0.75) * h + x);
  t.cursor_y = pixel_sum(y, ascent);
}

CursorPoint page_cursor_position() {
  const MessageTimingState& t = message_timing();
  if (t.draw_x == kDrawPointUnset) return {t.cursor_x, t.cursor_y};
  const MessageMetrics m = message_metrics();
  // The text was laid out from the start a draw point gives (text_run_start): the reading's room
  // above the line and the reading height to its left.
  const MessageGeometry g = message_geometry(m.base);
  // The cursor is placed inside the current window's text plane when it has one.
  std::int64_t plane_x = m.scene.left, plane_y = m.scene.top;
  if (const auto& plane = current_message_window().text_planes[0]) {
    plane_x = static_cast<std::int64_t>(plane->position[0]);
    plane_y = static_cast<std::int64_t>(plane->position[1]);
  }
  const std::int32_t draw_x = scaled_pixel(t.draw_x, m.scale, m.scene.left);
  const std::int32_t draw_y = scaled_pixel(t.draw_y, m.scale, m.scene.top);
  // At base height 25 the reading is 12 and its room 14. With scale 1, scene and plane at 0, a
  // cursor x of 401 and a draw x of 50, the result is 401 + 50 - 14 + 12 = 449.
  return {pixel_sum(t.cursor_x, draw_x, -std::int64_t{plane_x}, -std::int64_t{g.reading_room}, g.reading),
          pixel_sum(t.cursor_y, draw_y, -std::int64_t{plane_y}, -std::int64_t{g.reading_room})};
}

void glyph_list_clear() {
  MessageTyping& typing = message_typing_state();
  typing.timed_texts.clear();
  for (std::int32_t& v : typing.timed_counters) v = 0;
}

bool glyph_list_done() {
  // A due time of exactly 0.0 still counts as waiting; an empty list is done.
  for (const TimedText& item : message_typing_state().timed_texts)
    if (item.due >= 0.0) return false;
  return true;
}

void glyph_item_reset(TimedText& item) { item.text.clear(); }

void busy_guard_release(BusyGuard& guard) {
  // The armed flag lets a guard be released twice while the count drops only once.
  if (!guard.armed) return;
  --scene_state().busy_count;
  guard.armed = false;
}

}  // namespace tovrane::script
