// The main window procedure's stages and the shell's own message handling.
#include "shell/window_proc/main_window_proc.h"

#include <climits>

#include "app/input/text_input.h"
#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "app/typed_text.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/codepage.h"
#include "platform/windows/display_loss.h"
#include "platform/windows/windows.h"
#include "shell/cursor/cursor_table.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/frame/run_frame.h"
#include "shell/window/main_window.h"
#include "shell/window/screen_mode.h"
#include "shell/window_proc/window_environment.h"
#include "tlib/sys/log.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {

bool Disguised() { return GetWindowEnvironment().disguise_active(); }

// Stage 2 answers: handled (with a result) or go on.
struct Early {
  // The result counts only when handled is true; otherwise the message goes on to the later
  // stages.
  bool handled;
  LRESULT result;
};
constexpr Early kGoOn{false, 0};

// A timer set without a window repeats under an id the system picked, so the first tick kills it
// by the id passed in. The active flag is read here and not when the timer was set, because the
// window may have been deactivated in between.
void ReacquireTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  DIApplication* input = DIApplication::Instance();
  if (input && ShellState().active) input->SetAcquire(7, true);
  RefreshInputState();
}

void OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  const std::vector<CursorRecord>& table = CursorTable();
  const int image = Settings().CursorImage;
  // The index comes from the settings, so it is checked against the table before use. For an image
  // that isn't a system cursor the Windows cursor is taken away and the device's cursor follows
  // the mouse instead.
  if (!table.empty() && image >= 0 && image < static_cast<int>(table.size()) && !table[image].SystemCursor()) {
    SetCursor(nullptr);
    if (HardwareCursorUsable()) {
      ShowHardwareCursor(true, true);
      if (const D3DApplication* app = GetD3DApplication(); app && app->device)
        app->device->SetCursorPosition(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), D3DCURSOR_IMMEDIATE_UPDATE);
    }
  }
  // In full screen the menu is offered at the top edge of the screen, but not while a mouse button
  // is held, so a drag to the edge doesn't bring it up.
  if (!ShellState().windowed && GET_Y_LPARAM(lParam) <= 0 &&
      (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 &&
      (!Disguised() || Settings().FullScreenDisguiseType == 1))
    OfferFullScreenMenu(window, lParam);
}

// A wait on the main thread (0x40C).
void Wait(HWND window, WPARAM milliseconds, LPARAM while_in_front) {
  if (!while_in_front) {
    Sleep(static_cast<DWORD>(milliseconds));
    return;
  }
  // Sleeps in slices of 80 ms, rounded up, and stops once another window comes to the front. 100
  // ms gives (100 + 79) / 80 = 2 rounds, so 160 ms; 0 gives no round.
  for (WPARAM round = 0; round < (milliseconds + 79) / 80 && GetForegroundWindow() == window; ++round) Sleep(80);
}

void ShowRequestedMessageBox(HWND window, LPARAM lParam) {
  // Takes ownership of the request, which must have been allocated with new; the sender must not
  // delete it or use it after this message was handled.
  std::unique_ptr<MessageBoxRequest> request(reinterpret_cast<MessageBoxRequest*>(lParam));
  if (!request) return;
  SwitchDialogBoxMode(true);
  const int answer = MessageBoxW(request->owner, request->text.c_str(), request->caption.c_str(), request->type);
  SwitchDialogBoxMode(false);
  // Posted and not sent, so the window is destroyed by a later message and not inside this
  // handler.
  if (answer == request->quit_result) PostMessageW(window, kQuitMessage, 0, 0);
}

void ShowScreenModeError(HWND window, LPARAM fallback_mode) {
  SwitchDialogBoxMode(true);
  const INT_PTR result = ShowScreenModeErrorDialog(window, fallback_mode);
  SwitchDialogBoxMode(false);
  if (result == IDNO) PostMessageW(window, kQuitMessage, 0, 0);
}

// The window goes for good (0x40A and a disguise's immediate close). A window a disguise hides
// stays hidden to the end: the rect saved when it was last shown stays.
void CloseForGood(HWND window) {
  platform::NoteClosing();  // a display lost from here on ends the program as this close does
  // Set before the window is shown or hidden, because those calls can send activation messages.
  // Without the flag, OnActivation would minimise a full-screen window in the middle of the close.
  WindowProc().closing = true;
  WindowProc().quitting = true;
  if (ShellState().windowed && ShellState().window_created && (IsWindowVisible(window) || !Disguised())) {
    // SaveWindowRect stores nothing for a minimised or hidden window, so the window is restored
    // and shown first.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNA);
    SaveWindowRect();
  }
  ShowWindow(window, SW_HIDE);
  // Sends WM_DESTROY before it returns, and that handler posts the quit message which ends the
  // message loop.
  DestroyWindow(window);
}

// Under a disguise its decision comes first: 1 calls the close off, 2 goes on to the usual
// confirmation, and any other value closes at once without asking.
void OnClose(HWND window) {
  if (Disguised()) {
    const int decision = GetWindowEnvironment().disguise_close();
    if (decision == 1) {
      WindowProc().closing = false;
      return;
    }
    if (decision != 2) {
      CloseForGood(window);
      return;
    }
  }
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNA);
  // Nothing is decided yet, so the window doesn't count as closing while the user is asked;
  // kQuitMessage sets the flag again.
  WindowProc().closing = false;
  GetWindowEnvironment().quit_confirmation(window);
}

// Pause toggles the pause and drops a pending single step. Space acts only while paused: it lifts
// the pause and marks a single step. True means the key was used up and DefWindowProcW doesn't see
// it.
bool OnKeyDown(WPARAM key) {
  ShellStateRecord& s = ShellState();
  if (key == VK_PAUSE && !Disguised()) {
    s.single_step = 0;
    s.pause = s.pause ? 0 : 1;
    return true;
  }
  if (key == VK_SPACE && s.pause && !Disguised()) {
    s.single_step = 1;
    s.pause = 0;
    return true;
  }
  return false;
}

void AppendTypedCharacter(WPARAM character) {
  const char16_t unit = static_cast<char16_t>(character);
  char bytes[8] = {};
  // One UTF-16 unit can become two bytes in a double-byte code page, so the bytes are appended one
  // by one. A failed conversion returns 0 and appends nothing.
  const int count = WideCharToMultiByte(CP_ACP, 0, &unit, 1, bytes, sizeof bytes, nullptr, nullptr);
  for (int i = 0; i < count; ++i) AppendTypedText(bytes[i]);
}

Early SystemCommand(HWND window, WPARAM wParam) {
  // Windows uses the low four bits of wParam internally, so they are masked off before comparing:
  // 0xF093 is SC_MOUSEMENU (0xF090).
  const WPARAM command = wParam & 0xFFF0;
  // Answering the message here keeps DefWindowProcW from starting the screen saver or switching
  // the monitor off.
  if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) return {true, 0};
  if (!ShellState().windowed && IsWindowVisible(window) && !IsIconic(window) && command != SC_CLOSE &&
      command != SC_MOUSEMENU)
    return {true, 0};
  return kGoOn;
}

// Most cases act and then return kGoOn, so the framed menus, the topmost process and OwnHandling
// still see the message. A handled answer ends it here.
Early EarlyHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowProcState& state = WindowProc();
  switch (message) {
    case WM_CREATE:
      state.closing = false;
      SetWindowTextW(window, GetProductInfoString().c_str());
      PostMessageW(window, kCreatedMessage, 0, 0);
      return kGoOn;
    case WM_DESTROY: state.closing = true; return kGoOn;
    case WM_SIZE:
      if (wParam == SIZE_RESTORED) {
        // The activation is sent, so the flags are right before this message goes on. The resize
        // is posted, so several of them can queue up and be reduced to one.
        SendMessageW(window, kActivationMessage, 1, 0);
        PostMessageW(window, kResizeMessage, 2, 0);
      } else if (wParam == SIZE_MINIMIZED) {
        SendMessageW(window, kActivationMessage, 0, 0);
      }
      return kGoOn;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_CLICKACTIVE) state.click_activate = true;
      if (LOWORD(wParam) != WA_INACTIVE && !Disguised()) DisableIme(window);
      return kGoOn;
    case WM_ACTIVATEAPP: SendMessageW(window, kActivationMessage, wParam, 0); return kGoOn;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // Lifts the system's limit on the window size, which would otherwise keep the window to
      // about the size of the desktop.
      info->ptMaxSize = info->ptMaxTrackSize = POINT{INT_MAX, INT_MAX};
      return {true, 0};
    }
    case WM_NCMOUSEMOVE:
      // Over the frame the device's cursor gives way to the Windows arrow; OnMouseMove brings it
      // back over the client area.
      if (HardwareCursorUsable()) {
        ShowHardwareCursor(false, true);
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      }
      return {true, 0};
    case WM_SYSCOMMAND: return SystemCommand(window, wParam);
    case WM_MOUSEMOVE: OnMouseMove(window, wParam, lParam); return kGoOn;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The click that activated the window is swallowed here, so it doesn't also act in the game.
      // The flag is cleared with it and the next click passes.
      if (!state.click_activate) return kGoOn;
      state.click_activate = false;
      RefreshInputState();
      return {true, 0};
    case WM_ENTERSIZEMOVE: ShellState().pause = 1; return kGoOn;
    case WM_EXITSIZEMOVE:
      // Under a disguise the pause stays on, as in WM_EXITMENULOOP and OnActivation.
      if (!Disguised()) ShellState().pause = 0;
      return kGoOn;
    case WM_IME_NOTIFY:
      if (wParam == 2 || wParam == 8) PostMessageW(window, kCloseImeMessage, 0, 0);
      return kGoOn;
    case WM_DPICHANGED: ResizeForDpi(HIWORD(wParam)); return {true, 1};
    case kQuitMessage: state.closing = true; return kGoOn;
    case kResizeMessage: {
      MSG queued{};
      // Acts only when no further resize message waits, so a burst of three resizes the window
      // once, at the last.
      if (!PeekMessageW(&queued, window, kResizeMessage, kResizeMessage, PM_NOREMOVE)) ResizeForDpi(0);
      return kGoOn;
    }
    case kActivationMessage: OnActivation(window, wParam != 0); return kGoOn;
    case kReacquireMessage: SetTimer(nullptr, 0, 10, ReacquireTimerProc); return kGoOn;
    case kCloseImeMessage:
      if (!Disguised()) DisableIme(window);
      return {true, 1};
    default: return kGoOn;
  }
}

// Stage 4: the shell's own handling.
LRESULT OwnHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A case that returns ends the message; one that breaks, such as the menu loop messages, also
  // gets the default handling.
  switch (message) {
    case WM_DESTROY:
      WindowProc().quitting = true;
      if (WindowProc().full_screen_menu) DestroyMenu(WindowProc().full_screen_menu);
      // Cleared after DestroyMenu so that the handle can't be destroyed twice.
      WindowProc().full_screen_menu = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint marks the window as painted. Without it Windows would keep sending WM_PAINT,
      // even while no frame is run.
      BeginPaint(window, &paint);
      if (ShellState().running) RunFrameWithPrecision(false);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE: OnClose(window); return 0;
    case WM_KEYDOWN:
      if (OnKeyDown(wParam)) return 0;
      break;
    case WM_KEYUP:
      // Windows reports Print Screen on release but not as a key press, so it is handled here. A
      // negative key state means Shift is held.
      if (wParam == VK_SNAPSHOT && GetKeyState(VK_SHIFT) < 0) {
        LogPrintfA("");
        GetWindowEnvironment().report_state();
        return 0;
      }
      break;
    case WM_CHAR: AppendTypedCharacter(wParam); return 0;
    case WM_COMMAND: return OnMenuCommand(window, wParam, lParam);
    case WM_INITMENUPOPUP: OnInitMenuPopup(window, reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_ENTERMENULOOP:
      if (DIApplication* input = DIApplication::Instance()) input->SetAcquire(7, false);
      ShellState().pause = 1;
      DrawMenuBar(window);
      RedrawWindow(window, nullptr, nullptr, RDW_FRAME);
      break;
    case WM_EXITMENULOOP:
      if (!Disguised()) ShellState().pause = 0;
      RefreshInputState();
      break;
    case kQuitMessage: CloseForGood(window); return 0;
    // The session ends (SIGTERM, SIGINT): the program goes without asking.
    case WM_ENDSESSION:
      // A zero wParam means the session isn't ending after all, and the window stays.
      if (wParam) CloseForGood(window);
      return 0;
    case kWaitMessage: Wait(window, wParam, lParam); return 0;
    case kMessageBoxRequest: ShowRequestedMessageBox(window, lParam); return 0;
    case kScreenModeErrorMessage: ShowScreenModeError(window, lParam); return 0;
    case WM_INPUT_TEXT_REQUEST: OnTextInputRequest(window, lParam); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

WindowProcState& WindowProc() {
  static WindowProcState state;
  return state;
}

// Does nothing while there is no input object; otherwise the update is told whether the game is
// paused.
void RefreshInputState() {
  if (DIApplication* input = DIApplication::Instance()) input->Update(ShellState().pause != 0);
}

// The stages answer differently: 0 from the disguise hook or the topmost process means the message
// is used up, while for the input layer and the framed menus it is a non-zero value. Stage 2 runs
// before the last two, so its side effects, such as the activation flags, happen even when one of
// them takes the message.
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stage 1: the disguise, then the input layer.
  const WindowEnvironment& environment = GetWindowEnvironment();
  if (environment.disguise_active() && environment.disguise_message_hook(window, message, wParam, lParam) == 0)
    return 0;
  if (DIApplication* input = DIApplication::Instance(); input && input->OnRawInput(message, wParam, lParam)) return 1;
  // Stage 2.
  if (const Early early = EarlyHandling(window, message, wParam, lParam); early.handled) return early.result;
  // Stage 3: the framed menus, then the topmost process.
  if (FramedMenuMessageHook(message, wParam, lParam) != 0) return 0;
  if (CProcess* top = GetTopProcess(); top && top->message(window, message, wParam, lParam) == 0) return 0;
  // Stage 4.
  return OwnHandling(window, message, wParam, lParam);
}

}  // namespace tovrane::shell
