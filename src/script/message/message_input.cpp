// The input helpers of the message scene: the momentary skip, the wheel, held arrows, key
// repetition and the callback of the scene's menu windows.
#include <algorithm>

#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "gui/framed/framed_menu.h"
#include "platform/input/keyboard.h"
#include "platform/windows/window.h"
#include "script/message/backlog.h"
#include "script/message/mode_switches.h"
#include "script/message/message_timing.h"
#include "script/message/window_buttons.h"
#include "script/state/scene_state.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::script {

namespace {

// Answers what the player's keys, wheel and pad ask of the message scene, and handles its menu
// windows' messages. The key, wheel and pad queries read the shared DIApplication state and treat
// a missing instance as no input, while the scene's flags can veto or force a skip. The menu
// callback stores the wheel offset that wheel_advance later compares, and passes confirmations to
// Confirm, which hands over from one menu to the next.
constexpr int kCustomSkipAction = 6;
constexpr int kPadSkipButton = 2;

// A code outside 1 to 255 reads as not held and never reaches the key table, so GetCustomKey's
// answer can be passed in unchecked.
bool Held(const DIApplication& in, const std::int32_t vk) { return vk > 0 && vk < 256 && (in.keys[vk] & 0x80) != 0; }

bool MainWindowActive() { return GetActiveWindow() == ShellGlobals().MainWindow; }

// Compares addresses without following them, so the pointer may belong to a menu that is already
// gone.
bool InMenuList(const CMenu* menu) {
  const auto& menus = CMenu::OpenMenus();
  return menu && std::find(menus.begin(), menus.end(), menu) != menus.end();
}

// A confirm: the menu goes and the next one takes over, unless the backlog or an effect runs.
int Confirm(CMenu* menu, CMenu* next) {
  if (backlog_is_open() || scene_state().effect_time > 0.0) return 0;
  if (InMenuList(menu)) delete menu;
  // Looked up only after the delete, so a next menu that has left the list by then is not
  // activated.
  if (InMenuList(next)) next->Activate();
  return 1;
}

}  // namespace

bool skip_key_active() {
  DIApplication* const in = DIApplication::Instance();
  SceneSystemFlags& f = scene_state().flags;
  // Key messages give Control its side's code, so either side counts.
  bool control = in && (Held(*in, VK_LCONTROL) || Held(*in, VK_RCONTROL) || Held(*in, VK_CONTROL));
  // While the flag is 1 a Control key still held from before is ignored; letting go clears the
  // flag and the next press counts. This stands ahead of the early returns so that a release is
  // noticed even when skipping is barred.
  if (f.DisableCtrlSkip == 1) {
    if (!control) f.DisableCtrlSkip = 0;
    control = false;
  }
  const bool active = MainWindowActive();
  if (!active && Settings().PauseInactive) return false;
  if (f.DisableInput == 1 || f.DisableSkip == 1) return false;
  // A requested skip needs no key, but the pause and disable tests above still overrule it.
  if (skip_requested()) return true;
  if (control && f.CancelLoadSkip != 1 && active) return true;
  if (!in) return false;
  return (in->pad.joy.rgbButtons[kPadSkipButton] & 0x80) != 0 || Held(*in, GetCustomKey(kCustomSkipAction));
}

bool wheel_advance() {
  const DIApplication* const in = DIApplication::Instance();
  const StorySceneState& s = scene_state();
  // The sum must pass the threshold, not just reach it: with a threshold of 120, -120 does nothing
  // and -121 advances.
  return in && MainWindowActive() && s.wheel_sum < -in->wheel_threshold && s.wheel_block_time <= 0.0;
}

bool key_left_held() {
  const DIApplication* const in = DIApplication::Instance();
  return in && (Held(*in, VK_LEFT) || Held(*in, VK_NUMPAD4));
}

bool key_right_held() {
  const DIApplication* const in = DIApplication::Instance();
  return in && (Held(*in, VK_RIGHT) || Held(*in, VK_NUMPAD6));
}

// Reports a new key at once, then after the first delay, then at each interval; 0 means nothing to
// report. With the fallback delay of 0.5 and a dt of 0.25, a held key is reported, silent for one
// call, and reported again, after which the wait is 0.04. Time beyond the wait is not carried
// over.
std::uint16_t key_repeat_filter(KeyRepeat& r, const double dt, const std::uint16_t key) {
  if (key != r.key) {
    r.timer = 0.0;
    r.first = 1;
  } else if (r.timer > 0.0) {
    r.timer = std::max(0.0, r.timer - dt);
    if (r.timer > 0.0) {
      r.first = 0;
      return 0;
    }
  }
  std::uint16_t reported = 0;
  if (key != 0) {
    const DIApplication* const in = DIApplication::Instance();
    const double delay = in ? in->repeat_delay : 0.5, interval = in ? in->repeat_interval : 0.04;
    reported = key;
    r.timer = r.first ? delay : interval;
  }
  r.first = r.timer == 0.0 ? 1 : 0;
  r.key = key;
  return reported;
}

int scene_menu_callback(CMenu* const menu, const int message, const std::intptr_t value, void* const next_menu) {
  CMenu* const next = static_cast<CMenu*>(next_menu);
  switch (message) {
    case 5:
    case 9:
      if (value == 0 && !backlog_is_open()) log_toggle();
      return 0;
    case 13:
      if (value < 0) {
        if (!backlog_is_open()) log_toggle();
        return 0;
      }
      return value > 0 ? Confirm(menu, next) : 0;
    case 20: {
      DIApplication* const in = DIApplication::Instance();
      scene_state().wheel_sum = in ? in->wheel_offset : 0;
      if (in) in->Update(false);
      return 0;
    }
    case 1:
    case 2: return Confirm(menu, next);
    // Only the last item confirms: with three items, value 2.
    case 10: return menu && value == static_cast<std::intptr_t>(menu->items.size()) - 1 ? Confirm(menu, next) : 0;
    default: return 0;
  }
}

}  // namespace tovrane::script
