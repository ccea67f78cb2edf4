// The flushes of the main window's queue.
#include "frontend/menus/message_flush.h"

#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/windows/messages.h"

namespace tovrane::frontend {
namespace {

// Takes messages out of the main window's queue one by one without dispatching them, in a key
// range and a mouse range. The combined call reads the devices first and then drops the messages
// that the same presses left behind.
void Flush(const UINT first, const UINT last) {
  const HWND window = ShellGlobals().MainWindow;
  if (!window) return;
  MSG msg{};
  while (PeekMessageW(&msg, window, first, last, PM_REMOVE)) {
    // PeekMessageW can hand out WM_QUIT whatever the range, and removing it would lose the request
    // to end. Returning at once keeps the loop from fetching the reposted message again.
    if (msg.message == WM_QUIT) {
      PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      return;
    }
  }
}

}  // namespace

void flush_key_messages() { Flush(WM_KEYDOWN, WM_UNICHAR); }

void flush_mouse_messages() { Flush(WM_LBUTTONDOWN, WM_MOUSEHWHEEL); }

void refresh_input_and_flush() {
  if (DIApplication* const input = DIApplication::Instance()) input->Update(ShellState().pause != 0);
  flush_key_messages();
  flush_mouse_messages();
}

}  // namespace tovrane::frontend
