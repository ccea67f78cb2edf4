// The story engine at start-up and shutdown.
#include "script/story_start.h"

#include <vector>

#include "app/process/process.h"
#include "data/script_variable_reader.h"
#include "device/d3d/d3d_application.h"
#include "script/engine/script_engine.h"
#include "script/message/backlog.h"
#include "script/message/message_window.h"
#include "script/message/message_timing.h"
#include "script/save/memory_variables.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/scene/draw/page_commands.h"
#include "script/scene/draw/save_snapshot.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/draw/scene_draw.h"
#include "script/scene/frame/scene_frame.h"
#include "script/scene/entry/story_reset.h"
#include "script/save/scene_calls.h"
#include "script/protocol/script_process.h"
#include "script/protocol/script_stack.h"
#include "script/save/save_game.h"
#include "script/scene/scene_hooks.h"
#include "script/scene/choice/choice_menu.h"
#include "script/scene/objects/scene_objects.h"
#include "script/scene/text/text_target.h"
#include "script/sound/back_voices.h"
#include "script/sound/story_voices.h"
#include "script/save/slot_operations.h"
#include "script/variables/script_variables.h"

namespace tovrane::script {
namespace {

// After a reset the scene's captured layers get their textures back, and the save snapshot's
// render target goes (the next capture makes it again).
void OnDeviceReset(const int phase, int, void*) {
  restore_captures_after_reset(phase);
  drop_snapshot_targets();
  if (phase == 0) forget_unbound_depth_stencil();
}

bool listener_registered = false;

// Each frame pushed on the script stack put a "Script" process on the process stack, which
// the stack's pops release; shutting the engine down drops the frames without popping them,
// so the processes still standing end here.
void ReleaseScriptProcesses() {
  std::vector<CProcess*> scripts;
  for (CProcess* const process : ProcessStack())
    if (process && process->name == CScriptProcess::kName) scripts.push_back(process);
  for (CProcess* const process : scripts) process->Release();
}

}  // namespace

void StartStoryEngine() {
  data::set_script_int_reader(get_script_var);
  if (GetD3DApplication() && !listener_registered) {
    D3DApplication::AddResetCallback(OnDeviceReset, nullptr);
    listener_registered = true;
  }
  reset_story_state();
  init_script_vars(true, false);
  restore_interrupt_backup();
}

bool RunStartScript() { return exec_script_label(u"start", "top"); }

void ShutdownStoryEngine() {
  reset_story_state();
  // The voices hold sounds: they go before the sound device does.
  back_voice_halt_all();
  stop_all_voices();
  // The windows and the typed texts still due hold sprites and fonts of the device layer.
  end_message_draw();
  release_message_windows();
  glyph_list_clear();
  // The enter cursor's sprite and the save snapshot's render target belong to the device layer too.
  destroy_enter_cursor();
  release_save_snapshot();
  ShutdownScriptEngine();
  ReleaseScriptProcesses();
  if (listener_registered) {
    D3DApplication::RemoveResetCallback(OnDeviceReset, nullptr);
    listener_registered = false;
  }
}

}  // namespace tovrane::script
