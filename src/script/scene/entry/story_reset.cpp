// The message windows' reset and the story state's reset.
#include "script/scene/entry/story_reset.h"

#include <algorithm>
#include <list>
#include <vector>

#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "core/scene3d/effect_runtime.h"
#include "data/state/reset/game_data_reset.h"
#include "data/state/reset/play_state_reset.h"
#include "device/d3d/image_bytes.h"
#include "device/input/input_state.h"
#include "device/objects/d3d_object.h"
#include "gui/framed/framed_menu.h"
#include "platform/kernel/strings.h"
#include "script/engine/script_engine.h"
#include "script/model/lapp_model_manager.h"
#include "script/message/message_log.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/message/mode_indicator.h"
#include "script/message/window_buttons.h"
#include "script/message/window_fonts.h"
#include "script/records/read_record.h"
#include "script/save/load_markers.h"
#include "script/save/memory_variables.h"
#include "script/save/scene_calls.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/scene/objects/model_reactions.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/draw/save_snapshot.h"
#include "script/scene/links/links.h"
#include "script/scene/links/stand_touch.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"
#include "script/sound/back_voices.h"
#include "script/sound/story_music.h"
#include "script/sound/story_sounds.h"
#include "script/sound/story_voices.h"
#include "script/system_menus/system_menu_calls.h"
#include "script/variables/script_variables.h"
#include "tlib/sys/log.h"

namespace tovrane::script {
namespace {

// Takes the story back to its starting state, either for the message windows alone or for
// everything. The whole reset first closes the menus and the script engine, then clears windows,
// log and typing, ends the processes, and only afterwards writes the start values, so that nothing
// ending late can overwrite them. Processes and framed menus are ended from copies of their lists,
// and each entry is looked up in the live list before it is touched, because one ending may take
// others with it.
bool OnStack(const CProcess* const process) {
  const std::vector<CProcess*>& stack = ProcessStack();
  return std::find(stack.begin(), stack.end(), process) != stack.end();
}

// Each process ends once, topmost first, from a copy of the stack (an ending process may
// end others: only those still standing are touched). One whose count stayed above 0 is logged
// and left where it is, so the reset always ends.
void EndProcesses() {
  const std::vector<CProcess*> copy(ProcessStack().rbegin(), ProcessStack().rend());
  for (CProcess* const process : copy) {
    // The copy may hold pointers to processes already gone, so a pointer is only compared until it
    // is found on the live stack.
    if (!process || !OnStack(process)) continue;
    process->hook();
    // The hook may itself have taken the process off the stack; releasing it then would touch an
    // object that may no longer exist.
    if (OnStack(process)) process->Release();
  }
  for (CProcess* const process : ProcessStack()) {
    if (!process) continue;
    LogPrintfW(u"warning: reset_story_state: process %s stays on the stack.",
               platform::Utf8ToUtf16(process->name).c_str());
  }
}

// Framed menus: each still open is deleted (a menu's end may close others).
void DeleteFramedMenus() {
  const std::list<CMenu*> copy = CMenu::OpenMenus();
  for (CMenu* const menu : copy) {
    // Looked up afresh for each menu, since the deletion before may have closed this one too and
    // it would be deleted twice.
    const std::list<CMenu*>& open = CMenu::OpenMenus();
    if (std::find(open.begin(), open.end(), menu) != open.end()) delete menu;
  }
}

// The typing state, the text placement and the enter cursor.
void ResetTyping() {
  MessageTyping& typing = message_typing_state();
  SceneWaits& waits = scene_waits();
  glyph_list_clear();
  typing.page_typing_time = 0.0;
  typing.timed_clock = 0.0;
  waits.advance_pending = false;
  waits.page_extra_wait = 0.0;
  typing.text_draw_time = -1.0;
  // Both coordinates return to the unset mark, not to 0, which would be a real position.
  message_timing().draw_x = message_timing().draw_y = kDrawPointUnset;
  set_text_column(kDefaultTextColumn);
  destroy_enter_cursor();
  enter_cursor_switches() = {true, false, false};
}

// The scene's start values; flags 9, 10 and 26 keep theirs.
void ResetSceneValues() {
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  SceneSystemFlags& f = s.flags;
  background_color() = 0xFF000000u;
  f.LoadEnable = f.SaveEnable = f.RestartEnable = 1;
  // Only the flags listed here are cleared, so a new flag that must not outlive a reset has to be
  // added. FaceRight, MultiMsg and MsgUpper are cleared by reset_message_windows.
  for (std::int32_t* word : {&f.MsgSkipMode, &f.DisableSkip, &f.DisableCtrlSkip, &f.DisableSystemMenu, &f.DisableInput,
                             &f.DisableLog, &f.DisableRecord, &f.DisableSavePoint, &f.DisableSelSkip, &f.MsgAutoMode,
                             &f.MsgSkipFlag, &f.CancelLoadSkip, &f.EnableRealtimeScene, &f.ThumbnailMosaic,
                             &f.SSUploadEnable})
    *word = 0;
  ShellState().skip_draw = 0;  // SkipRender
  waits.page_wait = 0;
  waits.page_wait_pending = 0;
  // This is the opacity DrawButtons multiplies by, so with automatic hiding the bar starts
  // invisible.
  button_bar().shown = Settings().MsgBtnAutoHide ? 0.0 : 1.0;
  // A flag at 0 stays 0 and any other value becomes -1, the same rule settle_scene follows when it
  // ends a page wait.
  if (f.StrictWaitSkipped != 0) f.StrictWaitSkipped = -1;
  waits.auto_wait_ms = 0;
  waits.wait_ms = 0;
  waits.strict_wait_until = 0.0;
  waits.link_hold = 0;
  s.link_mode = 0;
  s.link_cancel_ok = s.link_cancel_held = false;
  s.link_selected = -1;
  s.cancel_link_name.clear();
  s.wheel_rest = 0;
  const DIApplication* const input = DIApplication::Instance();
  // Starts from the device's present offset, not from 0, so that wheel movement from before the
  // reset is not taken for new.
  s.wheel_sum = input ? input->wheel_offset : 0;
  back_voice_halt_all();
  waits.curtain_time = 0.0;
  waits.curtain_closing = false;
}

// The records, the caches, the save point and the run-ahead state.
void ResetRunAhead() {
  StorySceneState& s = scene_state();
  StoryMusicState& music = story_music_state();
  read_record().page_unread = 0;
  read_record().dirty = 0;
  ClearImageBytesCache();
  s.link_choices.clear();
  // With a count of 0 replay_after_load has nothing to replay; a load must therefore set the saved
  // count after this reset.
  s.page_count = 0;
  s.save_no_label = 1;
  s.saved_label.clear();
  // Needed when the reset interrupts a run ahead: mark_save_point refuses every save point while
  // fast_forward is on.
  s.fast_forward = s.skip_ahead = s.skip_stop = false;
  s.replay_target = 0;
  s.link_choice_position = 0;
  s.wait_total = 0.0;
  music.pending_music_number = music.pending_music_mode = music.pending_music_volume = 0;
  // Drops music deferred by a run ahead, so that it cannot start in the new story.
  music.pending_music_set = false;
  ShellState().system_menu_command = 1;
}

}  // namespace

void reset_message_windows(const bool full) {
  LoadMarkers& markers = load_markers();
  // The mark works once: it is read and cleared on every call, even one that is not full, and
  // spares the objects in that call only.
  const bool keep_objects = markers.keep_objects != 0;
  markers.keep_objects = 0;
  if (!keep_objects && full) clear_objects(nullptr);
  clear_links();
  SceneSystemFlags& f = scene_state().flags;
  f.FaceRight = f.MultiMsg = f.MsgUpper = 0;
  message_window_reset(0);
  message_window_reset(1);
  page_cursor_release();
  enter_cursor_flags() = 0;
  font_cache_clear();
  // The lighter reset ends here and leaves the scene objects, the model runtime, the reaction
  // records and the touch areas as they are.
  if (!full) return;
  RestartModelRuntime();
  clear_reaction_records();
  clear_touch_areas();
}

void reset_story_state() {
  // Skinning work still under way must finish before the objects it may be using are torn down
  // below.
  D3DObject::WaitSkinning();
  StorySceneState& s = scene_state();
  SceneWaits& waits = scene_waits();
  // Pending requests do not outlive the reset. load_requested_slot takes its slot number out
  // before it loads, so the reset inside a load does not lose it.
  waits.restart_request = false;
  waits.load_request = -1;
  close_standalone_save_load_menus();
  close_all_top_menus();
  // The script stack is gone from here on. A caller that needs the running script's path must read
  // it beforehand, as restart_script does, and create the engine again afterwards.
  ShutdownScriptEngine();
  // Cleared ahead of the call below, so that a leftover mark cannot keep the old scene's objects
  // through a whole reset.
  load_markers().keep_objects = 0;
  reset_message_windows(true);
  s.page_text.clear();
  release_save_snapshot();
  message_log_reset();
  ResetTyping();
  EndProcesses();
  core::clear_all_effects();
  data::reset_play_state();
  clear_touch_areas();
  DeleteFramedMenus();
  ResetSceneValues();
  stop_music();
  stop_all_voices();
  stop_all_looping_sounds();
  data::discard_game_data();
  init_script_vars(true, true);
  // Comes last, so that whatever the steps above did to the page count, the saved label or the
  // run-ahead flags is overwritten.
  ResetRunAhead();
}

}  // namespace tovrane::script
