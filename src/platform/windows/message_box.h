// Message boxes: SDL's message box when there is a display, drawn by our dialog manager when
// SDL's cannot be shown (no helper program on a plain X session); without a display the box is written to
// the debug output (stderr) and answered with its default button. A close request (SIGTERM,
// SIGINT) ends a box shown on the screen as Escape would, and stands again afterwards, so that
// the program closes. Tests script the answers; in a test run an unscripted box stops the program
// with a message instead of waiting.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// There is no system sound to play; the call succeeds silently (tests see it asked for).
BOOL MessageBeep(UINT type);

namespace platform::test {
struct MessageBoxCall {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT type;
  int answer;
};
// The next message boxes answer these, in order.
void ScriptMessageBox(int answer);
int PendingMessageBoxAnswers();
// Every box shown since the last clear, scripted or not.
std::vector<MessageBoxCall> MessageBoxCalls();
void ClearMessageBoxes();
// The types of the beeps asked for since the last clear.
std::vector<UINT> MessageBeeps();
// SDL's box answers as if it could not be shown, so boxes are drawn by the dialog manager; in a
// test program they are then shown on the display (and scripted as dialogs of
// platform::kMessageBoxDialogId) instead of stopping the test.
void MakeDesktopMessageBoxFail(bool fail);
// The button a box of this type answers when nobody can be asked.
int DefaultMessageBoxAnswer(UINT type);
}  // namespace platform::test
