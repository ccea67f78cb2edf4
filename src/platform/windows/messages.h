// Window messages: their numbers, the per-thread message queue, sending, posting, fetching and
// dispatching, and the window and thread timers that deliver WM_TIMER.
// Fetching order, as on Windows: sent messages from other threads are handled first, then posted
// messages, then input (keys, characters, mouse, raw input), then WM_QUIT, WM_PAINT and due timers.
#pragma once

#include "platform/kernel/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// One message as the fetching functions hand it out and DispatchMessageW takes it. A null hwnd
// marks a message for the thread itself, which no window procedure receives.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Milliseconds from timeGetTime, taken when the MSG is made: at posting for queued messages, at
  // fetching for WM_PAINT, WM_TIMER and WM_QUIT.
  DWORD time;
  // Cursor position in screen coordinates, read when the message is posted to a window or arrives
  // as input.
  POINT pt;
  // Carries the key state change of an input message inside the queue. Callers of the fetching
  // functions see 0 here for input.
  DWORD lPrivate;
};
using LPMSG = MSG*;

// The low word comes first: MAKELPARAM(10, 20) gives 0x0014000A, from which GET_X_LPARAM reads 10
// and GET_Y_LPARAM 20.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
// The cast to SHORT brings back the sign, which matters on screens left of or above the main one:
// a low word of 0xFFFB is -5, not 65531.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }
// Signed as well: a high word of 0xFF88 is -120, one notch backwards. The low word holds the MK_
// flags.
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return static_cast<SHORT>(HIWORD(wp)); }
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wp) { return LOWORD(wp); }
constexpr WORD GET_XBUTTON_WPARAM(WPARAM wp) { return HIWORD(wp); }

// ---- Message numbers -------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
// The text messages carry pointers whose meaning depends on the window class. call_narrow converts
// the text of WM_SETTEXT, WM_GETTEXT, WM_NCCREATE and WM_CREATE for narrow classes; a new message
// with text in it needs its own case there.
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// Made during fetching from a window's needs_paint flag, so it comes behind posted messages, input
// and WM_QUIT.
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
// Ends a GetMessageW loop. It should be requested with PostQuitMessage, which lets messages
// already waiting go first; posted by hand it would take its turn among the posted ones.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ENDSESSION = 0x0016;  // wParam TRUE: the session ends
constexpr LPARAM ENDSESSION_CLOSEAPP = 0x00000001;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
// The non-client mouse messages lie outside WM_MOUSEFIRST to WM_MOUSELAST, so the observers in
// call_procedure do not see them.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_INPUT_DEVICE_CHANGE = 0x00FE;
constexpr UINT WM_INPUT = 0x00FF;
// With WM_KEYLAST this forms a range for the filter arguments of PeekMessageW and GetMessageW. It
// shares its number with WM_KEYDOWN, so the two cannot both be cases of one switch.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_UNICHAR = 0x0109;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// wParam is the timer's id and lParam its procedure, or 0 if the window's own procedure is to
// handle it.
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// Both ends are used by call_procedure to choose what observers see. A mouse message numbered
// beyond WM_MOUSELAST, such as WM_MOUSELEAVE, is not shown to them.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_IME_SETCONTEXT = 0x0281;
constexpr UINT WM_IME_NOTIFY = 0x0282;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_DPICHANGED = 0x02E0;
// From here up to 0x7FFF the numbers belong to each window class, so the same number can mean
// different things to different windows.
constexpr UINT WM_USER = 0x0400;
// Application messages run from here to 0xBFFF. RegisterWindowMessageW gives out numbers from
// 0xC000 on, so the two do not meet.
constexpr UINT WM_APP = 0x8000;

// WM_NCHITTEST
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTMENU = 5;

// WM_ACTIVATE
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;
// WM_SIZE
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
// WM_SYSCOMMAND
constexpr WPARAM SC_SIZE = 0xF000;
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so mask it with 0xFFF0 before
// comparing it with these values.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;
// Mouse key flags of mouse messages
constexpr WPARAM MK_LBUTTON = 0x0001;
// These are bits and can be combined: 0x0005 means the left button with Shift. XBUTTON1 and
// XBUTTON2 below are separate values for the high word, not MK_ flags.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;
constexpr WORD XBUTTON1 = 0x0001;
constexpr WORD XBUTTON2 = 0x0002;
// One notch of the wheel. Fine wheels may send less at a time, so add up the deltas before
// dividing.
constexpr int WHEEL_DELTA = 120;

// ---- The queue -------------------------------------------------------------------------------
constexpr UINT PM_NOREMOVE = 0x0000;
// Without this bit a message stays queued and the next peek finds it again. It is the only flag
// peek_once looks at.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
// Stands for "thread messages only" as the window filter of PeekMessageW and GetMessageW.
inline HWND const HWND_THREAD_MESSAGES = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// Blocks until the window's procedure has answered. While it waits for another thread, the calling
// thread's own procedures may run for messages sent to it, so its state can change across this
// call.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exit_code);
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove);
BOOL GetMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
// Must run on the thread that fetched the message, since it calls the window's procedure directly
// and does not switch threads.
LRESULT DispatchMessageW(const MSG* msg);
// Calls the given procedure as it is, without the observers and without the text conversion that
// call_procedure does for narrow classes.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();

namespace platform {
// The calling thread's id as PostThreadMessageW and GetWindowThreadProcessId know it: the
// thread id the kernel's GetCurrentThreadId reports.
DWORD MessageThreadId();
}  // namespace platform

// ---- Timers ----------------------------------------------------------------------------------
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
// SetTimer moves intervals outside these two limits to the nearer one, without reporting an error.
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace platform::test {
// Number of messages waiting in the calling thread's queue (sent, posted and input together).
int PendingMessageCount();
// Throws away the calling thread's queue, its quit request and its thread timers.
void ResetThreadQueue();
}  // namespace platform::test
