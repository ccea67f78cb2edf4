// Modal dialogs: the owner is disabled while the dialog runs its own message loop, which keeps
// every message and timer of the thread going. When nobody can answer (no display, defaults
// asked for, a test), the default button is pressed each time it becomes enabled; a test
// script's steps come first. A test stops on a dialog that stays unanswered.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dialogs/dialog_internal.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/clock.h"
#include "platform/windows/window_internal.h"

namespace platform::dialogs {
namespace {
// Runs modal dialogs in a nested message loop and lets tests play the user. RunModal creates the
// window, disables the owner and stays in RunModalLoop until EndDialog has marked the dialog's
// record, the window is gone or WM_QUIT arrives; then it restores the owner, destroys the window
// and logs the result. The loop empties the message queue before it runs a script step, and turns
// to the default answer only after the last step. Scripts, logged calls and the time limit live in
// one store behind a mutex, filled and read by the functions of platform::test.
struct Script {
  WORD template_id;
  std::vector<platform::test::DialogStep> steps;
};
struct Scripts {
  std::mutex mutex;
  std::deque<Script> pending;
  std::vector<platform::test::DialogCall> calls;
  double limit_seconds = 30.0;
};
Scripts& scripts() {
  static Scripts value;
  return value;
}

// Hands out the oldest script that fits and removes it, so each serves one dialog. Id 0 fits any
// dialog: with scripts for 0 and 101 waiting in that order, dialog 101 gets the one for 0.
std::vector<platform::test::DialogStep> TakeScript(WORD id) {
  auto& s = scripts();
  std::lock_guard lock(s.mutex);
  for (auto it = s.pending.begin(); it != s.pending.end(); ++it) {
    if (it->template_id != 0 && it->template_id != id) continue;
    // Moved out before the erase, which destroys the entry the iterator points to.
    auto steps = std::move(it->steps);
    s.pending.erase(it);
    return steps;
  }
  return {};
}

// Presses the default button once whenever it is (again) enabled; without one, cancels once.
class DefaultAnswer {
 public:
  void step(HWND dialog) {
    const int id = DefaultButtonId(dialog);
    const HWND button = id ? GetDlgItem(dialog, id) : nullptr;
    if (!button) {
      if (!pressed_) {
        pressed_ = true;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      }
      return;
    }
    const bool usable = IsWindowEnabled(button) != FALSE;
    if (usable && !pressed_) {
      pressed_ = true;
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }
    // Seeing the button disabled arms the next press. A button that stays enabled is pressed once;
    // one that goes enabled, disabled, enabled is pressed twice.
    if (!usable) pressed_ = false;
  }

 private:
  bool pressed_ = false;
};

void RunModalLoop(HWND dialog, WORD template_id) {
  auto steps = TakeScript(template_id);
  std::size_t next = 0;
  const bool answer_itself = platform::DialogsAnswerThemselves();
  DefaultAnswer answer;
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    // Looked up again on each pass, because a message or step handled in the last one may have
    // ended or destroyed the dialog.
    const DialogRecord* record = DialogOf(dialog);
    if (!record || record->ended) return;
    MSG msg;
    // The null window filter takes messages for all windows of the thread, not just the dialog's.
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // This loop has taken WM_QUIT off the queue, so it is posted again with its exit code;
        // otherwise the outer loop would not learn of it.
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
        return;
      }
      if (!IsDialogMessageW(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      continue;
    }
    if (next < steps.size()) {
      // A step that answers false is tried again after a millisecond, with messages handled in
      // between; this is how the waiting steps work.
      if (steps[next].run(dialog)) ++next;
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (answer_itself) answer.step(dialog);
    if (platform::win::testing()) {
      const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      double limit;
      {
        // Copied under a short lock on each pass, so a changed limit also applies to a dialog
        // already open.
        std::lock_guard lock(scripts().mutex);
        limit = scripts().limit_seconds;
      }
      if (waited > limit) {
        std::fprintf(stderr, "Dialog %u stayed unanswered for %.0f s in a test; script it with "
                             "platform::test::ScriptDialog.\n", template_id, waited);
        std::fflush(stderr);
        std::abort();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

INT_PTR RunModal(HINSTANCE instance, const DialogTemplate& dialog, HWND owner, DLGPROC procedure, LPARAM param) {
  // The owner passed in may be a control; it is the top-level window around it that gets disabled.
  const HWND owner_root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  const HWND window = CreateDialogFromTemplate(instance, dialog, owner_root, procedure, param, true);
  if (!window) return -1;
  // Only an owner that was enabled is enabled again later. A second dialog over an already
  // disabled owner must not free it while the first is still open.
  const bool disable_owner = owner_root && IsWindowEnabled(owner_root);
  if (disable_owner) EnableWindow(owner_root, FALSE);
  // A dialog that was ended while being created is not shown at all, and the loop below returns at
  // once.
  if (const DialogRecord* record = DialogOf(window); record && !record->ended) ShowWindow(window, SW_SHOWNORMAL);
  RunModalLoop(window, dialog.id);
  const DialogRecord* record = DialogOf(window);
  // Stays 0 when the loop stopped without EndDialog, through WM_QUIT or because the window was
  // destroyed.
  const INT_PTR result = record && record->ended ? record->result : 0;
  // The owner is made usable and active before the dialog window goes, so activation has somewhere
  // to return to.
  if (disable_owner) {
    EnableWindow(owner_root, TRUE);
    SetActiveWindow(owner_root);
  }
  if (IsWindow(window)) DestroyWindow(window);
  // Locked only now: the loop above takes the same mutex, which is not recursive. Calls are logged
  // as dialogs finish, so a nested dialog comes before the one that opened it.
  std::lock_guard lock(scripts().mutex);
  scripts().calls.push_back(platform::test::DialogCall{dialog.id, result});
  return result;
}

const DialogTemplate* TemplateNamed(LPCWSTR name) {
  // Only numeric ids made with MAKEINTRESOURCE are looked up; a real string name fails here
  // without being read.
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const DialogTemplate* found = platform::FindDialogTemplate(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
  if (!found) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return found;
}

// An item anywhere below the dialog (inside its child dialogs too).
HWND FindItem(HWND dialog, int id) {
  // Direct children come first, so an id repeated inside a child dialog does not hide the dialog's
  // own item.
  if (const HWND direct = GetDlgItem(dialog, id)) return direct;
  for (const auto& w : platform::win::all_windows())
    if (!w->destroying && IsChild(dialog, w->handle) && (GetWindowLongPtrW(w->handle, GWL_STYLE) & WS_CHILD) &&
        GetDlgCtrlID(w->handle) == id)
      return w->handle;
  return nullptr;
}

void PostKey(HWND target, UINT vk, bool down) {
  const platform::win::KeyInfo* key = platform::win::key_by_vk(vk);
  // Builds the key message's lParam: repeat count 1, the scan code from bit 16, bit 24 for an
  // extended key, and bits 30 and 31 on release. Scan code 0x1C gives 0x001C0001 down and
  // 0xC01C0001 up.
  LPARAM lparam = 1 | (key ? static_cast<LPARAM>(key->scan) << 16 : 0);
  if (key && key->prefix == 0xE0) lparam |= 1 << 24;
  if (!down) lparam |= static_cast<LPARAM>(0xC0000000u);
  platform::win::post_input(target, down ? WM_KEYDOWN : WM_KEYUP, vk, static_cast<LPARAM>(static_cast<DWORD>(lparam)),
                            platform::win::key_change(vk, down));
}
}  // namespace
}  // namespace platform::dialogs

using namespace platform::dialogs;

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC procedure,
                                LPARAM param) {
  if (!dialog) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunModal(instance, *dialog, owner, procedure, param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
  const DialogTemplate* dialog = TemplateNamed(name);
  return dialog ? RunModal(instance, *dialog, owner, procedure, param) : -1;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
  // The cast does not convert any text; it works because TemplateNamed accepts only numeric ids,
  // which are the same in both forms.
  return DialogBoxParamW(instance, reinterpret_cast<LPCWSTR>(name), owner, procedure, param);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND parent, DLGPROC procedure,
                                LPARAM param) {
  if (!dialog) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateDialogFromTemplate(instance, *dialog, parent, procedure, param, false);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM param) {
  const DialogTemplate* dialog = TemplateNamed(name);
  return dialog ? CreateDialogFromTemplate(instance, *dialog, parent, procedure, param, false) : nullptr;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC procedure, LPARAM param) {
  return CreateDialogParamW(instance, reinterpret_cast<LPCWSTR>(name), parent, procedure, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogRecord* record = DialogOf(dialog);
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only marks the record: the dialog procedure carries on, and the modal loop notices on its next
  // pass. A modeless dialog is neither hidden nor destroyed here, so its creator has to do that. A
  // second call replaces the result.
  record->ended = true;
  record->result = result;
  if (record->modal) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

namespace platform::test {
DialogStep Click(int id) {
  return {[id](HWND dialog) {
    const HWND item = FindItem(dialog, id);
    // A missing or disabled item still counts as done, so the script moves on; put
    // WaitUntilEnabled before it when the item becomes ready later.
    if (item && IsWindowEnabled(item)) {
      if (Control* control = ControlOf(item)) control->user_click();
      else SendMessageW(item, BM_CLICK, 0, 0);
    }
    return true;
  }};
}

DialogStep SetCheck(int id, bool checked) {
  return {[id, checked](HWND dialog) {
    const HWND item = FindItem(dialog, id);
    // Clicks only when the state differs, so the dialog sees a user's click rather than a silent
    // BM_SETCHECK.
    if (item && (SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED) != checked)
      if (Control* control = ControlOf(item)) control->user_click();
    return true;
  }};
}

DialogStep Select(int id, int index) {
  return {[id, index](HWND dialog) {
    if (const HWND item = FindItem(dialog, id))
      if (Control* control = ControlOf(item)) control->user_select(index);
    return true;
  }};
}

DialogStep Scroll(int id, WORD code, int position) {
  return {[id, code, position](HWND dialog) {
    if (const HWND item = FindItem(dialog, id))
      if (Control* control = ControlOf(item)) control->user_scroll(code, position);
    return true;
  }};
}

DialogStep Type(int id, const std::u16string& text) {
  return {[id, text](HWND dialog) {
    const HWND item = FindItem(dialog, id);
    if (!item) return true;
    SetFocus(item);
    // The characters are only queued, one message per UTF-16 unit; the modal loop delivers them
    // before it runs the next step.
    for (const char16_t c : text) platform::win::post_input(item, WM_CHAR, c, 1);
    return true;
  }};
}

DialogStep Key(UINT vk) {
  return {[vk](HWND dialog) {
    const HWND focus = GetFocus();
    // Keys go to the focused window only when it belongs to this dialog. Being posted, they pass
    // through IsDialogMessageW, so Tab, Enter and Escape act as they do for a user.
    const HWND target = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
    PostKey(target, vk, true);
    PostKey(target, vk, false);
    return true;
  }};
}

DialogStep Close() {
  return {[](HWND dialog) {
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }};
}

DialogStep Wait(DWORD milliseconds) {
  // Shared pointers let the start time survive between tries and across copies of the step. Copies
  // share one start, so each pause in a script needs its own Wait call.
  auto start = std::make_shared<DWORD>(0);
  auto begun = std::make_shared<bool>(false);
  return {[milliseconds, start, begun](HWND) {
    if (!*begun) {
      *begun = true;
      *start = GetTickCount();
    }
    // Unsigned subtraction holds across the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms.
    return GetTickCount() - *start >= milliseconds;
  }};
}

DialogStep WaitUntilEnabled(int id) {
  return {[id](HWND dialog) {
    const HWND item = FindItem(dialog, id);
    // A missing item counts as not ready, so this also waits for one that is created later.
    return item && IsWindowEnabled(item);
  }};
}

DialogStep Call(std::function<void(HWND)> action) {
  return {[action](HWND dialog) {
    action(dialog);
    return true;
  }};
}

void ScriptDialog(WORD template_id, std::vector<DialogStep> steps) {
  std::lock_guard lock(scripts().mutex);
  scripts().pending.push_back(Script{template_id, std::move(steps)});
}

int PendingDialogScripts() {
  std::lock_guard lock(scripts().mutex);
  return static_cast<int>(scripts().pending.size());
}

std::vector<DialogCall> DialogCalls() {
  std::lock_guard lock(scripts().mutex);
  return scripts().calls;
}

// Also puts the time limit back to its default; steps already taken by a running dialog are not
// affected.
void ClearDialogs() {
  std::lock_guard lock(scripts().mutex);
  scripts().pending.clear();
  scripts().calls.clear();
  scripts().limit_seconds = 30.0;
}

void SetUnansweredDialogLimit(double seconds) {
  std::lock_guard lock(scripts().mutex);
  scripts().limit_seconds = seconds;
}
}  // namespace platform::test
