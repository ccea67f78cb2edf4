// Dialogs: templates given as C++ tables (our resources), modal and modeless dialogs run by the
// dialog manager with the game's own dialog procedures, the calls on their items, and the
// dialog manager's keyboard interface (Enter, Escape, Tab).
// A modal dialog runs a nested message loop: the thread's other windows keep their messages
// and timers. Without a display (or with ZERIN_DIALOG_DEFAULTS=1, or in a test program) nobody
// can answer, so the default button is pressed as soon as it is enabled; tests script what
// the user does instead (platform::test below).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/windows/messages.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// ---- Templates -------------------------------------------------------------------------------
// One control: its class name ("Button", "Static", "Edit", "ComboBox", "ListBox",
// "SysTabControl32", "SysLink", ...), id, text, style (WS_CHILD is implied) and rectangle
// in dialog units.
struct DialogItemTemplate {
  LPCWSTR class_name;
  int id;
  LPCWSTR text;
  DWORD style;
  short x, y, cx, cy;
  DWORD ex_style = 0;
};

// A dialog: resource id, caption, font face and point size (the face stands for the language's
// dialog font, see platform::SetDialogFontFace), style, position and size in dialog units.
struct DialogTemplate {
  WORD id;
  LPCWSTR caption;
  LPCWSTR face;
  WORD point_size;
  DWORD style;
  short x, y, cx, cy;
  std::span<const DialogItemTemplate> items;
  DWORD ex_style = 0;
};

// Dialog styles
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_FIXEDSYS = 0x08;
constexpr DWORD DS_NOFAILCREATE = 0x10;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The dialog's window data (GetWindowLongPtrW): the message result, the procedure, the user's.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
constexpr int DLGWINDOWEXTRA = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));

// Dialog messages
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// The class of dialog windows.
inline constexpr LPCWSTR WC_DIALOG = u"#32770";

// ---- Calls -----------------------------------------------------------------------------------
// Templates are found by their resource id (MAKEINTRESOURCEW(id)); the instance is not used.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC procedure,
                                LPARAM param);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM param);
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND parent, DLGPROC procedure,
                                LPARAM param);
// The narrow forms take MAKEINTRESOURCEA ids; the procedure sees the same messages.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param);
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC procedure, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// Handles Tab, Enter and Escape for the dialog; other messages for it are translated and
// dispatched. FALSE for messages of other windows.
BOOL IsDialogMessageW(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// Dialog units of the dialog's font to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);

namespace platform {
// The template id of message boxes drawn by the dialog manager (tests script them by it).
inline constexpr WORD kMessageBoxDialogId = 0xFF01;
// Our resources: the dialog templates the program defines, found by id.
void RegisterDialogTemplate(const DialogTemplate& dialog);
const DialogTemplate* FindDialogTemplate(WORD id);
// The face that stands for every template's face (the language's dialog font); empty keeps
// the templates' own faces, which the font engine substitutes.
void SetDialogFontFace(const std::u16string& face);
// True when dialogs, message boxes and popup menus take their defaults by themselves: no
// display, ZERIN_DIALOG_DEFAULTS=1, or a test program.
bool DialogsAnswerThemselves();
}  // namespace platform

namespace platform::test {
// One step of what a scripted user does in a modal dialog; a step answers false until it is
// done (a wait), and steps run in order whenever the dialog's loop is idle.
struct DialogStep {
  std::function<bool(HWND dialog)> run;
};
DialogStep Click(int id);             // BM_CLICK on a button (nothing when it is disabled)
DialogStep SetCheck(int id, bool checked);  // clicks the check box when its state differs
DialogStep Select(int id, int index);  // selects a list or combo entry as the user would;
                                       // drags a track bar's thumb to that position
// A track bar moved to `position` with another of its codes (arrows, pages, channel clicks),
// followed by TB_ENDTRACK as the user's key or click would be.
DialogStep Scroll(int id, WORD code, int position);
DialogStep Type(int id, const std::u16string& text);  // focus and typed characters
DialogStep Key(UINT vk);              // a key press and release at the focus, through the dialog manager
DialogStep Close();                   // the close box
DialogStep Wait(DWORD milliseconds);  // lets time pass (the platform clock)
DialogStep WaitUntilEnabled(int id);
DialogStep Call(std::function<void(HWND dialog)> action);
// The next modal dialog of this template id (0: of any id) follows the steps; when they run
// out and it is still open, it takes its default as an unscripted one does.
void ScriptDialog(WORD template_id, std::vector<DialogStep> steps);
int PendingDialogScripts();
struct DialogCall {
  WORD template_id;
  INT_PTR result;
};
// The modal dialogs ended since the last clear.
std::vector<DialogCall> DialogCalls();
void ClearDialogs();
// Seconds a test program waits for an unscripted dialog to end before it stops (30).
void SetUnansweredDialogLimit(double seconds);
// The next creation of a dialog from this template fails (modal ones then answer -1).
void FailDialogCreation(WORD template_id);
// Paints the top-level window around `window` (a dialog of this layer) with its visible children
// into memory as its screen would show its client area, with or without a display: A8R8G8B8
// rows. False when the window has no client area.
bool PaintWindowPicture(HWND window, std::vector<std::uint32_t>& pixels, int& width, int& height);
}  // namespace platform::test
