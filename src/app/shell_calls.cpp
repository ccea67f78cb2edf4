// The calls up into the shell.
#include "app/shell_calls.h"

namespace tovrane {
namespace {
ShellCallTable g_calls;
}  // namespace

void SetShellCalls(const ShellCallTable& calls) { g_calls = calls; }
const ShellCallTable& GetShellCalls() { return g_calls; }

void SetCursorShape(const int shape) {
  if (g_calls.set_cursor_shape) g_calls.set_cursor_shape(shape);
}

HRESULT EnableDialogBox(const bool on) { return g_calls.enable_dialog_box ? g_calls.enable_dialog_box(on) : S_OK; }

std::uint8_t SetScreenMode(const int mode) { return g_calls.set_screen_mode ? g_calls.set_screen_mode(mode) : 0; }

}  // namespace tovrane
