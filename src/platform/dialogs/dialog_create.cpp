// Dialogs made from their templates: the classes of the layer, the template registry, the
// dialog font and its base units, laying the controls out from dialog units, and the default
// dialog procedure behind every dialog procedure.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/web_browser.h"
#include "platform/dialogs/menu_internal.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window_internal.h"

namespace platform::dialogs {
namespace {
// State shared by the whole layer. The mutex guards the containers, and since it is not recursive
// it must be released before a window is created, destroyed or sent a message: the window
// procedures look their dialog up through the same mutex. A dialog's record is added by
// CreateDialogFromTemplate and erased at WM_NCDESTROY.
struct Records {
  std::mutex mutex;
  std::map<HWND, DialogRecord> dialogs;
  std::map<WORD, const DialogTemplate*> templates;
  std::u16string face;
  std::multiset<WORD> failing;  // templates whose next creation fails (a test's control)
};

// The function-local static is built on first use, so a template may be registered while other
// static objects are still being initialised.
Records& records() {
  static Records value;
  return value;
}

// Takes one pending failure of the template, if a test asked for one.
bool CreationFails(WORD template_id) {
  std::lock_guard lock(records().mutex);
  const auto it = records().failing.find(template_id);
  if (it == records().failing.end()) return false;
  // Erasing by iterator takes a single entry; erasing by key would use up every pending failure of
  // this template at once.
  records().failing.erase(it);
  return true;
}
// Rounds to nearest with halves away from zero, for a positive denominator: 7 * 6 / 4 gives (42 +
// 2) / 4 = 11, and -7 * 6 / 4 gives -11. The product is formed in 64 bits so it cannot overflow.
int MulDivRound(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  return static_cast<int>((product >= 0 ? product + denominator / 2 : product - denominator / 2) / denominator);
}

// A face set through SetDialogFontFace wins over the template's own; a null template face gives an
// empty name.
std::u16string FaceFor(LPCWSTR template_face) {
  std::lock_guard lock(records().mutex);
  if (!records().face.empty()) return records().face;
  return template_face ? std::u16string(template_face) : std::u16string();
}

HFONT MakeFont(const std::u16string& face, int points) {
  LOGFONTW logfont{};
  // A negative height asks for the character height rather than the cell height. 9 points at 96
  // DPI give (864 + 36) / 72 = 12, so -12.
  logfont.lfHeight = -MulDivRound(points, static_cast<int>(GetDpiForSystem()), 72);
  logfont.lfWeight = FW_NORMAL;
  logfont.lfCharSet = DEFAULT_CHARSET;
  logfont.lfQuality = CLEARTYPE_QUALITY;
  logfont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  // At most LF_FACESIZE - 1 characters are copied; the zeroed structure supplies the terminator.
  std::copy_n(face.data(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), logfont.lfFaceName);
  return CreateFontIndirectW(&logfont);
}

// The average character width of the 52 Latin letters (rounded) and the cell height.
SIZE BaseUnits(HFONT font) {
  // These units are the answer when there is no DC or the font cannot be measured.
  SIZE units{8, 16};
  const HDC dc = GetDC(nullptr);
  if (!dc) return units;
  SelectObject(dc, font);
  TEXTMETRICW tm{};
  SIZE letters{};
  static const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (GetTextMetricsW(dc, &tm) && GetTextExtentPoint32W(dc, kLetters, 52, &letters)) {
    // Halves the width of a letter pair, rounding up: 338 pixels for 52 letters give 338 / 26 =
    // 13, then (13 + 1) / 2 = 7. The lower bound of 1 keeps the layout from collapsing to nothing.
    units.cx = std::max<LONG>(1, (letters.cx / 26 + 1) / 2);
    units.cy = std::max<LONG>(1, tm.tmHeight);
  }
  ReleaseDC(nullptr, dc);
  return units;
}

// The template's size is the client area, in quarters of the base width and eighths of the base
// height; the frame is added around it. The result is in screen coordinates, or in the parent's
// client coordinates for a WS_CHILD dialog.
RECT DialogRect(const DialogTemplate& dialog, DWORD style, DWORD ex_style, SIZE units, HWND parent) {
  RECT rect{0, 0, MulDivRound(dialog.cx, units.cx, 4), MulDivRound(dialog.cy, units.cy, 8)};
  AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  // AdjustWindowRectEx moves the left and top edges below zero, so only the differences are of
  // use.
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  POINT at{MulDivRound(dialog.x, units.cx, 4), MulDivRound(dialog.y, units.cy, 8)};
  if (!(style & WS_CHILD)) {
    if (dialog.style & (DS_CENTER | DS_CENTERMOUSE)) {
      RECT around{};
      if (!parent || !GetWindowRect(parent, &around)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
      // Centres on the parent's window, or on the work area without one: a 200 wide dialog over a
      // parent from 100 to 500 starts at 100 + (400 - 200) / 2 = 200.
      at = POINT{around.left + ((around.right - around.left) - width) / 2, around.top + ((around.bottom - around.top) - height) / 2};
    } else if (parent && !(dialog.style & DS_ABSALIGN)) {
      ClientToScreen(parent, &at);
    }
  }
  return RECT{at.x, at.y, at.x + width, at.y + height};
}

// The type is a number in the low four bits, not a set of flags, so it is masked and compared
// whole. BS_DEFSPLITBUTTON therefore does not count.
bool IsDefaultButton(HWND control) {
  WCHAR name[16]{};
  GetClassNameW(control, name, 16);
  return platform::EqualsFolded(std::u16string_view(name), u"Button") &&
         (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// Creates the controls in template order. One that cannot be made fails the whole dialog, unless
// DS_NOFAILCREATE lets it be skipped; the caller destroys the window on false.
bool MakeControls(const DialogTemplate& dialog, HWND window, HINSTANCE instance, SIZE units) {
  for (const DialogItemTemplate& item : dialog.items) {
    const HWND control = CreateWindowExW(
        item.ex_style, item.class_name, item.text, item.style | WS_CHILD, MulDivRound(item.x, units.cx, 4),
        MulDivRound(item.y, units.cy, 8), MulDivRound(item.cx, units.cx, 4), MulDivRound(item.cy, units.cy, 8), window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
    if (!control && !(dialog.style & DS_NOFAILCREATE)) return false;
    if (control && IsDefaultButton(control)) {
      // Locked only after CreateWindowExW has returned, because creating a control runs window
      // procedures.
      std::lock_guard lock(records().mutex);
      auto& record = records().dialogs[window];
      // The first default push button in the template wins; 0 means none has been found yet.
      if (!record.default_id) record.default_id = item.id;
    }
  }
  return true;
}

LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace

// The lock covers only the lookup. The pointer stays good while other dialogs come and go, as map
// nodes do not move, but it dangles once this dialog gets WM_NCDESTROY; look it up again after
// sending a message that may destroy the dialog.
DialogRecord* DialogOf(HWND dialog) {
  std::lock_guard lock(records().mutex);
  const auto it = records().dialogs.find(dialog);
  return it == records().dialogs.end() ? nullptr : &it->second;
}

bool IsDialog(HWND window) { return DialogOf(window) != nullptr; }

// Starts at the parent, so a dialog is not its own answer, and a control in a nested dialog gets
// the innermost one.
HWND DialogAround(HWND control) {
  for (HWND at = GetParent(control); at; at = GetParent(at))
    if (IsDialog(at)) return at;
  return nullptr;
}

// Made once and kept, so a face set after the first call does not change it. It belongs to no
// dialog record and must not be deleted by callers.
HFONT DefaultGuiFont() {
  static const HFONT font = MakeFont(FaceFor(u"Segoe UI"), 9);
  return font;
}

// Runs once however often it is called; concurrent callers wait until the classes are there. The
// dialog class needs DLGWINDOWEXTRA bytes because DefDlgProcW keeps the dialog procedure and its
// message result in them.
void RegisterControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct ClassSpec {
      LPCWSTR name;
      WNDPROC procedure;
      UINT style;
      int extra;
      LPCWSTR cursor;
    };
    const ClassSpec specs[] = {
        {WC_DIALOG, &DefDlgProcW, CS_DBLCLKS, DLGWINDOWEXTRA, IDC_ARROW},
        {WC_BUTTON, ButtonProcedure(), CS_DBLCLKS, 0, IDC_ARROW},
        {WC_STATIC, StaticProcedure(), 0, 0, IDC_ARROW},
        {WC_EDIT, EditProcedure(), CS_DBLCLKS, 0, IDC_IBEAM},
        {WC_COMBOBOX, ComboBoxProcedure(), CS_DBLCLKS, 0, IDC_ARROW},
        {kComboListClass, ComboListProcedure(), 0, 0, IDC_ARROW},
        {WC_LISTBOX, ListBoxProcedure(), CS_DBLCLKS, 0, IDC_ARROW},
        {WC_LISTVIEW, ListViewProcedure(), CS_DBLCLKS, 0, IDC_ARROW},
        {WC_TABCONTROL, TabControlProcedure(), 0, 0, IDC_ARROW},
        {TRACKBAR_CLASSW, TrackBarProcedure(), 0, 0, IDC_ARROW},
        {PROGRESS_CLASSW, ProgressBarProcedure(), 0, 0, IDC_ARROW},
        {WC_LINK, LinkProcedure(), 0, 0, IDC_HAND},
        {kWebControlClass, WebControlProcedure(), 0, 0, IDC_HAND},
        {TOOLTIPS_CLASSW, ToolTipProcedure(), 0, 0, IDC_ARROW},
        {kMenuClass, MenuWindowProcedure(), 0, 0, IDC_ARROW},
    };
    for (const ClassSpec& spec : specs) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.style = spec.style;
      wc.lpfnWndProc = spec.procedure;
      wc.cbWndExtra = spec.extra;
      wc.hCursor = LoadCursorW(nullptr, spec.cursor);
      wc.lpszClassName = spec.name;
      platform::win::register_system_class(wc);
    }
    RegisterThemeModule();
  });
}

// Builds the dialog hidden, hands it to WM_INITDIALOG and shows it only if it is modeless and its
// template says WS_VISIBLE; showing a modal one is left to the caller. Returns null if creation
// fails or if the procedure destroys the window during WM_INITDIALOG.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC procedure,
                              LPARAM param, bool modal) {
  RegisterControlClasses();
  if (CreationFails(dialog.id)) {
    SetLastError(ERROR_INVALID_DIALOG_TEMPLATE);
    return nullptr;
  }
  // Visibility is held back so that the window does not appear before its controls exist and are
  // filled in.
  const DWORD style = dialog.style & ~WS_VISIBLE;
  DWORD ex_style = dialog.ex_style;
  if (dialog.style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  if (dialog.style & DS_CONTROL) ex_style |= WS_EX_CONTROLPARENT;
  const HFONT font = MakeFont(FaceFor(dialog.face), dialog.point_size ? dialog.point_size : 9);
  const SIZE units = BaseUnits(font);
  const RECT rect = DialogRect(dialog, style, ex_style, units, parent);
  const HWND window = CreateWindowExW(ex_style, WC_DIALOG, dialog.caption, style, rect.left, rect.top,
                                      rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance, nullptr);
  if (!window) {
    // No record owns the font yet, so it is deleted here. Once the record holds it, WM_NCDESTROY
    // deletes it, which is why the later failure path only destroys the window.
    DeleteObject(font);
    return nullptr;
  }
  {
    std::lock_guard lock(records().mutex);
    DialogRecord& record = records().dialogs[window];
    record.template_id = dialog.id;
    record.font = font;
    record.base_units = units;
    record.modal = modal;
  }
  // Set after CreateWindowExW, so the procedure does not see the creation messages, but before the
  // controls are made, so it can receive what they send.
  SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
  if (!MakeControls(dialog, window, instance, units)) {
    DestroyWindow(window);
    // Set after DestroyWindow, which may change the last error itself.
    SetLastError(ERROR_INVALID_DIALOG_TEMPLATE);
    return nullptr;
  }
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Reaches all descendants, not just direct children, so controls inside other controls get the
  // font too.
  EnumChildWindows(
      window,
      [](HWND child, LPARAM f) {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(f), FALSE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(font));
  const HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
  const INT_PTR focus_first = SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(window)) return nullptr;
  if (DialogRecord* record = DialogOf(window)) {
    const HWND focus = GetFocus();
    // A nonzero answer asks for the focus on the first tab stop; zero means the procedure placed
    // it, and that is kept if it lies inside the dialog. This must precede ShowWindow, since
    // activation restores the focus from this field.
    record->saved_focus = focus_first ? first : (IsChild(window, focus) ? focus : nullptr);
  }
  // A child dialog is not activated itself, so it takes the focus here instead of through
  // WM_ACTIVATE.
  if ((style & WS_CHILD) && focus_first && first) FocusControl(window, first);
  if ((dialog.style & WS_VISIBLE) && !modal) ShowWindow(window, SW_SHOWNORMAL);
  if (!modal) AdoptModelessScript(window, dialog.id);
  return window;
}

void FocusControl(HWND dialog, HWND control) {
  if (!control) return;
  SetFocus(control);
  // Controls that report DLGC_HASSETSEL, such as edit fields, get their whole text selected, so
  // typing replaces it.
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  if (DialogRecord* record = DialogOf(dialog)) record->saved_focus = control;
}

// Asks by message, so a dialog procedure can give its own answer. The low word is the id and
// counts only if the high word is DC_HASDEFID; 0 means no default button.
int DefaultButtonId(HWND dialog) {
  const LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  return HIWORD(static_cast<DWORD>(answer)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(answer)) : 0;
}

namespace {
// Moves the default look from the old button to the new one. The id is recorded even if it names
// no plain push button; in that case no control is restyled.
void SetDefault(HWND dialog, int id) {
  DialogRecord* record = DialogOf(dialog);
  if (!record) return;
  if (record->default_id && record->default_id != id)
    if (const HWND old = GetDlgItem(dialog, record->default_id); old && IsDefaultButton(old))
      SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  record->default_id = id;
  const HWND button = GetDlgItem(dialog, id);
  WCHAR name[16]{};
  GetClassNameW(button, name, 16);
  if (button && platform::EqualsFolded(std::u16string_view(name), u"Button") &&
      (GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON)
    SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void RestoreFocus(HWND dialog) {
  DialogRecord* record = DialogOf(dialog);
  if (!record) return;
  HWND target = record->saved_focus;
  // The remembered control may have been destroyed, moved elsewhere or disabled since; the first
  // tab stop then takes its place.
  if (!target || !IsWindow(target) || !IsChild(dialog, target) || !IsWindowEnabled(target))
    target = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (target) FocusControl(dialog, target);
}

LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: {
      const HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      // Closing becomes a press of Cancel, posted even if the dialog has no such button; the
      // window is not destroyed here, so the dialog procedure must act on IDCANCEL.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SETFONT:
      // Only remembered for WM_GETFONT. The font made for the dialog stays in its own field, so a
      // font set by someone else is not deleted with the dialog.
      if (DialogRecord* record = DialogOf(dialog)) record->shown_font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      if (DialogRecord* record = DialogOf(dialog))
        return reinterpret_cast<LRESULT>(record->shown_font ? record->shown_font : record->font);
      return 0;
    case DM_GETDEFID:
      if (DialogRecord* record = DialogOf(dialog); record && record->default_id)
        return MAKELONG(static_cast<WORD>(record->default_id), DC_HASDEFID);
      return 0;
    case DM_SETDEFID: SetDefault(dialog, static_cast<int>(wParam)); return TRUE;
    case WM_NEXTDLGCTL:
      // With a nonzero low word in lParam, wParam is the control itself; otherwise wParam gives
      // the direction, nonzero meaning the previous tab stop.
      if (LOWORD(lParam)) FocusControl(dialog, reinterpret_cast<HWND>(wParam));
      else FocusControl(dialog, GetNextDlgTabItem(dialog, GetFocus(), wParam != 0));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        // The focus is remembered on deactivation only if it is inside the dialog, ready for
        // RestoreFocus at the next activation.
        if (DialogRecord* record = DialogOf(dialog); record && IsChild(dialog, GetFocus())) record->saved_focus = GetFocus();
      } else {
        RestoreFocus(dialog);
      }
      return 0;
    case WM_SETFOCUS: RestoreFocus(dialog); return 0;
    case WM_PAINT: {
      PaintTree(dialog);
      // The pair draws nothing; it validates the update region, without which WM_PAINT would keep
      // coming.
      PAINTSTRUCT paint;
      BeginPaint(dialog, &paint);
      EndPaint(dialog, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DPICHANGED: return 0;
    case WM_NCDESTROY: {
      HFONT font = nullptr;
      {
        std::lock_guard lock(records().mutex);
        const auto it = records().dialogs.find(dialog);
        if (it != records().dialogs.end()) {
          // The font is taken out under the lock and deleted after it is released. From here on
          // DialogOf answers null for this window.
          font = it->second.font;
          records().dialogs.erase(it);
        }
      }
      if (font) DeleteObject(font);
      return 0;
    }
    default: return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

// Answers the dialog procedure gives directly instead of through DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_INITDIALOG: return true;
    default: return false;
  }
}
}  // namespace

}  // namespace platform::dialogs

namespace platform::win {
void register_layer_classes() { platform::dialogs::RegisterControlClasses(); }
}  // namespace platform::win

using namespace platform::dialogs;

// Offers each message to the dialog procedure first; a zero answer passes it on to
// DefaultDialogMessage. Until the procedure is set, everything goes to the defaults.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  if (message == WM_NCDESTROY) {
    // The record goes whatever the procedure answers.
    if (procedure) procedure(dialog, message, wParam, lParam);
    return DefaultDialogMessage(dialog, message, wParam, lParam);
  }
  if (procedure) {
    // Cleared so that a procedure answering TRUE without setting a result yields 0 rather than a
    // stale one. Nested messages to the same dialog clear it too, so a procedure should set its
    // result last.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR answered = procedure(dialog, message, wParam, lParam);
    if (answered) {
      // If the procedure destroyed the dialog, its window bytes can no longer be read, and the raw
      // answer is returned.
      if (AnswersDirectly(message) || !IsWindow(dialog)) return answered;
      return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
    if (!IsWindow(dialog)) return 0;
  }
  return DefaultDialogMessage(dialog, message, wParam, lParam);
}

namespace platform {
// Only the address is kept, so the template must outlive its registration. A second template with
// the same id replaces the first.
void RegisterDialogTemplate(const DialogTemplate& dialog) {
  std::lock_guard lock(records().mutex);
  records().templates[dialog.id] = &dialog;
}

const DialogTemplate* FindDialogTemplate(WORD id) {
  std::lock_guard lock(records().mutex);
  const auto it = records().templates.find(id);
  return it == records().templates.end() ? nullptr : it->second;
}

// Affects dialogs created afterwards; an empty name brings the templates' own faces back.
void SetDialogFontFace(const std::u16string& face) {
  std::lock_guard lock(records().mutex);
  records().face = face;
}

// True without a screen, under test, or when the environment variable is exactly "1"; an unset
// variable gives null and is not compared.
bool DialogsAnswerThemselves() {
  const char* defaults = std::getenv("ZERIN_DIALOG_DEFAULTS");
  return !platform::win::screen_available() || (defaults && std::strcmp(defaults, "1") == 0) || platform::win::testing();
}
}  // namespace platform

namespace platform::test {
// Each call adds one failure: two calls with the same id make the next two creations fail, and the
// third goes through.
void FailDialogCreation(WORD template_id) {
  std::lock_guard lock(platform::dialogs::records().mutex);
  platform::dialogs::records().failing.insert(template_id);
}
}  // namespace platform::test
