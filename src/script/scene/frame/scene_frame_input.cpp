// The scene frame's inputs: pad keys while links exist, the input latch, the message system's
// steps, the cancel input, the stick-down edge, the advance input with the page end, and the hide
// and mode-cancel input.
#include <algorithm>

#include "app/cursor_glide.h"
#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "core/sound/sound_effect.h"
#include "device/input/input_state.h"
#include "gui/framed/framed_menu.h"
#include "platform/windows/messages.h"
#include "script/message/backlog.h"
#include "script/message/message_window.h"
#include "script/message/window_buttons.h"
#include "script/protocol/script_process.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/scene/frame/scene_frame.h"
#include "script/scene/frame/scene_frame_steps.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/sound/story_voices.h"
#include "script/system_menus/system_menu_calls.h"

namespace tovrane::script {

namespace {

constexpr int kInputVkBack = 0x08, kInputVkReturn = 0x0D, kInputVkEscape = 0x1B, kInputVkSpace = 0x20;
constexpr int kInputVkLeft = 0x25, kInputVkUp = 0x26, kInputVkRight = 0x27, kInputVkDown = 0x28;
constexpr int kInputVkNumpad2 = 0x62, kInputVkNumpad4 = 0x64, kInputVkNumpad6 = 0x66, kInputVkNumpad8 = 0x68;

bool PadHeld(const FrameInput& f, const int button) {
  return f.in && (f.in->pad.joy.rgbButtons[button] & 0x80) != 0;
}

bool CurrentWindowOpen() { return current_message_window().state == 2; }

}  // namespace

bool FrameInput::key(const int code) const { return in && in->key_pressed(code); }
bool FrameInput::held(const int code) const { return in && code > 0 && code < 256 && (in->keys[code] & 0x80) != 0; }
bool FrameInput::pad(const int button) const { return in && in->pad_pressed(button); }
bool FrameInput::left_click() const {
  return in && inside && (in->mouse_state.buttons[0] & 0x80) != 0 && (in->previous_mouse.buttons[0] & 0x80) == 0;
}
bool FrameInput::right_click() const {
  return in && inside && (in->mouse_state.buttons[1] & 0x80) != 0 && (in->previous_mouse.buttons[1] & 0x80) == 0;
}
std::int32_t FrameInput::threshold() const { return in ? std::max(1, in->axis_maximum * 9 / 10) : 1; }
std::int32_t FrameInput::stick_y() const { return in ? in->pad.stick_y : 0; }
std::int32_t FrameInput::stick_x() const { return in ? in->pad.stick_x : 0; }

bool system_menu_is_open() { return system_menu_open(); }

void reset_wheel() {
  if (const DIApplication* in = DIApplication::Instance()) scene_state().wheel_sum = in->wheel_offset;
}

void reset_cursor_follow() {
  CursorGlide().target_x = -1;
  CursorGlide().target_y = -1;
}

void stop_voices_if_skipping_voice() {
  if (Settings().VoiceSkip && !voice_list().empty()) stop_all_voices();
}

void frame_pad_keys(FrameInput& f) {
  StorySceneState& s = scene_state();
  if (!f.in || s.link_list.empty()) return;
  SceneFrameState& st = scene_frame_state();
  if (s.link_cancel_held && !f.pad(1) && !f.held(kInputVkSpace) && !f.held(kInputVkEscape)) s.link_cancel_held = false;
  if (st.pad_key_timer > 0.0) st.pad_key_timer = std::max(0.0, st.pad_key_timer - f.dt);
  // Buttons count while held so that a held button repeats like a held stick.
  const std::int32_t t = f.threshold();
  std::uint16_t code = 0;
  if (PadHeld(f, 0) || PadHeld(f, 3)) code = kInputVkReturn;
  else if (PadHeld(f, 1)) code = kInputVkSpace;
  else if (f.stick_y() <= -t) code = kInputVkUp;
  else if (f.stick_y() >= t) code = kInputVkDown;
  else if (f.stick_x() <= -t) code = kInputVkLeft;
  else if (f.stick_x() >= t) code = kInputVkRight;
  bool send = false;
  if (code != st.pad_key_last) {
    st.pad_key_timer = 0.0;
    st.pad_key_first = true;
    send = true;
  } else if (st.pad_key_timer == 0.0) {
    send = true;
  } else {
    st.pad_key_first = false;
  }
  if (send && code != 0) {
    SendMessageW(ShellGlobals().MainWindow, WM_KEYDOWN, code, st.pad_key_first ? 0x4001 : 1);
    st.pad_key_timer = st.pad_key_first ? f.in->repeat_delay : f.in->repeat_interval;
  }
  st.pad_key_first = st.pad_key_timer == 0.0;
  st.pad_key_last = code;
}

void frame_latch_release(const FrameInput& f) {
  SceneFrameState& st = scene_frame_state();
  if (!st.input_latch) return;
  // The latch lasts until every advance, cancel, hide and direction input is let go, the mouse's
  // buttons included.
  for (const int vk : {kInputVkLeft, kInputVkUp, kInputVkRight, kInputVkDown, kInputVkNumpad2, kInputVkNumpad4,
                       kInputVkNumpad6, kInputVkNumpad8, kInputVkReturn, static_cast<int>(KeypadEnterVk),
                       kInputVkEscape, kInputVkBack, kInputVkSpace, f.custom[1], f.custom[4], f.custom[5]})
    if (f.held(vk)) return;
  if (f.in && ((f.in->mouse_state.buttons[0] | f.in->mouse_state.buttons[1]) & 0x80) != 0) return;
  const std::int32_t t = f.threshold();
  if (std::abs(f.stick_x()) >= t || std::abs(f.stick_y()) >= t) return;
  for (const int button : {0, 1, 2, 3})
    if (PadHeld(f, button)) return;
  st.input_latch = false;
}

void frame_message_system(FrameInput& f) {
  // The buttons follow their rules in every frame: QLOAD lights up as soon as a quick save is
  // written, and a button greys while what it does is not allowed.
  buttons_refresh_enabled();
  bar_auto_hide(f.cursor, f.dt);
  if (scene_frame_state().input_latch) return;
  if (backlog_window_exists()) {
    if (const auto double_update = test::scene_frame_doubles().backlog_update) {
      f.dt = double_update(f.cursor, f.dt);
    } else {
      bool handled = f.changed;
      f.dt = backlog_update(f.cursor, f.dt, &handled);
      f.changed = handled;
    }
    return;
  }
  // The wheel, Up, Page Up and Home open the backlog from a page; a choice or other framed menu
  // keeps its keys and wheel.
  if (!f.changed && CMenu::OpenMenus().empty() && backlog_may_open()) {
    backlog_update(f.cursor, f.dt, &f.changed);
    if (backlog_window_exists()) {
      f.changed = true;
      return;
    }
  }
  const int hovered = buttons_hover(f.active && f.inside, false);
  // A click on a button is the button's, whatever its action answers: a refused press (with its
  // refusal sound) must not also advance the page.
  if (hovered < 8 && !f.changed && f.left_click()) {
    button_press(hovered, CurrentWindowOpen());
    f.changed = true;
  }
}

void frame_cancel_input(CScriptProcess& process, FrameInput& f) {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  if (s.flags.DisableInput == 1 || !waits.page_wait || process.cancel_label.empty()) return;
  const bool cancel = f.right_click() || f.key(kInputVkEscape) || f.key(kInputVkBack) || f.key(kInputVkSpace) ||
                      f.key(f.custom[5]) || f.pad(1) || f.pad(2);
  if (!cancel) return;
  if (auto* script = static_cast<CScriptProcess*>(FindProcess(CScriptProcess::kName))) script->cancel_input = true;
  PlaySoundEffect(u"se002");
  f.changed = true;
  waits.page_wait = 0;
  reset_wheel();
  if (f.in) f.in->Update(false);
}

void frame_stick_edge(const FrameInput& f, bool* pressed) {
  SceneFrameState& st = scene_frame_state();
  *pressed = false;
  if (f.stick_y() < f.threshold()) {
    st.stick_down_armed = true;
  } else if (st.stick_down_armed) {
    *pressed = true;
    st.stick_down_armed = false;
  }
}

}  // namespace tovrane::script
