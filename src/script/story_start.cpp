// The story engine at start-up and shutdown.
#include "script/story_start.h"

#include "data/script_variables.h"
#include "device/d3d/d3d_application.h"
#include "script/engine/script_engine.h"
#include "script/protocol/script_stack.h"
#include "script/variables/script_variables.h"

namespace tovrane::script {
namespace {

// The story scene has no device resources yet; its listener hears resets and does nothing.
void OnDeviceReset(int, int, void*) {}

bool listener_registered = false;

}  // namespace

void StartStoryEngine() {
  data::set_script_int_reader(get_script_var);
  if (GetD3DApplication() && !listener_registered) {
    D3DApplication::AddResetCallback(OnDeviceReset, nullptr);
    listener_registered = true;
  }
  init_script_vars(true, false);
}

bool RunStartScript() { return ExecScript(ScriptPath(u"start"), "top"); }

void ShutdownStoryEngine() {
  ShutdownScriptEngine();
  if (listener_registered) {
    D3DApplication::RemoveResetCallback(OnDeviceReset, nullptr);
    listener_registered = false;
  }
}

}  // namespace tovrane::script
