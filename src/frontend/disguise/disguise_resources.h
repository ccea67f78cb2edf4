// The disguises' resources as tables: the question box (dialog 138), the notification-area
// icon's menu (menu 153) and the fake text editor (dialog 139, its menu 152 and its accelerator
// table 104), with their resource ids and those of their controls and commands.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::frontend {

inline constexpr WORD kQuestionDialogId = 138;
inline constexpr int kQuestionYes = 6;  // IDYES
inline constexpr int kQuestionNo = 7;   // IDNO, the default
inline constexpr int kQuestionPanel = 1299;
inline constexpr int kQuestionText = 1298;

inline constexpr WORD kTrayMenuId = 153;
inline constexpr UINT kTrayRestore = 41030;
inline constexpr UINT kTrayExit = 41031;

inline constexpr WORD kEditorDialogId = 139;
inline constexpr int kEditorText = 1300;  // the multi-line edit field over the whole client area
inline constexpr WORD kEditorMenuId = 152;
inline constexpr UINT kEditorRestore = 41032;
inline constexpr UINT kEditorExit = 41003;
inline constexpr UINT kEditorEdit = 41082;
inline constexpr UINT kEditorFormat = 41083;
inline constexpr UINT kEditorView = 41076;
inline constexpr WORD kEditorAcceleratorsId = 104;

// Registers dialogs 138 and 139 with the dialog layer (once; later calls do nothing).
void RegisterDisguiseResources();
// Menu 153 with the resource's own texts: one popup holding "restore" and "exit". The caller
// destroys it.
HMENU LoadTrayMenu();
// Menu 152 with the resource's own texts: "File" (restore, a separator, exit), the plain items
// "Edit", "Format" and "View", and "Help" (restore). The caller destroys it.
HMENU LoadEditorMenu();
// Accelerator table 104: F1 gives the toggle command 41027. The caller destroys it.
HACCEL LoadEditorAccelerators();

}  // namespace tovrane::frontend
