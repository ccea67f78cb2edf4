// Dialogs 138 and 139, menus 152 and 153 and accelerator table 104, with the resources' own
// (Japanese) texts; the language document's "dialog" and "menu" entries of the same numbers
// replace them at run time.
#include "frontend/disguise/disguise_resources.h"

#include <mutex>

#include "frontend/disguise/disguise.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/menus.h"
#include "platform/input/keyboard.h"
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

// 316 x 186 units: one multi-line field over the whole client area. The caption, the font and
// the menu are set when the dialog starts.
const DialogItemTemplate kEditorItems[] = {
    {WC_EDIT, kEditorText, u"",
     kChild | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN, 0, 0, 316, 186},
};
const DialogTemplate kEditor{kEditorDialogId,
                             u"Dialog",
                             u"ＭＳ ゴシック",
                             9,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT,
                             0,
                             0,
                             316,
                             186,
                             kEditorItems};

}  // namespace

void RegisterDisguiseResources() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::RegisterDialogTemplate(kQuestion);
    platform::RegisterDialogTemplate(kEditor);
  });
}

HMENU LoadEditorMenu() {
  const HMENU bar = CreateMenu();
  const HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kEditorRestore, u"元に戻す(&R)\tF1");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kEditorExit, u"終了(&X)");
  const HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kEditorRestore, u"元に戻す(&R)\tF1");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"ファイル(&F)");
  AppendMenuW(bar, MF_STRING, kEditorEdit, u"編集(&E)");
  AppendMenuW(bar, MF_STRING, kEditorFormat, u"書式(&O)");
  AppendMenuW(bar, MF_STRING, kEditorView, u"表示(&V)");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), u"ヘルプ(&H)");
  return bar;
}

HACCEL LoadEditorAccelerators() {
  const ACCEL entries[] = {{FVIRTKEY, VK_F1, static_cast<WORD>(kDisguiseToggleCommand)}};
  return CreateAcceleratorTableW(entries, 1);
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
