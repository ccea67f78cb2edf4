// The shell's dialogs: their templates (the program's resources) and procedures, and the
// start-up checks that show them. Each modal dialog runs on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane::shell {

// Registers the shell's dialog templates (134, 130, 235, 144, 136, and the settings dialog's).
void RegisterShellDialogs();

class scaled_font_t;
// A "system" text of the language document by number (the built-in text when it has none).
const WCHAR* SystemText(std::uint32_t index);
// The DPI-following font of the dialogs of one template (main thread only).
scaled_font_t& ShellDialogFont(int template_id);
// The dialog's texts from the document's entry named by its number, then its font
// (WM_DPICHANGED rescales and WM_DESTROY detaches ShellDialogFont(template_id)).
void LocalizeShellDialog(HWND dialog, int template_id);

// The full path of a document of the localised "doc" folder; empty when it does not exist.
std::u16string DocumentPath(const char16_t* name);

// Emergency dialog 134 after an unclean end: 1 start the game, 2 leave.
INT_PTR ShowEmergencyDialog();
INT_PTR EmergencyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Screen-mode error dialog 130; lParam nonzero when switching to window mode failed.
// 1 resume, 2 resume (Escape), 7 quit.
INT_PTR ShowScreenModeErrorDialog(HWND owner, LPARAM window_mode_failed);
INT_PTR ScreenModeErrorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Language dialog 235 (mode 1 at first start, 0 from the settings): 1 stored, 2 unchanged or
// cancelled, -2 failure.
INT_PTR ShowLanguageDialog(HWND owner, BYTE mode);
INT_PTR LanguageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 0 when the language id is 0 or cannot be written; 2 in change mode when it is stored
// already; otherwise stores "Language" and answers 1.
int StoreLanguage(std::uint32_t language, bool first_start);

// Launcher dialog 144: 1 start the game, 2 do not.
INT_PTR ShowLauncher();
INT_PTR LauncherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Text input dialog 136 for a text-input request (lParam: the INPUTTEXTINFO).
INT_PTR TextInputDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The missing-DirectX-files check: true to go on with the start.
bool CheckDirectXFiles();
// The start-up update check (argument 0): nonzero when an update was started. No update
// server is known to this build: 0.
int RunUpdateCheck(int argument);

namespace test {
// How many update checks ran in this process.
int UpdateChecksRun();
}  // namespace test

}  // namespace tovrane::shell
