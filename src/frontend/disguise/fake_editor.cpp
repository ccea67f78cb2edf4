// The fake text editor disguise: its objects, its nested loop and dialog 139's procedure.
#include "frontend/disguise/fake_editor.h"

#include <memory>

#include "app/dialogs/dialog_font.h"
#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "frontend/disguise/disguise_resources.h"
#include "frontend/disguise/memo.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/language/text_table.h"

namespace tovrane::frontend {
namespace {

// RunNotepad makes the disguise the active one, creates the modeless dialog and pumps the thread's
// messages itself until the editor is gone, a quit message arrives or the disguise is ended from
// elsewhere. NotepadDlgProc handles the window and answers through the disguise's fields:
// WM_DESTROY sets ended_, which the loop tests before it takes another message. Restoring and
// quitting both go through CloseEditor, so the memo is saved and the game window shown again in
// one place, WM_DESTROY. The disguise belongs to the active slot, and the loop only borrows it.
constexpr std::uint32_t kUntitledText = 138;  // the editor's caption and the game window's title
constexpr std::uint32_t kEditorName = 139;    // the questions' caption
constexpr LONG kEditorFontHeight = 14;

HWND GameWindow() {
  // The stored handle can outlive its window, so callers get null instead of a dead handle and
  // test for it.
  const HWND window = ShellGlobals().MainWindow;
  return window && IsWindow(window) ? window : nullptr;
}

const char16_t* SystemText(std::uint32_t number) { return GetLocalizedTextAt(SystemTexts(), number); }

// The editor's font, following its DPI; one editor lives at a time.
shell::scaled_font_t& EditorFont() {
  static shell::scaled_font_t font;
  return font;
}

void GrayItems(HMENU menu, std::initializer_list<WPARAM> items) {
  if (!menu) return;
  for (const WPARAM item : items) EnableMenuItem(menu, static_cast<UINT>(item), MF_BYCOMMAND | MF_GRAYED);
}

void FitField(HWND dialog, int width, int height) {
  if (const HWND field = GetDlgItem(dialog, kEditorText))
    SetWindowPos(field, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FitFieldToClient(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  FitField(dialog, client.right - client.left, client.bottom - client.top);
}

// Hides and destroys the editor, which ends its loop.
void CloseEditor(HWND dialog) {
  // DestroyWindow runs WM_DESTROY before it returns, so by then the memo has been saved and ended_
  // is set.
  ShowWindow(dialog, SW_HIDE);
  DestroyWindow(dialog);
}

}  // namespace

// ---- The disguise ----------------------------------------------------------------------------

TDISGUISE_NOTEPAD_FULLSCREEN::TDISGUISE_NOTEPAD_FULLSCREEN(bool full_screen)
    : TDISGUISE_NOTEPAD(SystemText(kUntitledText), kNotepadIcon), full_screen_(full_screen) {
  // The flag is shared by all editors. Left set from the last one, it would make LoadMemo skip
  // this editor's field.
  memo_loaded() = false;
}

TDISGUISE_NOTEPAD_FULLSCREEN::~TDISGUISE_NOTEPAD_FULLSCREEN() {
  // An editor still open (the disguise ended from elsewhere) goes first, saving its memo.
  if (dialog_ && IsWindow(dialog_)) {
    // dialog_ is cleared first so that messages arriving during the close find no editor.
    // WM_DESTROY still reaches this object through DWLP_USER, which is why the close belongs here,
    // while the members are alive.
    const HWND dialog = dialog_;
    dialog_ = nullptr;
    CloseEditor(dialog);
  }
  ShowGameAgain();
  dialog_icon_.restore();
}

// The flag drops before ShowWindow, which sends messages at once; a second call from WM_DESTROY or
// the destructor then does nothing.
void TDISGUISE_NOTEPAD_FULLSCREEN::ShowGameAgain() {
  if (!main_hidden_) return;
  main_hidden_ = false;
  if (const HWND game = GameWindow()) ShowWindow(game, SW_SHOW);
}

// Puts either question over the editor when there is one, ignoring `owner`; an icon of 0 becomes
// icon_. The base versions are called by qualified name, since a virtual call would come straight
// back here. Callers take 0 as agreement.
int TDISGUISE_NOTEPAD_FULLSCREEN::AskFromEditor(bool restore, HWND owner, const char16_t* caption, int icon,
                                                bool taskbar) {
  const auto ask = [&](HWND by, int shown_icon, bool with_taskbar) {
    return restore ? TDISGUISE::AskRestore(by, caption, shown_icon, with_taskbar)
                   : TDISGUISE::AskQuit(by, caption, shown_icon, with_taskbar);
  };
  if (!dialog_ || !IsWindow(dialog_)) return ask(owner, icon, false);
  const HWND game = GameWindow();
  // The earlier state is put back afterwards, so a game window that was already disabled stays
  // disabled.
  const bool enabled = game && IsWindowEnabled(game);
  if (game) EnableWindow(game, FALSE);
  const int answer = ask(dialog_, icon ? icon : icon_, taskbar);
  if (game) EnableWindow(game, enabled ? TRUE : FALSE);
  return answer;
}

int TDISGUISE_NOTEPAD_FULLSCREEN::AskRestore(HWND owner, const char16_t* caption, int icon, bool taskbar) {
  return AskFromEditor(true, owner, caption, icon, taskbar);
}

int TDISGUISE_NOTEPAD_FULLSCREEN::AskQuit(HWND owner, const char16_t* caption, int icon, bool taskbar) {
  return AskFromEditor(false, owner, caption, icon, taskbar);
}

LRESULT TDISGUISE_NOTEPAD_FULLSCREEN::FilterMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
  // dialog_ keeps its old value for a while after the window is destroyed, so a non-null handle
  // alone does not prove that an editor exists.
  const bool editor = dialog_ && IsWindow(dialog_);
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && editor) {
    SetActiveWindow(dialog_);
    return 0;
  }
  if (message == WM_ACTIVATEAPP && wParam && editor) return 0;
  return 1;
}

TDISGUISE_NOTEPAD_FULLSCREEN* create_notepad_window() { return new TDISGUISE_NOTEPAD_WINDOW(); }
TDISGUISE_NOTEPAD_FULLSCREEN* create_notepad_fullscreen() { return new TDISGUISE_NOTEPAD_FULLSCREEN(true); }

// ---- The editor's loop -----------------------------------------------------------------------

bool RunNotepad(notepad_creator_t creator) {
  // Tested before the creator runs, because constructing a second disguise would already clear the
  // memo flag.
  if (active_disguise() || !creator) return false;
  TDISGUISE_NOTEPAD_FULLSCREEN* const disguise = creator();
  if (!disguise) return false;
  make_active_disguise(std::unique_ptr<TDISGUISE>(disguise));
  RegisterDisguiseResources();
  EnableDialogBox(true);
  const HWND game = GameWindow();
  // WM_INITDIALOG runs inside this call, so the editor is filled and shown before the handle is
  // returned. On failure the loop is skipped and the disguise is taken down below.
  disguise->dialog_ = CreateDialogParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kEditorDialogId), game,
                                         NotepadDlgProc, reinterpret_cast<LPARAM>(disguise));
  bool quit = false;
  WPARAM quit_code = 0;
  // The disguise may be ended from elsewhere while the loop runs; then it is not touched again.
  const auto still_active = [disguise] { return active_disguise() == disguise; };
  if (disguise->dialog_) {
    if (game) GrayItems(GetSystemMenu(game, FALSE), {SC_MOVE});
    const HACCEL accelerators = LoadEditorAccelerators();
    MSG msg{};
    while (still_active() && !disguise->ended_) {
      // The null window takes messages for every window of this thread, so the game window's
      // messages are dispatched here too.
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      // Zero means WM_QUIT, which this loop has now consumed. It is remembered with its exit code,
      // or the outer loop would never see it.
      if (got == 0) {
        quit = true;
        quit_code = msg.wParam;
        break;
      }
      if (got == -1) break;
      // Waiting for a message can itself run window procedures that end the disguise, so it is
      // checked again before dialog_ is read. IsDialogMessage is not used, so Tab and Enter reach
      // the text field as typing.
      if (!still_active() || !TranslateAcceleratorW(disguise->dialog_, accelerators, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    DestroyAcceleratorTable(accelerators);
    if (still_active()) {
      // Left by the quit message: the editor goes as after a restore, its memo saved.
      if (disguise->dialog_ && IsWindow(disguise->dialog_)) CloseEditor(disguise->dialog_);
      disguise->dialog_ = nullptr;
    }
    // TRUE discards the altered system menu and brings back the default one, undoing the grayed
    // Move.
    if (game) GetSystemMenu(game, TRUE);
  }
  EnableDialogBox(false);
  // Destroying the disguise shows a game window that is still hidden, so this comes before the
  // window is activated.
  if (still_active()) take_active_disguise().reset();
  if (game) SetActiveWindow(game);
  clear_disguise_under_construction();
  if (quit) PostQuitMessage(static_cast<int>(quit_code));
  return true;
}

// ---- Dialog 139 ------------------------------------------------------------------------------

namespace {

void InitializeEditor(HWND dialog, const RECT& place, bool full_screen);

}  // namespace

INT_PTR NotepadDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* disguise = reinterpret_cast<TDISGUISE_NOTEPAD_FULLSCREEN*>(
      message == WM_INITDIALOG ? lParam : GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages sent before WM_INITDIALOG find no pointer stored yet and get the default handling.
  if (!disguise) return FALSE;
  const HWND game = GameWindow();
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(disguise));
      // Set here because CreateDialogParamW has not returned yet, while showing the editor below
      // can already send activation messages that FilterMessage must answer.
      disguise->dialog_ = dialog;
      FontDescription font = GetInterfaceFont()->fonts[0];
      font.logfont.lfHeight = kEditorFontHeight;
      EditorFont().attach(dialog, font, true);
      disguise->dialog_icon_.set(dialog, disguise->icon_);
      if (game) GetWindowRect(game, &disguise->main_rect_);
      InitializeEditor(dialog, disguise->main_rect_, disguise->full_screen_);
      // The game is hidden only after the editor is shown, and after its rectangle was read for
      // the editor's place.
      if (!disguise->full_screen_ && !disguise->main_hidden_ && game) {
        ShowWindow(game, SW_HIDE);
        disguise->main_hidden_ = true;
      }
      return TRUE;
    }
    // Posted by InitializeEditor, so it arrives after the dialog manager has set the initial
    // focus, which can select the whole text.
    case kEditorShowCaret:
      SendDlgItemMessageW(dialog, kEditorText, EM_SETSEL, static_cast<WPARAM>(-1), -1);
      SendDlgItemMessageW(dialog, kEditorText, EM_SCROLLCARET, 0, 0);
      return TRUE;
    case WM_SIZE:
      // A minimised window reports an empty client area, which would collapse the field. Otherwise
      // lParam packs the new client size: 0x01E00280 gives 640 by 480.
      if (wParam != SIZE_MINIMIZED) FitField(dialog, LOWORD(lParam), HIWORD(lParam));
      return FALSE;
    case WM_CLOSE:
      if (disguise->AskQuit(dialog, SystemText(kEditorName), disguise->icon_, false) != 0) return TRUE;
      // This sets ended_, so the editor's loop stops before it could fetch the message posted
      // next; the outer loop receives it after the disguise is gone.
      CloseEditor(dialog);
      // The game ends once the disguise is down.
      if (game) PostMessageW(game, kDisguiseQuitMessage, 0, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDisguiseToggleCommand:
        case kEditorRestore:
          if (disguise->AskRestore(dialog, SystemText(kEditorName), disguise->icon_, false) == 0) CloseEditor(dialog);
          return TRUE;
        case IDCANCEL:
        case kEditorExit: SendMessageW(dialog, WM_CLOSE, 0, 0); return TRUE;
        default: return FALSE;  // "Edit", "Format" and "View" do nothing
      }
    case WM_SYSCOMMAND:
      if (!disguise->full_screen_) return FALSE;
      // Windows uses the low four bits itself: dragging by the caption sends 0xF012, which masks
      // to 0xF010, SC_MOVE.
      switch (wParam & 0xFFF0) {
        case SC_SIZE:
        case SC_MOVE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE: SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0); return TRUE;
        default: return FALSE;
      }
    case WM_MOVING: {
      if (!disguise->full_screen_ || !lParam) return FALSE;
      auto* proposed = reinterpret_cast<RECT*>(lParam);
      // full_screen_ is fixed when the editor is made, while this is the mode at the time of the
      // move. In a window the game follows the editor's top left corner.
      if (!ShellState().windowed) {
        *proposed = disguise->main_rect_;  // the editor stays over the game
      } else if (game) {
        SetWindowPos(game, nullptr, proposed->left, proposed->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      }
      return FALSE;
    }
    case WM_DPICHANGED: EditorFont().rescale(wParam, TRUE, false); return TRUE;
    case WM_DESTROY:
      // Comes first: a parent gets WM_DESTROY before its children are destroyed, so the field's
      // text can still be read.
      SaveMemo(dialog);
      EditorFont().detach();
      disguise->dialog_icon_.restore();
      disguise->ended_ = true;
      disguise->ShowGameAgain();
      return FALSE;
    default: return FALSE;
  }
}

namespace {

// Menu, caption, place over the game window, frame, memo, and the editor shown.
void InitializeEditor(HWND dialog, const RECT& place, bool full_screen) {
  // Our templates carry no menu: the editor's is attached here.
  SetMenu(dialog, load_menu_text_resource(LoadEditorMenu(), "152"));
  SetWindowTextW(dialog, SystemText(kUntitledText));
  SetWindowPos(dialog, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
  if (full_screen) {
    GrayItems(GetSystemMenu(dialog, FALSE), {SC_SIZE, SC_MAXIMIZE, SC_MINIMIZE, SC_MOVE});
  } else {
    if (const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE))
      SetWindowLongPtrW(dialog, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_THICKFRAME);
    const LONG_PTR ex_style = GetWindowLongPtrW(dialog, GWL_EXSTYLE);
    // The editor is owned by the game window, and an owned window gets no taskbar button without
    // this style.
    SetWindowLongPtrW(dialog, GWL_EXSTYLE, ex_style | WS_EX_APPWINDOW);
  }
  // Done after the menu and frame are set, since both take space from the client area.
  FitFieldToClient(dialog);
  ShowWindow(GetDlgItem(dialog, kEditorText), SW_SHOW);
  LoadMemo(dialog);
  PostMessageW(dialog, kEditorShowCaret, 0, 0);
  // AnimateWindow fails on a window that is already visible, so the editor is hidden first; if the
  // animation fails anyway, it is shown plainly.
  ShowWindow(dialog, SW_HIDE);
  if (!AnimateWindow(dialog, 1, AW_CENTER | AW_ACTIVATE)) ShowWindow(dialog, SW_SHOW);
}

}  // namespace

}  // namespace tovrane::frontend
