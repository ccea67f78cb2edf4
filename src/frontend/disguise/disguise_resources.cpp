// Dialog 138 and menu 153 with the resources' own (Japanese) texts; the language document's
// "dialog" entry "138" and "menu" entry "153" replace them at run time.
#include "frontend/disguise/disguise_resources.h"

#include <mutex>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/menus.h"
#include "platform/windows/window.h"

namespace tovrane::frontend {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// 148 x 52 units: the question on a white panel over the upper part, Yes and No below it.
const DialogItemTemplate kQuestionItems[] = {
    {WC_BUTTON, kQuestionYes, u"はい(&Y)", kChild | WS_TABSTOP | BS_PUSHBUTTON, 38, 34, 50, 14},
    {WC_BUTTON, kQuestionNo, u"いいえ(&N)", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 92, 34, 50, 14},
    {WC_STATIC, kQuestionPanel, u"", kChild | SS_WHITERECT, 0, 0, 148, 28},
    {WC_STATIC, kQuestionText, u"", kChild | SS_LEFT | SS_NOPREFIX, 10, 9, 128, 14},
};
const DialogTemplate kQuestion{kQuestionDialogId,
                               u"",
                               u"Meiryo UI",
                               9,
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                               0,
                               0,
                               148,
                               52,
                               kQuestionItems};

}  // namespace

void RegisterDisguiseResources() {
  static std::once_flag registered;
  std::call_once(registered, [] { platform::RegisterDialogTemplate(kQuestion); });
}

HMENU LoadTrayMenu() {
  const HMENU bar = CreateMenu();
  const HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, kTrayRestore, u"元に戻す(&R)");
  AppendMenuW(popup, MF_STRING, kTrayExit, u"終了(&X)");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"Tray");
  return bar;
}

}  // namespace tovrane::frontend
