// Switching between the screen modes (0 windowed, 1 exclusive full screen, 2 borderless over
// the monitor) with a device reset, and the dialog-box mode that wraps every modal dialog.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane::shell {

// The private message that re-acquires the input devices after a switch.
inline constexpr UINT kReacquireInputMessage = 0x414;

// 1 when the switch was done. A failed reset keeps "Windowed" and records the failed switch
// for the next frame (+1 for a full-screen target, -1 for a windowed one).
std::uint8_t SwitchScreenMode(int mode);
// Windowed to exclusive full screen, and back.
void ToggleScreenMode();
// True when screen coordinates are client coordinates (not windowed, on the first adapter).
bool ScreenIsClient();
// Nests the device's dialog-box mode: the first level pauses the game and enters it, the
// last level leaves it; inner levels only log a warning and answer 1.
HRESULT SwitchDialogBoxMode(bool on);

// Puts the shell's calls (cursor shape, dialog-box mode, screen mode) behind the app library's
// call-up interface.
void InstallShellCalls();

namespace test {
void ResetDialogBoxNesting();
int DialogBoxNesting();
}  // namespace test

}  // namespace tovrane::shell
