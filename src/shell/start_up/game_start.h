// WinMain's start-up steps and the shutdown that follows the message loop or an aborted start.
// Each function answers false when the start is to be aborted.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

// Step 4: after an unclean end, "PauseInactive" follows "SafetyPause" and the emergency dialog
// asks; false when the player chose to leave (WinMain then returns at once).
bool PassCrashMarker();
// Step 7: the client size (the shell state's client width and height).
void ChooseClientSize();
// Steps 10 and 11: the Direct3D object, then the settings and the volume levels.
bool StartDirect3DAndSettings(bool d3d9on12_offered);
// Step 12: the language, asked for when several are installed and none is stored.
bool ChooseLanguage();
// Steps 14 to 17: network consent, the update check, the DirectX check, the launcher.
bool PassStartChecks();
// Steps 18 to 24: interface font and message font, "SafetyQuit" = 1, the main window, sound,
// the device, the logical screen and the input.
bool StartWindowAndDevices();
// Steps 25 to 32: GDI+ and the fonts, cursor and texture filters, the story engine, the voice
// switches and the start script.
bool StartGame();
// Step 33's loop: runs until the main window is gone.
void RunMessageLoop();
// Shutdown: with `clean` (the message loop ended) "SafetyQuit" goes back to 0 first; an
// aborted start keeps it.
void ShutDown(bool clean);

}  // namespace tovrane::shell
