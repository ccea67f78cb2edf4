// The enter cursor: made, shown, placed and drawn once a frame after the message windows.
#include "script/scene/draw/enter_cursor.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/sprite/sprite.h"
#include "device/d3d/plane.h"
#include "platform/kernel/clock.h"
#include "script/message/message_metrics.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/message/mode_indicator.h"
#include "script/state/scene_state.h"
#include "script/scene/draw/story_draw.h"
#include "script/scene/text/window_text.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/language/text_table.h"

namespace tovrane::script {

namespace {

// Keeps the enter cursor in step with its switches and the current message window.
// draw_enter_cursor runs the cycle: it drops or makes the sprite, works out the place with
// CursorPlace, then moves the sprite or, when there is none, draws the bobbing text. The sprite is
// held by the wait indicator, while the switches, the state word and the answer about the sprite
// file are function-local statics shared by the functions here. show_enter_cursor changes
// visibility without making or dropping anything.
constexpr int kSpriteFileKind = 5;
constexpr int kCursorTextNumber = 9;
constexpr const WCHAR* kCursorSprite = u"dibo";

// Whether "dibo" exists: looked up once a run.
std::optional<bool>& SpriteFileKnown() {
  static std::optional<bool> known;
  return known;
}

bool SpriteFileExists() {
  std::optional<bool>& known = SpriteFileKnown();
  if (!known) {
    const WCHAR* const path = CreateFileName(ResourceFileNames, kSpriteFileKind, kCursorSprite);
    FileInfo info{};
    DWORD in_archive = 0;
    // A null or empty path counts as a missing file. A negative answer is kept as well, so a file
    // that turns up later goes unnoticed until ResetEnterCursor.
    known = path && *path && FindFileInfo(path, &info, &in_archive);
  }
  return *known;
}

void SetVisibleBit(ISprite* const sprite, const bool visible) {
  if (sprite) sprite->flags = visible ? (sprite->flags | 1u) : (sprite->flags & ~1u);
}

// Starts from the window's point 0. Following the text's end replaces both coordinates with the
// position of text plane 2, or with the scene's left and top when that plane is absent. While
// skipping, point 0 is kept.
WindowPoint CursorPlace(const MessageMetrics& m, const bool sprite) {
  const MessageWindow& w = current_message_window();
  WindowPoint at = w.point[0];
  const EnterCursorSwitches& s = enter_cursor_switches();
  const bool skipping = scene_state().flags.MsgSkipMode != 0 || skip_key_active();
  if (s.follows_text_end && !skipping) {
    const std::shared_ptr<D3DPlane>& plane = w.text_planes[2];
    at.x = plane ? saturate_to_int32(plane->position[0]) : m.scene.left;
    at.y = plane ? saturate_to_int32(plane->position[1]) : m.scene.top;
    at.x = pixel_sum(at.x, message_timing().cursor_x);
    at.y = pixel_sum(at.y, message_timing().cursor_y);
    // The sprite sits a third of a line above the text's end: trunc(-L x 0.35).
    if (sprite) at.y = pixel_sum(at.y, saturate_to_int32(-0.35 * message_geometry(m.base).line));
  }
  // Applies to either placement: with a line of 30 and a face plane present, x moves by -90.
  if (w.face_plane) at.x = pixel_sum(at.x, -3 * std::int64_t{message_geometry(m.base).line});
  return at;
}

void DrawCursorText(const WindowPoint at, const MessageMetrics& m) {
  const WCHAR* const text = text_table_get(SystemTexts(), kCursorTextNumber);
  if (!text) return;
  const std::int32_t line = -message_geometry(m.base).line;
  const double t = static_cast<double>(timeGetTime());
  // The absolute sine repeats about every 1046 ms (333 x pi). At scale 2 the value runs between 0
  // and -8, and subtracting it below moves the text down by at most 8 pixels.
  const std::int32_t bob = saturate_to_int32(std::fabs(std::sin(t / 333.0)) * m.scale * -4.0);
  draw_window_text(pixel_sum(at.x, line / 2), pixel_sum(at.y, line, -std::int64_t{bob}), nullptr, 0xFFFFFFFFu, nullptr,
                   text, -1);
}

}  // namespace

std::uint32_t& enter_cursor_flags() {
  static std::uint32_t flags = 0;
  return flags;
}

EnterCursorSwitches& enter_cursor_switches() {
  static EnterCursorSwitches switches;
  return switches;
}

void create_enter_cursor() {
  // Set before the early return, so bit 1 is on even when no sprite gets made; draw_enter_cursor
  // needs it to draw the text in place of a missing sprite.
  enter_cursor_flags() = 3;
  const EnterCursorSwitches& s = enter_cursor_switches();
  if (!s.enabled || s.text_instead_of_sprite || !SpriteFileExists()) return;
  if (wait_indicator().sprite) destroy_enter_cursor();
  ISprite* const sprite = ISprite::create(kCursorSprite, 0);
  if (!sprite) return;
  wait_indicator().sprite.reset(sprite);
  const MessageMetrics m = message_metrics();
  const WindowPoint at = current_message_window().point[0];
  sprite->position = {static_cast<float>(at.x), static_cast<float>(at.y)};
  sprite->depth = 1.0f;
  sprite->scale = {static_cast<float>(m.scale), static_cast<float>(m.scale)};
  sprite->filter = m.scale == 1.0 ? 1 : 2;
  indicator_sync();
  SetVisibleBit(sprite, (enter_cursor_flags() & 2u) != 0);
}

void destroy_enter_cursor() {
  enter_cursor_flags() = 0;
  page_cursor_release();
}

void show_enter_cursor(const bool visible) {
  enter_cursor_flags() = visible ? (enter_cursor_flags() | 2u) : (enter_cursor_flags() & ~2u);
  SetVisibleBit(wait_indicator().sprite.get(), visible);
}

void draw_enter_cursor() {
  const EnterCursorSwitches& s = enter_cursor_switches();
  const bool sprite_wanted = s.enabled && !s.text_instead_of_sprite;
  // Dropping the sprite also clears the state word, so the text variant stays hidden until bit 1
  // is set again.
  if (!sprite_wanted && wait_indicator().sprite) destroy_enter_cursor();
  if (sprite_wanted && !wait_indicator().sprite) create_enter_cursor();
  // Tested after the drop above, so switching the cursor off still gets rid of its sprite.
  if (!s.enabled) return;
  const MessageMetrics m = message_metrics();
  ISprite* const sprite = wait_indicator().sprite.get();
  const WindowPoint at = CursorPlace(m, sprite != nullptr);
  if (sprite) {
    sprite->position = {static_cast<float>(at.x), static_cast<float>(at.y)};
    sprite->depth = 1.0f;
  } else if ((enter_cursor_flags() & 2u) != 0) {
    DrawCursorText(at, m);
  }
}

void set_enter_cursor(const bool enabled, const bool follows_text_end, const bool text_instead_of_sprite) {
  enter_cursor_switches() = {enabled, follows_text_end, text_instead_of_sprite};
}

namespace test {
void ResetEnterCursor() {
  enter_cursor_switches() = {};
  enter_cursor_flags() = 0;
  SpriteFileKnown().reset();
  page_cursor_release();
}
}  // namespace test

}  // namespace tovrane::script
