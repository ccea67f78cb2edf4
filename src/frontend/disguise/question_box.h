// The yes/no question every disguise asks (dialog 138): the question on a white panel, Yes and
// No below it with No as the default; it closes only through its two buttons (Escape and the
// close box do nothing). When the dialog cannot be made, a standard Yes/No message box with No
// as its default asks instead.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::frontend {

// Asks `text` (null: empty). owner null: the main window; caption null: the title of the
// active disguise (or the one under construction), else the product text; icon 0: the
// disguise mark, given to the dialog class while the box is open; taskbar: the box gets a
// taskbar button. Answers IDYES or IDNO, or what the fallback message box answers.
int AskYesNo(const char16_t* text, HWND owner, const char16_t* caption, int icon, bool taskbar);

// Dialog 138's procedure; its parameter is the box's data, made by AskYesNo.
INT_PTR QuestionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tovrane::frontend
