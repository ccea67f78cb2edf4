// The settle step and the two silent runs ahead: the replay after a load and the skip to the
// next choice.
#include <algorithm>
#include <cmath>
#include <list>

#include "app/process/process.h"
#include "device/d3d/scoped_states.h"
#include "gui/framed/framed_menu.h"
#include "script/engine/script_engine.h"
#include "script/message/scene_calls.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/protocol/script_process.h"
#include "script/protocol/script_stack.h"
#include "script/save/scene_calls.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/draw/page_commands.h"
#include "script/scene/objects/object_list.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/message/window_fade.h"
#include "script/sound/sound_limit.h"
#include "script/sound/story_music.h"
#include "script/sound/story_sounds.h"
#include "script/sound/story_voices.h"
#include "script/system_menus/system_menu_calls.h"
#include "tlib/sys/log.h"
#include "script/state/message_typing.h"

namespace tovrane::script {
namespace {

bool g_replay_after_load = true;

constexpr double kSettleStep = 0.1;
// A settle step advances the objects by at most this many steps (one hour): a script that queues
// a longer wait goes on over further steps instead of holding the program.
constexpr double kSettleStepLimit = 36000.0;
// A run ahead ends after this many settle steps in a row without a new page: a script that never
// pages, never chooses and never ends would otherwise hold the program for ever.
constexpr int kStepsWithoutPage = 10000;

bool HasScriptStack() {
  const ScriptEngine* const engine = GetScriptEngine();
  return engine && !engine->stack.empty();
}

// A window holds a message while its page counter is above 0.
bool HoldsMessage() { return current_message_window().page_counter > 0; }

// The silence and the run-ahead state of both loops, at their start.
LONG BeginRunAhead(const bool skip) {
  const LONG limit = DSSound_VolumeLimit();
  DSSound_SetVolumeLimit(-10000);
  StorySceneState& s = scene_state();
  StoryMusicState& music = story_music_state();
  s.fast_forward = true;
  s.skip_ahead = skip;
  s.skip_stop = false;
  music.pending_music_set = false;
  s.wait_total = 0.0;
  return limit;
}

// Ends the run ahead, in both loops. `start_music` says whether the deferred music is started or
// stopped.
void EndRunAhead(const LONG limit, const bool start_music) {
  StorySceneState& s = scene_state();
  StoryMusicState& music = story_music_state();
  s.fast_forward = false;
  s.skip_ahead = false;
  s.replay_target = 0;
  if (start_music) {
    if (music.pending_music_number != 0) {
      music.restart_music = 1;  // the number is "MusicNo" already
      play_music(music.pending_music_number, static_cast<std::uint32_t>(music.pending_music_mode),
                 music.pending_music_volume);
    } else {
      stop_music_command();
    }
  }
  music.pending_music_set = false;
  DSSound_SetVolumeLimit(limit);
  const std::list<LoopingSound> copied = looping_sounds();
  stop_all_looping_sounds();
  for (const LoopingSound& sound : copied) play_sound(sound.file, sound.name, sound.volume, 1);
  // The voice table's marks would be refreshed here; nothing keeps marks yet.
}

// A message passed on: its text is typed out at once (drawn as a frame would draw it, so the next
// page is not taken for the same message still typing) and it goes to the log.
void PassMessage() {
  message_finish_typing();
  type_due_texts(0.0);
  log_commit();
}

// One settle step of a loop; false when the loop must end (no script, a script error, no page for
// too long).
bool LoopStep(int& steps_without_page) {
  const std::int32_t pages = scene_state().page_count;
  settle_scene();
  if (!HasScriptStack() || ScriptErrorCount() != 0) return false;
  steps_without_page = scene_state().page_count != pages ? 0 : steps_without_page + 1;
  if (steps_without_page < kStepsWithoutPage) return true;
  LogPrintfW(u"warning: run ahead: no page in %d steps.", kStepsWithoutPage);
  return false;
}

}  // namespace

void settle_scene() {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  if (waits.page_wait && current_message_window().state == 2) {
    waits.page_wait = 0;
    waits.wait_ms = 0;
    if (s.flags.StrictWaitSkipped != 0) s.flags.StrictWaitSkipped = -1;
    waits.strict_wait_until = 0.0;
    if (s.flags.MultiMsg == 1) {
      end_window_page(message_windows()[1 - current_window_index()]);
    } else {
      end_window_page(current_message_window());
      close_message_window(true);
    }
    stop_all_voices();
  }
  s.flags.MsgAutoMode = 0;
  s.flags.MsgSkipMode = 0;
  s.wait_total = 0.0;
  RunScript();
  const double steps = std::floor(s.wait_total / kSettleStep);
  if (!(steps >= 0.0)) return;
  const int n = static_cast<int>(std::min(steps, kSettleStepLimit));
  for (int i = 0; i <= n; ++i) update_scene_objects(kSettleStep);
}

bool replay_after_load() {
  if (!g_replay_after_load || !HasScriptStack()) return false;
  StorySceneState& s = scene_state();
  const std::int32_t target = s.page_count;
  if (target == 0) return true;
  // A load answered from a menu runs between frames: the page it brings back (its speaker's name
  // drawn at once) needs a scene to draw in.
  const scoped_scene_t scene;
  const LONG limit = BeginRunAhead(false);
  s.page_count = 0;
  s.replay_target = target;
  s.link_choice_position = 0;
  int quiet = 0;
  while (LoopStep(quiet) && !s.skip_stop) {
    if (!HoldsMessage()) continue;
    if (s.page_count < target) {
      PassMessage();
      continue;
    }
    open_message_window_now();
    break;
  }
  EndRunAhead(limit, true);
  return true;
}

bool skip_to_next_choice() {
  const SceneSystemFlags& f = scene_state().flags;
  if (!HasScriptStack() || !IsTopProcess(CScriptProcess::kName) || top_menu_open() || f.DisableInput == 1 ||
      f.DisableSelSkip == 1 || script_process_blocked() || message_typing() || !CMenu::AllIdle())
    return false;
  const LONG limit = BeginRunAhead(true);
  StorySceneState& s = scene_state();
  StoryMusicState& music = story_music_state();
  int quiet = 0;
  while (LoopStep(quiet) && !s.skip_stop) {
    if (!HoldsMessage()) continue;
    // The message goes to the backlog; the next settle step ends its page.
    PassMessage();
  }
  EndRunAhead(limit, music.pending_music_set);
  return true;
}

namespace test {
void SetReplayAfterLoad(const bool on) { g_replay_after_load = on; }
}  // namespace test

}  // namespace tovrane::script
