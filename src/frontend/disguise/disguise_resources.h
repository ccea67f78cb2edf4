// The disguises' resources as tables: the question box (dialog 138) and the notification-area
// icon's menu (menu 153), with their resource ids and those of their controls and commands.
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

// Registers dialog 138 with the dialog layer (once; later calls do nothing).
void RegisterDisguiseResources();
// Menu 153 with the resource's own texts: one popup holding "restore" and "exit". The caller
// destroys it.
HMENU LoadTrayMenu();

}  // namespace tovrane::frontend
