// Dialog timers: while a modal dialog runs its own message loop the main loop's refresh of the
// work string buffers does not run, so each dialog keeps a 100 ms timer that refreshes them
// at most every 0.1 s, and once more when the last dialog timer stops.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

void StartDialogTimer(HWND dialog);
void StopDialogTimer(HWND dialog);
// The timer procedure (window timer 0 of the dialog).
void DialogTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

}  // namespace tovrane::shell
