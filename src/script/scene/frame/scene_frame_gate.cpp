// The gate before the scene's script step (curtain, links, menus, typing, voices in auto mode,
// the waits, the page wait), the auto and skip toggles, and the message system's typing.
#include <algorithm>

#include "app/settings/settings_values.h"
#include "core/lua/story_engine.h"
#include "device/sound/direct_sound.h"
#include "gui/framed/framed_menu.h"
#include "script/message/message_window.h"
#include "script/message/mode_indicator.h"
#include "script/records/read_record.h"
#include "script/scene/frame/scene_frame.h"
#include "script/scene/frame/scene_frame_steps.h"
#include "script/message/window_fade.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/sound/story_voices.h"
#include "tlib/sys/clock.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/state/message_typing.h"

namespace tovrane::script {

namespace {

double Clock() {
  const auto clock = test::scene_frame_doubles().clock;
  return clock ? clock() : GetHighResolutionTime();
}

bool VoicePlaying() {
  for (DSSound* const sound : voice_list())
    if (sound && (sound->GetStatus() & DSBSTATUS_PLAYING) != 0) return true;
  return false;
}

void ClosePageAtOnce() {
  SceneWaits& waits = scene_waits();
  waits.page_wait = 0;
  end_window_page(current_message_window());
  close_message_window(true);
  stop_voices_if_skipping_voice();
  reset_cursor_follow();
}

// Test 5: the waits; false while one holds the step.
bool Waits(const FrameInput& f) {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  if (s.flags.MsgSkipFlag == 1) {
    waits.wait_ms = 0;
    waits.strict_wait_until = 0.0;
    if (s.flags.StrictWaitSkipped != 0) s.flags.StrictWaitSkipped = -1;
    return true;
  }
  if (waits.wait_ms > f.ms) {
    waits.wait_ms -= f.ms;
    return false;
  }
  if (waits.wait_ms != 0) {
    waits.page_wait = 0;
    end_window_page(message_windows()[s.flags.MultiMsg == 1 ? 1 - current_window_index() : current_window_index()]);
    waits.wait_ms = 0;
  }
  if (waits.strict_wait_until != 0.0) {
    if (Clock() < waits.strict_wait_until) return false;
    waits.strict_wait_until = 0.0;
    s.flags.StrictWaitSkipped = 0;
  }
  return true;
}

// Test 6: the page wait; false while it holds the step.
bool PageWait() {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  if (!waits.page_wait) return true;
  if (s.flags.MsgAutoMode == 1) {
    waits.page_wait = 0;
    waits.wait_ms = waits.auto_wait_ms = static_cast<std::uint32_t>(std::max(0, Settings().MsgAutoInterval));
    indicator_begin();
    return false;
  }
  if (s.flags.MsgSkipFlag == 1) {
    if (message_typing()) {
      message_finish_typing();
      return false;
    }
    ClosePageAtOnce();
    return true;
  }
  return false;
}

}  // namespace

bool frame_gate(const FrameInput& f) {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  waits.curtain_time = s.flags.MsgSkipFlag == 1 ? 0.0 : std::max(0.0, waits.curtain_time - f.dt);
  if (s.flags.DisableInput == 1 || s.flags.DisableSkip == 1) s.flags.MsgSkipMode = 0;
  if (script_step_hold > 0) return false;
  if (waits.curtain_time != 0.0 || waits.link_hold != 0) return false;
  if (!CMenu::OpenMenus().empty() && !CMenu::AllIdle()) return false;
  if (system_menu_is_open()) return false;
  if (message_typing()) {
    // Skipping at a page wait finishes the text first; the page ends in a later frame.
    if (waits.page_wait && s.flags.MsgSkipFlag == 1) message_finish_typing();
    return false;
  }
  if (s.flags.MsgAutoMode == 1 && waits.wait_ms != 0) {
    if (VoicePlaying()) return false;
    stop_all_voices();
  }
  return Waits(f) && PageWait();
}

void strict_wait_command(const double clock, const bool strict) {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  close_message_window(true);
  show_enter_cursor(false);
  double until = Settings().AdvEffectEnable && !s.fast_forward ? clock : 0.0;
  if (s.flags.MsgSkipFlag == 1) until = Clock() + 0.0001;
  // A replay passes over the wait; NaN and times before the clock's start are no wait.
  waits.strict_wait_until = !s.fast_forward && until > 0.0 ? until : 0.0;
  s.flags.StrictWaitSkipped = !strict ? 0 : waits.strict_wait_until == 0.0 ? -1 : 1;
}

void save_read_history_if_due() {
  ReadRecordState& record = read_record();
  if (record.page_unread && record.dirty && read_record_save()) record.dirty = 0;
}

}  // namespace tovrane::script
