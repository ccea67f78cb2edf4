// The shell's dialogs: their templates (the program's resources) and procedures, and the
// start-up checks that show them. Each modal dialog runs on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"
#include "tlib/fonts/font_description.h"

namespace tovrane::shell {

// Registers the shell's dialog templates (134, 130, 128, 132, 235, 144, 136, the settings
// dialog's, the screenshot posting 142 and the update download 147).
void RegisterShellDialogs();

class scaled_font_t;
// A "system" text of the language document by number (the built-in text when it has none).
const WCHAR* SystemText(std::uint32_t index);
// The DPI-following font of the dialogs of one template (main thread only).
scaled_font_t& ShellDialogFont(int template_id);
// The dialog's texts from the document's entry named by its number, then its font
// (WM_DPICHANGED rescales and WM_DESTROY detaches ShellDialogFont(template_id)). Answers the
// font's description, before its DPI scaling.
FontDescription LocalizeShellDialog(HWND dialog, int template_id);

// The full path of a document of the localised "doc" folder; empty when it does not exist.
std::u16string DocumentPath(const char16_t* name);

// The maker's addresses: the support mail's (none yet: the player fills it in) and the
// download page of the graphics runtime the missing-files prompt offers.
inline constexpr const char16_t* kSupportMailAddress = u"";
inline constexpr const char16_t* kDirectXDownloadPage = u"https://www.microsoft.com/download/details.aspx?id=35";

// Copies the text percent-escaping controls, the space and "#%&/;<=>?[]`{} (as "%xx", lower
// case); everything else, non-ASCII too, stays. An escape takes three places, a plain
// character one, and room for the terminator is kept. The length, or -1 when it does not fit
// or a pointer is null.
int UrlEncodeMailText(WCHAR* out, int capacity, const WCHAR* text);
// Puts this run's log and the "support.txt" notes on the clipboard and opens a mail to the
// support with its subject and opening text.
void SendSupportMail(HWND owner);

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

// The missing-DirectX-files check: true to go on with the start. Prompt 132 when the shader
// compiler library is missing: IDOK plays on, IDCANCEL opens the download page.
bool CheckDirectXFiles();
INT_PTR DirectXPromptDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// About dialog 128: the product, its version and the logged-in account, with the program icon.
void ShowAboutDialog(HWND owner);
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Lets go of what the about dialog made: the icon's image and window.
void ReleaseAboutBoxObjects();

}  // namespace tovrane::shell
