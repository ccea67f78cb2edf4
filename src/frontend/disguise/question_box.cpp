// The disguises' question box: dialog 138 with its own font, caption, class icon and the
// question in control 1298 on a white brush; the message box when the dialog cannot be made.
#include "frontend/disguise/question_box.h"

#include "app/dialogs/dialog_font.h"
#include "app/shell_calls.h"
#include "device/d3d/shell_globals.h"
#include "frontend/disguise/disguise.h"
#include "frontend/disguise/disguise_resources.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/windows/windows.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/sys/product_info.h"

namespace tovrane::frontend {
namespace {

constexpr COLORREF kWhite = 0x00FFFFFF;

// What one box shows and holds while it is open.
struct question_box_t {
  const char16_t* text;
  const char16_t* caption;
  int icon;
  COLORREF background;
  HBRUSH brush;  // the question's background; null paints it as any static text
  ClassIconHolder icon_holder;
  bool taskbar;
  shell::scaled_font_t font;  // the dialog's font, following its DPI
};

question_box_t* BoxOf(HWND dialog) { return reinterpret_cast<question_box_t*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void Initialize(HWND dialog, question_box_t& box) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&box));
  FontDescription description{};
  LocalizeDialog(description, dialog, "138");
  box.font.attach(dialog, description, true);
  SetWindowTextW(dialog, box.caption);
  box.icon_holder.set(dialog, box.icon);
  SetDlgItemTextW(dialog, kQuestionText, box.text);
  SetFocus(GetDlgItem(dialog, kQuestionNo));
  if (box.taskbar) SetWindowLongPtrW(dialog, GWL_EXSTYLE, GetWindowLongPtrW(dialog, GWL_EXSTYLE) | WS_EX_APPWINDOW);
}

// The caption a box shows when none is given: the asking disguise's title (empty for the black
// screen), else the product text.
const char16_t* DefaultCaption() {
  const TDISGUISE* disguise = active_disguise() ? active_disguise() : disguise_under_construction();
  if (disguise && disguise->title()) return disguise->title();
  return GetProductInfoString().c_str();
}

}  // namespace

INT_PTR QuestionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  question_box_t* box = message == WM_INITDIALOG ? reinterpret_cast<question_box_t*>(lParam) : BoxOf(dialog);
  if (!box) return FALSE;
  switch (message) {
    case WM_INITDIALOG: Initialize(dialog, *box); return FALSE;  // the focus is set
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Only Yes and No close the box; Escape and the close box (IDCANCEL) do nothing.
      if (id == kQuestionYes || id == kQuestionNo) EndDialog(dialog, id);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) != GetDlgItem(dialog, kQuestionText) || !box->brush) return FALSE;
      SetBkColor(reinterpret_cast<HDC>(wParam), box->background);
      return reinterpret_cast<INT_PTR>(box->brush);
    case WM_DESTROY:
      box->font.detach();
      box->icon_holder.restore();
      return FALSE;
    case WM_DPICHANGED: box->font.rescale(wParam, TRUE, false); return TRUE;
    default: return FALSE;
  }
}

int AskYesNo(const char16_t* text, HWND owner, const char16_t* caption, int icon, bool taskbar) {
  RegisterDisguiseResources();
  if (!owner) owner = ShellGlobals().MainWindow;
  question_box_t box{text ? text : u"", caption ? caption : DefaultCaption(), icon ? icon : kDisguiseIcon, kWhite,
                     nullptr, {}, taskbar, {}};
  // The white brush always: the question reads as a message box's panel on every desktop.
  box.brush = CreateSolidBrush(kWhite);
  EnableDialogBox(true);
  INT_PTR answer = DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kQuestionDialogId), owner,
                                   QuestionDlgProc, reinterpret_cast<LPARAM>(&box));
  if (answer == -1) answer = MessageBoxW(owner, box.text, box.caption, MB_YESNO | MB_DEFBUTTON2);
  EnableDialogBox(false);
  if (box.brush) DeleteObject(box.brush);
  box.icon_holder.restore();
  return static_cast<int>(answer);
}

}  // namespace tovrane::frontend
