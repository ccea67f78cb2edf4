// The pad's system-menu button.
#include "app/pad_system_menu.h"

#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/windows/messages.h"

namespace tovrane {
namespace {
// Turns a pad button press into one menu command. Bit 0x80 of the button is compared between the
// current and the previous poll, and only a change from up to down posts the command, so holding
// the button doesn't repeat it. Posting only queues the message, so the menu doesn't open inside
// this call.
constexpr int kSystemMenuButton = 9;
constexpr BYTE kDown = 0x80;
}  // namespace

void PollPadSystemMenu() {
  DIApplication* input = DIApplication::Instance();
  if (!input) return;
  input->Poll(7);
  const bool down = (input->pad.joy.rgbButtons[kSystemMenuButton] & kDown) != 0;
  const bool was_down = (input->previous_pad.joy.rgbButtons[kSystemMenuButton] & kDown) != 0;
  if (down && !was_down) PostMessageW(ShellGlobals().MainWindow, WM_COMMAND, CommandOpenSystemMenu, 0);
}

}  // namespace tovrane
