// The settings dialog (131): a tab control that shows one page at a time, each page editing the
// in-memory settings at once and writing them to the registry when it goes (a tab change or the
// dialog's end): sound (143), message (137), voice (148, with its character volume popup 149),
// other options (133) and the system information (135). Main thread only; one dialog at a time.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane::shell {

inline constexpr WORD kSettingsDialogId = 131;
inline constexpr WORD kVolumePageId = 143;
inline constexpr WORD kVoicePageId = 148;
inline constexpr WORD kVoiceVolumePopupId = 149;
inline constexpr WORD kMessagePageId = 137;
inline constexpr WORD kGameOptionsPageId = 133;
inline constexpr WORD kSystemInfoPageId = 135;
inline constexpr int kSettingsTabControl = 1270;
inline constexpr int kSettingsCloseButton = 1432;

// Registers the templates of the dialog, its pages and the popup.
void RegisterSettingsDialogs();

// Runs the dialog modally over the main window in dialog-box mode, on the tab of the command
// (41011-41015; any other command opens the sound tab), then posts kSettingsChangedMessage to
// the main window once so that the running scenes take the new values.
void OpenSettingsDialog(UINT command);
INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The page of a command as a modeless child of `parent` (the tab control); null for a command
// that has no page.
HWND CreateSettingsPage(HWND parent, UINT command);

INT_PTR VolumePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR VoicePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR MessagePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR GameOptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SystemInfoPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// lParam of WM_INITDIALOG: the VoiceVolumeRecord of the row.
INT_PTR VoiceVolumeDialogProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam);

namespace test {
// The sound page looks for "backvoice.pak" once per run; this makes it look again.
void ForgetBackVoiceArchive();
}  // namespace test

}  // namespace tovrane::shell
