// The backlog's input once a frame: the fade, the thumb drag, the key chosen from keys, mouse,
// wheel and pad, its repetition, the actions, the rows under the mouse and voice replay.
#include <algorithm>
#include <cfloat>

#include "app/settings/settings_values.h"
#include "core/sound/sound_effect.h"
#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "script/message/backlog.h"
#include "script/message/message_log.h"
#include "script/message/message_timing.h"
#include "script/state/scene_state.h"
#include "script/sound/story_voices.h"
#include "script/system_menus/system_menu_calls.h"

namespace tovrane::script {

namespace {

enum Action : std::uint16_t { kNone, kUp, kDown, kScrollUp, kScrollDown, kPageUp, kPageDown, kHome, kEnd, kClose };

constexpr std::int32_t kDragBand = 426;  // pixels either side of the bar the thumb follows in
constexpr std::int32_t kControlColumn = 166;  // the scene's right edge the rows leave out
constexpr double kClickGuard = 0.5;
constexpr int kPadConfirm = 0, kPadCancel = 1, kPadPageUp = 4, kPadPageDown = 5;

bool Down(const BYTE state) { return (state & 0x80) != 0; }
bool Inside(const RECT& r, const POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

struct Input {
  const DIApplication* in = nullptr;
  bool left_held = false, left_pressed = false, right_pressed = false;
  bool KeyHeld(const int vk) const { return in && Down(in->keys[vk]); }
  bool KeyPressed(const int vk) const { return in && Down(in->keys[vk]) && !Down(in->previous_keys[vk]); }
  bool PadHeld(const int b) const { return in && Down(in->pad.joy.rgbButtons[b]); }
  bool PadPressed(const int b) const { return PadHeld(b) && !Down(in->previous_pad.joy.rgbButtons[b]); }
};

Input ReadInput() {
  Input i;
  i.in = DIApplication::Instance();
  if (!i.in) return i;
  i.left_held = Down(i.in->mouse_state.buttons[0]);
  i.left_pressed = i.left_held && !Down(i.in->previous_mouse.buttons[0]);
  i.right_pressed = Down(i.in->mouse_state.buttons[1]) && !Down(i.in->previous_mouse.buttons[1]);
  return i;
}

KeyRepeat& Repeat() {
  static KeyRepeat repeat;
  return repeat;
}

// Dragging: the thumb follows the cursor while the left button is held near the bar.
void Drag(BacklogWindow& w, const Input& i, const POINT cursor) {
  BacklogScrollBar& bar = w.scroll_bar;
  if (!bar.visible) return;
  if (bar.drag_anchor == kNotDragging) {
    if (!i.left_pressed || !Inside(bar.thumb_rect, cursor)) return;
    bar.drag_anchor = bar.thumb_rect.top - cursor.y;
    bar.drag_start_y = cursor.y;
    bar.drag_offset = cursor.y;
  }
  if (!i.left_held) {
    bar.drag_anchor = kNotDragging;
    return;
  }
  const std::int32_t away = std::max(bar.track_rect.left - cursor.x, cursor.x - bar.track_rect.right);
  bar.drag_offset = away > kDragBand ? bar.drag_start_y : cursor.y;
  const double at = (static_cast<double>(bar.drag_offset) - bar.track_top + bar.drag_anchor) * bar.maximum /
                    std::max(bar.track_length, 1);
  backlog_scroll_to(static_cast<std::int64_t>(std::clamp(at + 0.5, -1e9, 1e9)));
}

// The key of this frame's input: the last source that matches gives it. Without a window (the
// backlog not open yet) only the keys, the wheel and the pad count.
std::uint16_t ChooseKey(const BacklogWindow* const w, const Input& i, const POINT cursor) {
  if (!i.in || scene_state().flags.DisableInput == 1) return kNone;
  const DIApplication& in = *i.in;
  std::uint16_t key = kNone;
  const auto when = [&key](const bool matches, const Action action) {
    if (matches) key = action;
  };
  if (w) {
    const BacklogScrollBar& bar = w->scroll_bar;
    const bool on_track =
        i.left_held && bar.visible && bar.drag_anchor == kNotDragging && Inside(bar.track_rect, cursor);
    when(i.left_held && w->up_button.visible && Inside(w->up_button.rect, cursor), kScrollUp);
    when(i.left_held && w->down_button.visible && Inside(w->down_button.rect, cursor), kScrollDown);
    when(on_track && cursor.y < bar.thumb_rect.top, kPageUp);
    when(on_track && cursor.y >= bar.thumb_rect.bottom, kPageDown);
  }
  const std::int32_t wheel = in.mouse_state.wheel;
  const std::int32_t notch = std::max(in.wheel_threshold, 1);
  when(wheel <= -notch, kDown);
  when(wheel >= notch, kUp);
  when(i.KeyHeld(VK_UP) || i.KeyHeld(VK_NUMPAD8), kUp);
  when(i.KeyHeld(VK_DOWN) || i.KeyHeld(VK_NUMPAD2), kDown);
  when(i.KeyHeld(VK_PRIOR), kPageUp);
  when(i.KeyHeld(VK_NEXT), kPageDown);
  when(i.KeyHeld(VK_HOME), kHome);
  when(i.KeyHeld(VK_END), kEnd);
  when(i.KeyHeld(VK_ESCAPE) || i.KeyHeld(VK_BACK) || i.PadHeld(kPadCancel) || i.right_pressed, kClose);
  const double reach = 0.9;
  when(in.pad.stick_y < reach * in.axis_minimum, kUp);
  when(in.pad.stick_y > reach * in.axis_maximum, kDown);
  when(i.PadHeld(kPadPageUp), kPageUp);
  when(i.PadHeld(kPadPageDown), kPageDown);
  return key;
}

// The action, with the sounds of opening and closing.
void Act(const std::uint16_t key, bool* handled) {
  const bool was_open = backlog_is_open();
  switch (key) {
    case kClose: backlog_close(); break;
    case kUp: backlog_prev(0); break;
    case kScrollUp: backlog_prev(1); break;
    case kDown: backlog_next(0); break;
    case kScrollDown: backlog_next(1); break;
    case kPageUp: backlog_prev(2); break;
    case kPageDown: backlog_next(2); break;
    case kHome: backlog_prev(3); break;
    case kEnd: backlog_next(3); break;
    default: return;
  }
  const bool now_open = backlog_is_open();
  if (!was_open && now_open) PlaySoundEffect(u"se001");
  if (was_open && !now_open) {
    PlaySoundEffect(u"se002");
    scene_state().wheel_block_time = kClickGuard;
    if (handled) *handled = true;
  }
}

void Replay(const BacklogWindow& w) {
  if (!backlog_can_replay(w.selected)) return;
  const LogEntry entry = *w.rows[static_cast<std::size_t>(w.selected)];  // a voice may reach the log
  StorySceneState& s = scene_state();
  bool any = false;
  for (const std::u16string& voice : entry.voices) {
    if (voice.empty()) continue;
    s.replaying_voice = true;
    play_voice(voice, true);
    s.replaying_voice = false;
    any = true;
  }
  if (any) s.stop_voices_first = true;
}

// Selection by the mouse over the rows, and replay.
void Rows(BacklogWindow& w, const Input& i, const POINT cursor, bool* handled) {
  const BacklogLayout l = backlog_layout();
  RECT area = l.scene;
  area.right -= kControlColumn;
  bool clicked = false;
  if (Inside(area, cursor) && l.row_height > 0 && w.scroll_bar.drag_anchor == kNotDragging) {
    const int row = std::clamp<int>((cursor.y - l.scene.top) / l.row_height, 0, 3);
    const bool moved = cursor.x != w.last_cursor.x || cursor.y != w.last_cursor.y;
    clicked = i.left_pressed && backlog_row_exists(row);
    if (backlog_row_exists(row) && (i.left_pressed || (moved && row != w.selected))) {
      if (row != w.selected) {
        w.selected = row;
        w.highlight_dirty = 1;
        backlog_controls_update(w);
        PlaySoundEffect(u"se004");
      }
      w.last_cursor = cursor;
    }
  }
  if (clicked || i.KeyPressed(VK_RETURN) || i.KeyPressed(KeypadEnterVk) || i.PadPressed(kPadConfirm)) {
    Replay(w);
    if (handled) *handled = true;
  }
}

}  // namespace

double backlog_update(const POINT cursor, const double dt, bool* handled) {
  BacklogWindow* w = message_system_instance().backlog.get();
  if (!w) {
    // No backlog yet: the keys, the wheel and the pad that go back through the log open it when
    // it may open (backlog_prev); the others do nothing.
    Act(key_repeat_filter(Repeat(), dt, ChooseKey(nullptr, ReadInput(), cursor)), handled);
    return dt;
  }
  w->fade_time = std::max(0.0, w->fade_time - dt);
  const Input input = ReadInput();
  const bool taken = handled && *handled;
  if (!taken && !system_menu_open()) Drag(*w, input, cursor);
  const std::uint16_t key = key_repeat_filter(Repeat(), dt, ChooseKey(w, input, cursor));
  Act(key, handled);
  w = message_system_instance().backlog.get();
  if (w && w->open) Rows(*w, input, cursor, handled);
  w = message_system_instance().backlog.get();
  if (w && w->open && !system_menu_open()) return DBL_MIN;  // the smallest positive normal double: the scene stands still
  return dt;
}

namespace test {
void ResetBacklogInput() { Repeat() = {}; }
}  // namespace test

}  // namespace tovrane::script
