// The eight window buttons: states, animations, enable rules, hovering and pressing.
#include "script/message/window_buttons.h"

#include <cstdio>

#include "app/cursor_glide.h"
#include "app/process/process.h"
#include "core/sound/sound_effect.h"
#include "core/sprite/sprite.h"
#include "gui/framed/framed_menu.h"
#include "script/message/backlog.h"
#include "script/message/message_log.h"
#include "script/message/mode_switches.h"
#include "script/message/scene_calls.h"
#include "script/state/scene_state.h"
#include "script/save/slot_menu.h"
#include "script/state/scene_state.h"
#include "script/system_menus/system_menu_calls.h"
#include "script/state/scene_waits.h"

namespace tovrane::script {

namespace {

// Drives the message window's button bar from one shared record per button: an enabled flag and a
// state number, from which the animation name is built and played on that button's sprite.
// Creating the sprites replays the kept records, so a rebuilt frame looks as the old one did. The
// enable rules are computed afresh on each request; a refresh stores them in the records, while a
// press asks the rules directly and does not rely on the stored flag. Presses answer with a sound
// and a bool. The name table is indexed by WindowButton, so both must keep the same order.
constexpr const char* kNames[kButtonCount] = {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"};
// Indexed by the record's state. States 2 and 3 share DOWN, so an active SKIP or AUTO looks like a
// held button.
constexpr const char* kStateNames[4] = {"ENABLE", "OVER", "DOWN", "DOWN"};
constexpr std::uint32_t kPlayFlags = 8;

void PlayAnimation(const int index) {
  ButtonRecord& b = button_bar().buttons[static_cast<std::size_t>(index)];
  if (b.sprite) b.sprite->play(button_animation(index).c_str(), kPlayFlags, 0.0);
}

// Condition C: the script runs on top, and neither the system menu nor a top-level menu is open.
bool CommonCondition() { return IsTopProcess("Script") && !system_menu_open() && !top_menu_open(); }

// The flag locks input at exactly 1; other values leave it free.
bool InputLocked() { return scene_state().flags.DisableInput == 1; }

// Common to SKIP, AUTO and the run-ahead: input free, the backlog closed, every menu idle.
bool SceneFree() { return CommonCondition() && !InputLocked() && !backlog_is_open() && CMenu::AllIdle(); }

// Returns false so that callers can play the refusal sound and report failure in one return
// statement.
bool Refused() {
  PlaySoundEffect(u"se003");
  return false;
}

bool Accepted(const char16_t* sound) {
  PlaySoundEffect(sound);
  return true;
}

}  // namespace

ButtonBar& button_bar() {
  static ButtonBar bar;
  return bar;
}

// Button 0 stands for the whole bar, because creation and release both go through all the buttons.
bool buttons_exist() { return button_bar().buttons[0].sprite != nullptr; }

const char* button_name(const int index) { return index >= 0 && index < kButtonCount ? kNames[index] : nullptr; }

// Disabled wins over the state: a hovered SAVE gives "SAVE_OVER" while enabled and "SAVE_DISABLE"
// otherwise. An index outside 0..7 gives an empty string.
std::string button_animation(const int index) {
  if (!button_name(index)) return {};
  const ButtonRecord& b = button_bar().buttons[static_cast<std::size_t>(index)];
  // The mask keeps the table index within 0..3 whatever the record holds.
  const char* const state = b.enabled ? kStateNames[b.state & 3] : "DISABLE";
  char text[32];
  std::snprintf(text, sizeof text, "%s_%s", kNames[index], state);
  return text;
}

// The records' state and enabled flag outlive the sprites, so a button that was hovered before the
// frame was remade plays its OVER animation again.
void buttons_create(const ISprite& frame) {
  for (int i = 0; i < kButtonCount; ++i) {
    ButtonRecord& b = button_bar().buttons[static_cast<std::size_t>(i)];
    b.sprite.reset(new ISprite());
    // The copy needs an existing target, so the empty sprite is made first; the reset also frees
    // the button's earlier sprite.
    frame.copy_to(b.sprite.get());
    b.enabled = b.enabled ? 1 : 0;
    PlayAnimation(i);
    // The hover sound stays silent during skipping, and for the AUTO button while auto mode is on.
    // button_set_state follows the same rule, so the two conditions must be changed together.
    if (b.state == 1 && b.enabled && !skip_in_effect() && !(auto_mode_on() && i == kButtonAuto))
      PlaySoundEffect(u"se004");
  }
}

// The cached rectangles go with the sprites, while the state and enabled flag stay for the next
// creation.
void buttons_release() {
  for (ButtonRecord& b : button_bar().buttons) b.sprite.reset();
  button_rect_cache_clear();
}

void button_rect_cache_clear() {
  ButtonBar& bar = button_bar();
  // Only the left edge marks a rectangle as unknown. The other edges keep old values, so left must
  // be tested before they are used.
  for (RECT& r : bar.rects) r.left = kRectNotComputed;
  bar.zone_known = false;
}

// True means the state really changed. Setting the same state again returns false without
// restarting the animation or repeating the sound.
bool button_set_state(const int index, const std::int32_t state) {
  if (index < 0 || index >= kButtonCount || state < 0 || state > 3) return false;
  ButtonRecord& b = button_bar().buttons[static_cast<std::size_t>(index)];
  if (b.state == state) return false;
  // Stored before playing, because the animation name is built from the record.
  b.state = state;
  PlayAnimation(index);
  if (state == 1 && b.enabled && !skip_in_effect() && !(auto_mode_on() && index == kButtonAuto))
    PlaySoundEffect(u"se004");
  return true;
}

bool button_enabled(const int index) {
  const SceneSystemFlags& f = scene_state().flags;
  switch (index) {
    // A requested skip keeps its button enabled even when the scene is no longer free, so that it
    // can still be switched off. AUTO below works the same way.
    case kButtonSkip: return skip_requested() || (SceneFree() && f.DisableSkip != 1);
    case kButtonAuto: return auto_mode_on() || SceneFree();
    case kButtonLog: return CommonCondition() && !InputLocked() && f.DisableLog != 1 && !log_is_empty();
    case kButtonMenu: return CommonCondition() && system_menu_may_open();
    case kButtonSave: return CommonCondition() && system_menu_may_open() && f.SaveEnable == 1;
    case kButtonQuickSave: return CommonCondition() && f.SaveEnable == 1;
    case kButtonLoad: return CommonCondition() && system_menu_may_open() && f.LoadEnable == 1;
    case kButtonQuickLoad: return CommonCondition() && f.LoadEnable == 1 && quick_save_exists();
    case kActionRunAhead: return SceneFree() && f.DisableSelSkip != 1 && !script_process_blocked();
    default: return false;
  }
}

void buttons_refresh_enabled() {
  for (int i = 0; i < kButtonCount; ++i) {
    ButtonRecord& b = button_bar().buttons[static_cast<std::size_t>(i)];
    const std::uint8_t enabled = button_enabled(i) ? 1 : 0;
    // Unchanged buttons are passed over, so repeated calls do not restart their animations.
    if (enabled == b.enabled) continue;
    b.enabled = enabled;
    PlayAnimation(i);
  }
}

// `open` matters for LOG and MENU alone: false closes them without asking the enable rules. The
// other buttons ignore it.
bool button_press(const int index, const bool open) {
  switch (index) {
    case kButtonSkip:
    case kButtonAuto:
      if (!button_enabled(index)) return Refused();
      index == kButtonSkip ? scene_toggle_skip() : scene_toggle_auto();
      buttons_hover(true, false);
      return Accepted(u"se001");
    case kButtonLog:
      if (!open) {
        backlog_close();
        return Accepted(u"se002");
      }
      return button_enabled(index) && backlog_open() ? Accepted(u"se001") : Refused();
    case kButtonMenu:
      if (!open) {
        close_system_menu();
        return Accepted(u"se002");
      }
      if (!button_enabled(index) || !open_system_menu()) return Refused();
      SetCursorGlideTarget(-1, -1);
      return Accepted(u"se001");
    case kButtonSave:
    case kButtonLoad:
      if (!button_enabled(index)) return Refused();
      // Played before the menu is opened; the result is then whatever the menu call returns.
      PlaySoundEffect(u"se001");
      return index == kButtonSave ? open_save_menu() : open_load_menu();
    case kButtonQuickSave:
      // The quick save runs only if the button is enabled. Success plays no sound here, and a
      // failed save sounds like a refused press.
      return button_enabled(index) && run_quick_save() ? true : Refused();
    case kButtonQuickLoad:
      return button_enabled(index) && run_quick_load() ? true : Refused();
    case kActionRunAhead:
      return button_enabled(index) && skip_to_next_choice() ? Accepted(u"se001") : Refused();
    default: return false;
  }
}

void log_toggle() {
  const SceneSystemFlags& f = scene_state().flags;
  // The same conditions as the LOG button's enable rule, tested first so that a toggle which is
  // not allowed passes silently instead of playing the refusal sound.
  if (!CommonCondition() || InputLocked() || f.DisableLog == 1 || log_is_empty()) return;
  button_press(kButtonLog, !backlog_is_open());
}

}  // namespace tovrane::script
