// The update download (dialog 147): a worker thread fetches the files of the checked release
// into the update folder, each checked against its SHA-256, while the dialog shows the progress
// and lets the player cancel. The thread reaches the dialog only by posting its private
// messages; the dialog sets its controls and shows every box itself, and its WM_DESTROY stops
// and joins the thread, which so never outlives it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/net/wininet.h"
#include "platform/windows/messages.h"

namespace tovrane::shell {

inline constexpr int kUpdateDownloadDialogId = 147;
enum : int {
  kDownloadProgressText = 1301,
  kDownloadProgressBar = 1302,
};
// Posted by the thread: progress waits in the link; the end (wParam 1 complete, 3 failed or
// cancelled) with the error's text in the link.
inline constexpr UINT kDownloadProgressMessage = WM_APP + 1;
inline constexpr UINT kDownloadEndMessage = WM_APP + 2;

// The dialog's template (registered with the shell's dialogs).
void RegisterUpdateDownloadDialog();

// lParam at WM_INITDIALOG: the caption (wide text) or null. Ends with 1 when every file came
// whole and matched its digest, 3 when the download failed or was cancelled.
INT_PTR UpdateDownloadDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What the dialog and its thread share.
class UpdateDownloadLink {
 public:
  // The thread's side.
  bool cancelled() const { return cancel_.load(); }
  // The root handle of the thread's client, closed by stop(); null before the client closes.
  // A root given after the stop is closed at once.
  void set_root(HINTERNET root);
  void show_text(HWND dialog, std::u16string text);
  void show_position(HWND dialog, int permille);
  void finish(HWND dialog, int result, std::u16string error);

  // The dialog's side: stops the download (a running transfer ends at once).
  void stop();
  struct Progress {
    std::vector<std::u16string> texts;  // in the order they came
    int permille = 0;
  };
  Progress take_progress();
  std::u16string error() const;

 private:
  void post_progress(HWND dialog);  // under the lock
  std::atomic<bool> cancel_{false};
  mutable std::mutex lock_;
  HINTERNET root_ = nullptr;
  Progress progress_;
  bool progress_posted_ = false;
  std::u16string error_;
};

// The worker: the files of UpdateReplyValues into the update folder, then the end posted to
// the dialog; UpdateReplyValues is emptied when it ends.
void UpdateDownloadThread(HWND dialog, UpdateDownloadLink& link);

namespace test {
// Hears every progress text and bar position the dialog shows (on the dialog's thread).
void SetDownloadProgressObserver(std::function<void(const std::u16string& text, int permille)> observer);
}  // namespace test

}  // namespace tovrane::shell
