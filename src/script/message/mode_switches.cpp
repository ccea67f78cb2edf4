// The auto and skip switches over the scene state's flag words.
#include "script/message/mode_switches.h"

#include "app/settings/settings_values.h"
#include "gui/framed/framed_menu.h"
#include "script/message/backlog.h"
#include "script/message/mode_indicator.h"
#include "script/records/read_record.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"

namespace tovrane::script {

// Turns auto and skip on and off in the scene's flag words and has the page cursor follow. Skip is
// held in two words: MsgSkipMode is the request, and MsgSkipFlag, which skip_in_effect() reads,
// copies it only while neither input nor skipping is disabled. Both toggles clear the other mode's
// request and finish with indicator_sync(), which reads the flags and so must come last.
void scene_toggle_skip() {
  StorySceneState& s = scene_state();
  const bool allowed = (Settings().MsgSkipUnseen || !read_record().page_unread) && CMenu::AllIdle();
  s.flags.MsgSkipMode = allowed ? (s.flags.MsgSkipMode == 1 ? 0 : 1) : 0;
  s.flags.MsgAutoMode = 0;
  s.flags.MsgSkipFlag = s.flags.DisableInput != 1 && s.flags.DisableSkip != 1 ? s.flags.MsgSkipMode : 0;
  indicator_sync();
}

void scene_auto_off() {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  // Leaving early protects the waits: without auto there is no saved page wait to restore.
  if (s.flags.MsgAutoMode != 1) return;
  s.flags.MsgAutoMode = 0;
  waits.page_wait = waits.page_wait_pending;
  // Only a wait that auto mode started is cancelled; with auto_wait_ms 0 the running wait goes on.
  if (waits.auto_wait_ms != 0) waits.wait_ms = 0;
}

void scene_toggle_auto() {
  StorySceneState& s = scene_state();
  const bool was_on = s.flags.MsgAutoMode == 1;
  if (was_on || !CMenu::AllIdle()) scene_auto_off();
  else s.flags.MsgAutoMode = 1;
  s.flags.MsgSkipMode = 0;
  if (s.flags.MsgAutoMode == 1 && backlog_is_open()) backlog_close();
  indicator_sync();
}

void skip_off_unless_held() {
  if (Settings().MsgSkipLowCancel != 0) return;
  StorySceneState& s = scene_state();
  s.flags.MsgSkipMode = 0;
  s.flags.MsgSkipFlag = 0;
}

bool skip_requested() { return scene_state().flags.MsgSkipMode == 1; }
bool skip_in_effect() { return scene_state().flags.MsgSkipFlag == 1; }
bool auto_mode_on() { return scene_state().flags.MsgAutoMode == 1; }

}  // namespace tovrane::script
