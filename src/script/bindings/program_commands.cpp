// The program-control commands.
#include "script/bindings/program_commands.h"

#include "app/main_window_messages.h"
#include "device/d3d/shell_globals.h"
#include "platform/windows/messages.h"

// Sent, not posted: with `now` the window is gone when the script goes on; without it the
// quit question is open.
void program_cmd_QuitGame(const bool now) {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  if (window) SendMessageW(window, now ? tovrane::kQuitMessage : WM_CLOSE, 0, 0);
}
