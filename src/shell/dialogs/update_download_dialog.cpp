// Dialog 147: the update download's progress, its cancel question and its end.
#include "shell/dialogs/update_download_dialog.h"

#include <memory>
#include <thread>

#include "app/dialogs/dialog_font.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/dialogs/template_styles.h"
#include "shell/web/update_check.h"

namespace tovrane::shell {
namespace {

using template_styles::kChild;
// Shows a download that runs on its own thread and turns its end into the dialog's result. Start
// creates the record and the thread; the thread leaves texts, position and error in the link and
// posts messages, which ShowProgress and Finish answer on the dialog's thread. A confirmed cancel
// only stops the link: the dialog stays until the thread posts its end. WM_DESTROY then stops,
// joins and frees everything. The link's lock guards what both threads touch, apart from the
// atomic cancel flag.
enum : std::uint32_t {
  kDownloadUpdateSwitchHint = 151,
  kCancelQuestion = 153,
  kDownloadErrorCaption = 235,
  kDownloadQuestionCaption = 237,
  kDownloadInformationCaption = 238,
};
// These match the results the thread posts, 1 and 3; failure is kept apart from IDCANCEL, which is
// 2.
constexpr int kComplete = IDOK, kFailed = 3;

const DialogItemTemplate kDownloadItems[] = {
    {WC_BUTTON, IDCANCEL, u"キャンセル", kChild | WS_TABSTOP | BS_PUSHBUTTON, 100, 60, 68, 18},
    {WC_STATIC, kDownloadProgressText, u"", kChild | SS_CENTER | SS_NOPREFIX, 11, 12, 246, 18},
    {PROGRESS_CLASSW, kDownloadProgressBar, nullptr, kChild, 8, 36, 252, 13},
};
const DialogTemplate kDownloadTemplate{kUpdateDownloadDialogId,
                               u"更新プログラムをダウンロードしています...",
                               u"Meiryo UI",
                               9,
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                               0,
                               0,
                               268,
                               87,
                               kDownloadItems};

std::function<void(const std::u16string&, int)>& Observer() {
  static std::function<void(const std::u16string&, int)> observer;
  return observer;
}

// The dialog's own record: the link, the thread, and an end that came while a question was open.
struct DownloadDialog {
  UpdateDownloadLink link;
  std::thread thread;
  bool asking = false;
  int deferred_end = 0;
};

// Null until Start has stored the record and again once Stop has taken it, so callers test it
// before use.
DownloadDialog* DownloadOf(HWND dialog) {
  return reinterpret_cast<DownloadDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// One message can stand for several updates. With two texts waiting and the position at 425, the
// observer hears both texts with 425; with no text waiting it hears one empty text with 425.
void ShowProgress(HWND dialog, DownloadDialog& record) {
  const UpdateDownloadLink::Progress progress = record.link.take_progress();
  for (const std::u16string& text : progress.texts) {
    SetDlgItemTextW(dialog, kDownloadProgressText, text.c_str());
    if (Observer()) Observer()(text, progress.permille);
  }
  SendDlgItemMessageW(dialog, kDownloadProgressBar, PBM_SETPOS, static_cast<WPARAM>(progress.permille), 0);
  if (progress.texts.empty() && Observer()) Observer()(std::u16string(), progress.permille);
}

// The thread's end; an end that found the player's cancel too late still cancels.
void Finish(HWND dialog, DownloadDialog& record, int result) {
  // The question box runs its own message loop, which still delivers the thread's end. It is kept
  // here so that the dialog does not close beneath the open question, and AskToCancel takes it up
  // after the answer.
  if (record.asking) {
    record.deferred_end = result;
    return;
  }
  // A cancel outranks the posted result: a completed download has its files cleared and is
  // reported as failed, and no error box appears.
  if (record.link.cancelled()) {
    if (result == kComplete) ClearUpdateFolder();
    result = kFailed;
  } else if (const std::u16string error = record.link.error(); !error.empty()) {
    MessageBoxW(dialog, error.c_str(), SystemText(kDownloadErrorCaption), MB_OK | MB_ICONERROR);
  }
  EndDialog(dialog, result == kComplete ? kComplete : kFailed);
}

// Cancel, Escape or the close box: the player confirms before the download stops.
void AskToCancel(HWND dialog, DownloadDialog& record) {
  if (record.asking) return;
  record.asking = true;
  if (MessageBoxW(dialog, SystemText(kCancelQuestion), SystemText(kDownloadQuestionCaption),
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
    MessageBoxW(dialog, SystemText(kDownloadUpdateSwitchHint), SystemText(kDownloadInformationCaption),
                MB_OK | MB_ICONINFORMATION);
    record.link.stop();
  }
  record.asking = false;
  // Zero can mean that no end came, because the thread's results are 1 and 3. Asking is already
  // false here, so Finish does not defer the end a second time.
  if (record.deferred_end) Finish(dialog, record, record.deferred_end);
}

void Start(HWND dialog, LPARAM caption) {
  LocalizeShellDialog(dialog, kUpdateDownloadDialogId);
  if (caption) SetWindowTextW(dialog, reinterpret_cast<const WCHAR*>(caption));
  // The range lets the bar take permille values directly: 425 stands for 42.5 percent.
  SendDlgItemMessageW(dialog, kDownloadProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
  SendDlgItemMessageW(dialog, kDownloadProgressBar, PBM_SETSTEP, 1, 0);
  auto record = std::make_unique<DownloadDialog>();
  // The thread keeps a reference into the heap record, whose address stays the same when the
  // window takes ownership below. Messages it posts at once wait in the queue until this handler
  // has stored the pointer.
  record->thread = std::thread(UpdateDownloadThread, dialog, std::ref(record->link));
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record.release()));
}

void Stop(HWND dialog) {
  std::unique_ptr<DownloadDialog> record(DownloadOf(dialog));
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  if (record) {
    // Stopping comes before the join, since it wakes a read that would otherwise hold the join up.
    // The thread only posts to the dialog and never waits for an answer, so joining on the
    // dialog's thread cannot deadlock on its messages. The record must outlive the join because
    // the thread still uses the link.
    record->link.stop();
    if (record->thread.joinable()) record->thread.join();
  }
  ShellDialogFont(kUpdateDownloadDialogId).detach();
}

}  // namespace

void RegisterUpdateDownloadDialog() { platform::RegisterDialogTemplate(kDownloadTemplate); }

INT_PTR UpdateDownloadDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Start(dialog, lParam);
    return TRUE;
  }
  DownloadDialog* const record = DownloadOf(dialog);
  switch (message) {
    case kDownloadProgressMessage:
      if (record) ShowProgress(dialog, *record);
      return TRUE;
    case kDownloadEndMessage:
      if (record) Finish(dialog, *record, static_cast<int>(wParam));
      return TRUE;
    case WM_COMMAND:
      // Only the download's end closes the dialog with a result: Enter makes no IDOK of its own.
      if (LOWORD(wParam) == IDCANCEL && record) AskToCancel(dialog, *record);
      return TRUE;
    case WM_DPICHANGED: ShellDialogFont(kUpdateDownloadDialogId).rescale(wParam, TRUE, false); return TRUE;
    case WM_DESTROY: Stop(dialog); return FALSE;
    default: return FALSE;
  }
}

// The root is closed under the lock, so the thread cannot close its client (and leave the list of
// clients that the closing notice walks) meanwhile.
void UpdateDownloadLink::set_root(HINTERNET root) {
  std::lock_guard hold(lock_);
  if (cancel_.load() && root) InternetCloseHandle(root);
  else root_ = root;
}

void UpdateDownloadLink::stop() {
  std::lock_guard hold(lock_);
  // Set under the same lock that set_root takes, so either this call sees the root and closes it,
  // or set_root sees the flag and closes it.
  cancel_.store(true);
  if (root_) InternetCloseHandle(root_);  // wakes a read that waits for the server
  // Stop runs again at WM_DESTROY after a confirmed cancel; the null keeps it from closing the
  // same handle twice.
  root_ = nullptr;
}

void UpdateDownloadLink::post_progress(HWND dialog) {
  // At most one progress message is outstanding, so a fast download does not flood the queue. If
  // the post fails the flag stays false and the next update tries again.
  if (progress_posted_) return;
  progress_posted_ = PostMessageW(dialog, kDownloadProgressMessage, 0, 0) != FALSE;
}

void UpdateDownloadLink::show_text(HWND dialog, std::u16string text) {
  std::lock_guard hold(lock_);
  progress_.texts.push_back(std::move(text));
  post_progress(dialog);
}

void UpdateDownloadLink::show_position(HWND dialog, int permille) {
  std::lock_guard hold(lock_);
  // Only the latest position is kept, while texts queue up so that none is lost between two
  // messages.
  progress_.permille = permille;
  post_progress(dialog);
}

void UpdateDownloadLink::finish(HWND dialog, int result, std::u16string error) {
  {
    // The error is stored before the message is posted, so Finish finds it when the end arrives.
    std::lock_guard hold(lock_);
    error_ = std::move(error);
  }
  PostMessageW(dialog, kDownloadEndMessage, static_cast<WPARAM>(result), 0);
}

UpdateDownloadLink::Progress UpdateDownloadLink::take_progress() {
  std::lock_guard hold(lock_);
  Progress taken;
  taken.texts.swap(progress_.texts);
  taken.permille = progress_.permille;
  // Cleared under the same lock as the taking: an update that comes later posts a new message
  // instead of relying on the one being handled.
  progress_posted_ = false;
  return taken;
}

std::u16string UpdateDownloadLink::error() const {
  std::lock_guard hold(lock_);
  return error_;
}

namespace test {
// An empty function switches the observer off, because ShowProgress tests it before each call.
void SetDownloadProgressObserver(std::function<void(const std::u16string& text, int permille)> observer) {
  Observer() = std::move(observer);
}
}  // namespace test

}  // namespace tovrane::shell
