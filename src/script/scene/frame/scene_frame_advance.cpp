// The scene frame's page inputs: the advance input with the page end, the timed texts coming due,
// and the hide and mode-cancel input.
#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "core/sound/sound_effect.h"
#include "device/input/input_state.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/scene/choice/choice_menu.h"
#include "script/message/window_fade.h"
#include "script/scene/frame/scene_frame.h"
#include "script/scene/frame/scene_frame_steps.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/scene/draw/page_commands.h"
#include "script/scene/text/text_target.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"

namespace tovrane::script {

namespace {

// Turns key, pad, mouse and wheel input into page ends, window hiding and the end of skip or auto
// mode. The frame runs the advance input first, then the timed texts, then the hide input, and
// leaves out the two input steps while the input latch is set. An advance sets `changed`, which
// makes the hide input ignore that frame. The outcome is left in the shared waits and flags, which
// the gate reads later in the same frame.
constexpr int kVkBack = 0x08, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20, kVkDown = 0x28;
constexpr int kVkNumpad2 = 0x62;

enum class Advance { kNone, kWheel, kOther };

Advance AskedFor(const FrameInput& f, const bool stick_pressed) {
  const StorySceneState& s = scene_state();
  const SceneWaits& waits = scene_waits();
  if (f.active && f.in && s.wheel_sum < -f.in->wheel_threshold && s.wheel_block_time <= 0.0) return Advance::kWheel;
  if (stick_pressed || waits.advance_pending || f.left_click()) return Advance::kOther;
  // These keys advance only while the window is not open; with it open they are left to the hide
  // input.
  if (current_message_window().state != 2 && (f.key(kVkEscape) || f.key(kVkBack) || f.key(f.custom[5])))
    return Advance::kOther;
  for (const int vk : {kVkReturn, static_cast<int>(KeypadEnterVk), f.custom[4], kVkDown, kVkNumpad2, f.custom[1]})
    if (f.key(vk)) return Advance::kOther;
  return f.pad(0) || f.pad(3) ? Advance::kOther : Advance::kNone;
}

// The cursor follow: onto the wait mark, when the settings ask the pointer to follow.
void FollowWaitMark(FrameInput& f) {
  if (!Settings().CursorAutoMove || !f.active) return;
  const CursorPoint mark = page_cursor_position();
  SetCursorGlideTarget(mark.x, mark.y);
}

void EndPage(const Advance kind) {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  if (message_typing()) {
    message_finish_typing();
    if (kind == Advance::kWheel) {
      waits.advance_pending = true;
    } else if (waits.page_extra_wait > 0.0) {
      const bool no_wait = Settings().MsgAutoNoVoiceToSkip && s.flags.MsgAutoMode == 1;
      waits.wait_ms = no_wait ? 0u : static_cast<std::uint32_t>(std::min(waits.page_extra_wait * 1000.0, 4294967295.0));
      waits.page_extra_wait = 0.0;
    }
    return;
  }
  end_window_page(current_message_window());
  waits.page_wait = 0;
  // A strict wait that the player cut short reads -1; 0 stays 0, since that wait was not strict.
  if (s.flags.StrictWaitSkipped != 0) s.flags.StrictWaitSkipped = -1;
  // A wait left running would hold the gate and, on running out, end the window's page a second
  // time.
  waits.wait_ms = 0;
  waits.strict_wait_until = 0.0;
  close_message_window(true);
  stop_voices_if_skipping_voice();
  const DIApplication* in = DIApplication::Instance();
  if (!in || (in->mouse_state.buttons[0] & 0x80) == 0) reset_cursor_follow();
}

void EndModes() {
  SceneSystemFlags& flags = scene_state().flags;
  flags.MsgSkipMode = 0;
  flags.MsgAutoMode = 0;
}

}  // namespace

void frame_advance_input(FrameInput& f, const bool stick_pressed) {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  if (s.flags.DisableInput == 1 || f.changed || system_menu_is_open() || message_typing()) return;
  const Advance kind = AskedFor(f, stick_pressed);
  if (kind == Advance::kNone) {
    // Upward travel is dropped once past the threshold. With a threshold of 100, a kept sum of 300
    // would need over 400 of downward travel before the page advanced.
    if (f.active && f.in && s.wheel_sum > f.in->wheel_threshold && s.wheel_block_time <= 0.0) reset_wheel();
    return;
  }
  FollowWaitMark(f);
  waits.advance_pending = false;
  if (waits.page_wait) {
    if (current_message_window().state == 2) {
      EndPage(kind);
    } else {
      // With the window closed the press only brings it back; the page wait stays, so ending the
      // page takes another advance.
      open_message_window();
      show_enter_cursor(true);
    }
  }
  if (!(Settings().MsgSkipLowCancel && choice_menu_open())) s.flags.MsgSkipMode = 0;
  f.changed = true;
  reset_wheel();
  if (s.flags.StrictWaitSkipped != 0 && waits.strict_wait_until != 0.0) {
    waits.strict_wait_until = 0.0;
    s.flags.StrictWaitSkipped = -1;
  }
}

// Runs under the input latch too, with the frame time that the backlog step may have replaced.
void frame_timed_texts(const FrameInput& f) { type_due_texts(f.dt); }

void frame_hide_input(FrameInput& f) {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  const bool typing = message_typing();
  if (s.flags.DisableInput == 1 || f.changed || system_menu_is_open()) return;
  if (!(current_message_window().page_counter > 0 || typing)) return;
  if (!(f.right_click() || f.key(kVkSpace) || f.key(kVkEscape) || f.key(f.custom[5]) || f.pad(1))) return;
  // A running mode takes the press for itself: the mode ends, and the window and any typing stay
  // as they are.
  if (s.flags.MsgSkipMode == 1 || s.flags.MsgAutoMode == 1) {
    s.flags.MsgSkipMode = 0;
    if (s.flags.MsgAutoMode == 1) {
      // In auto mode the gate trades the page wait for a timed one, so the page wait is put back
      // here. With an interval of 2000 ms and 1500 left, the timer drops to 0 and the page waits
      // for the player. A zero `auto_wait_ms` means the timer is not the auto interval, so it runs
      // on.
      waits.page_wait = waits.page_wait_pending;
      if (waits.auto_wait_ms != 0) waits.wait_ms = 0;
    }
    s.flags.MsgAutoMode = 0;
  } else if (typing) {
    message_finish_typing();
    PlaySoundEffect(u"se002");
  } else if (waits.page_wait) {
    const bool open = current_message_window().state == 2;
    if (open) close_message_window(false);
    else open_message_window();
    show_enter_cursor(!open);
    stop_voices_if_skipping_voice();
    EndModes();
  } else {
    EndModes();
  }
}

}  // namespace tovrane::script
