// WinMain's start-up steps and the shutdown that follows the message loop or an aborted start.
// Each function answers false when the start is to be aborted.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

// After an unclean end, "PauseInactive" follows "SafetyPause" and the emergency dialog
// asks; false when the player chose to leave (WinMain then returns at once).
bool PassCrashMarker();
// The client size (the shell state's client width and height).
void ChooseClientSize();
// The Direct3D object, then the settings and the volume levels.
bool StartDirect3DAndSettings(bool d3d9on12_offered);
// The language, asked for when several are installed and none is stored.
bool ChooseLanguage();
// Network consent, the update check, the DirectX check, the launcher.
bool PassStartChecks();
// Interface font and message font, "SafetyQuit" = 1, the main window, sound,
// the device, the logical screen and the input.
bool StartWindowAndDevices();
// GDI+ and the fonts, cursor and texture filters, the story engine, the voice
// switches and the start script.
bool StartGame();
// The message loop: runs until the main window is gone.
void RunMessageLoop();
// One frame of the message loop: the work buffers of earlier frames let go, then the frame.
void RunLoopFrame();
// Shutdown: with `clean` (the message loop ended) "SafetyQuit" goes back to 0 first; an
// aborted start keeps it.
void ShutDown(bool clean);
// The display is gone (the X connection died) and the process ends at once: what a close would
// save is saved (the window's rectangle, "SafetyQuit" back to 0 once the game ran, a line in
// the log) without touching a screen.
void SaveOnDisplayLost();

}  // namespace tovrane::shell
