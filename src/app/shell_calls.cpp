// The calls up into the shell.
#include "app/shell_calls.h"

namespace tovrane {
namespace {
// Passes engine calls on to the function pointers in one shared table, testing each slot by itself
// so that a partly filled table works too.
ShellCallTable g_calls;
// With a null getter slot, GetCursorShape answers this 1 until a shape is set.
int g_last_shape = 1;
}  // namespace

void SetShellCalls(const ShellCallTable& calls) { g_calls = calls; }
const ShellCallTable& GetShellCalls() { return g_calls; }

void SetCursorShape(const int shape) {
  // Recorded even when the shell takes the call, since the getter slot may be null on its own.
  g_last_shape = shape;
  if (g_calls.set_cursor_shape) g_calls.set_cursor_shape(shape);
}

int GetCursorShape() { return g_calls.get_cursor_shape ? g_calls.get_cursor_shape() : g_last_shape; }

HRESULT EnableDialogBox(const bool on) { return g_calls.enable_dialog_box ? g_calls.enable_dialog_box(on) : S_OK; }

std::uint8_t SetScreenMode(const int mode) { return g_calls.set_screen_mode ? g_calls.set_screen_mode(mode) : 0; }

int RequestInfoServerReply(const char* const path, const char* const query, char* const reply) {
  return g_calls.request_info_server ? g_calls.request_info_server(path, query, reply) : 0;
}

bool CheckUpdateAvailable() { return g_calls.check_update && g_calls.check_update(); }

void OpenSettings(const UINT command) {
  if (g_calls.open_settings_dialog) g_calls.open_settings_dialog(command);
}

}  // namespace tovrane
