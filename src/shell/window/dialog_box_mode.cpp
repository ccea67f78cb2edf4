// The dialog-box mode around modal dialogs.
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "frontend/frame_services.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/window/screen_mode.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::shell {
namespace {

// Counts nested modal dialogs, so that the outermost enter and its matching leave alone change the
// pause flag, the device's mode and the cursor. Going from 0 to 1 switches on and back to 0
// switches off; calls in between log a warning and return 1.
int g_nesting = 0;

void LogDialogBox(const bool on, const char* kind, const HRESULT result) {
  LogPrintfA("EnableDialogBox(%s): %s: %s", on ? "true" : "false", kind, GetHResultText(result));
}

}  // namespace

HRESULT SwitchDialogBoxMode(const bool on) {
  ShellStateRecord& state = ShellState();
  if (on) {
    if (g_nesting++ > 0) {
      LogDialogBox(true, "warning", 1);
      return 1;
    }
    state.pause = 1;
  } else {
    // An unmatched leave is tolerated: it only warns and leaves the count at 0.
    if (g_nesting == 0 || --g_nesting != 0) {
      LogDialogBox(false, "warning", 1);
      return 1;
    }
    // While the disguise is active the pause outlasts the last dialog.
    if (!frontend::DisguiseActive()) state.pause = 0;
  }
  state.dialog_box_mode = on ? 1 : 0;
  IDirect3DDevice9Ex* device = GetD3DDevice();
  // Without a device the mode is still recorded, and the call succeeds.
  const HRESULT result = device ? device->SetDialogBoxMode(on ? TRUE : FALSE) : S_OK;
  ApplyCursorShape(kShapeRefresh);
  if (result < 0) LogDialogBox(on, "error", result);
  else if (result == 1) LogDialogBox(on, "warning", result);
  return result;
}

namespace test {
void ResetDialogBoxNesting() { g_nesting = 0; }
int DialogBoxNesting() { return g_nesting; }
}  // namespace test

}  // namespace tovrane::shell
