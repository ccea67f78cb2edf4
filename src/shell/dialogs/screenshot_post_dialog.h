// Posting a screenshot (dialog 142): the information server's posting rules, then a title and
// a spoiler mark, a confirmation, and the picture uploaded as a form with the server's answer
// shown. Modal on the main thread, inside dialog-box mode.
#pragma once

#include <string>

#include "platform/kernel/types.h"

namespace tovrane::shell {

inline constexpr int kScreenshotPostDialogId = 142;
enum : int {
  kPostRulesText = 1303,  // the posting rules, then the progress text
  kPostTitleLabel = 1304,
  kPostTitleEdit = 1305,
  kPostSpoilerCheck = 1306,
  kPostSendButton = 1433,
};

// The dialog's template (registered with the shell's dialogs).
void RegisterScreenshotPostDialog();

// lParam at WM_INITDIALOG: the picture's path as a narrow text of the system's code page, alive
// while the dialog runs. Ends with -1 (cancelled, or no rules to show) or 0 (an upload was tried).
INT_PTR ScreenshotPostDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog over the main window for the picture: the window environment's posting.
void OpenScreenshotPostDialog(const std::string& path);

}  // namespace tovrane::shell
