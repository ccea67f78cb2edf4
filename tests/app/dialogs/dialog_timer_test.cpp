// Dialog timers keep the work buffers trimmed while a modal dialog runs.
#include "app/dialogs/dialog_timer.h"

#include <gtest/gtest.h>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "tlib/text/work_buffers.h"

namespace {
// Runs a scripted modal dialog whose procedure starts a dialog timer on WM_INITDIALOG and stops it
// on WM_DESTROY, and counts the refresh passes of the work buffer pool meanwhile. The count
// belongs to the whole process, so the test uses differences from a value taken beforehand.
const DialogItemTemplate kTimerItems[] = {
    {WC_BUTTON, IDOK, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 5, 5, 40, 14},
};
const DialogTemplate kTimerDialog{951, u"Timer", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 60, 30, kTimerItems};

INT_PTR TimedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: tovrane::shell::StartDialogTimer(dialog); return TRUE;
    case WM_COMMAND: EndDialog(dialog, LOWORD(wParam)); return TRUE;
    case WM_DESTROY: tovrane::shell::StopDialogTimer(dialog); return TRUE;
    default: return FALSE;
  }
}
}  // namespace

TEST(DialogTimer, TrimsTheWorkBuffersUnderAModalDialogAndOnceMoreAtTheEnd) {
  std::uint64_t inside = 0;
  const std::uint64_t before = tovrane::test::WorkBufferRefreshCount();
  // The script must be set before the dialog opens, since the modal call returns only after
  // EndDialog. At one refresh per 100 ms, a wait of 350 ms gives about 3; the bounds 2 and 4 allow
  // for timing.
  platform::test::ScriptDialog(951, {platform::test::Wait(350), platform::test::Call([&](HWND) {
                                       inside = tovrane::test::WorkBufferRefreshCount() - before;
                                     }),
                                     platform::test::Click(IDOK)});
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kTimerDialog, nullptr, TimedProc, 0), IDOK);
  EXPECT_GE(inside, 2u);
  EXPECT_LE(inside, 4u) << "at most one refresh per 0.1 s";
  // The click follows the reading directly, so the one further refresh is that of StopDialogTimer
  // in WM_DESTROY.
  EXPECT_EQ(tovrane::test::WorkBufferRefreshCount() - before, inside + 1) << "the last timer's stop";
  platform::test::DestroyAllWindows();
}
