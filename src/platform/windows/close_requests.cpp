// SIGTERM and SIGINT: the handler stores a flag (a lock-free atomic, safe in a handler); the
// receiving thread's pump turns it into a posted message. An open modal dialog gets WM_CLOSE (it
// cancels); otherwise the signal ends the session of the newest top-level window: WM_ENDSESSION,
// which a program answers without asking anything (nobody may be there to answer).
#include "platform/windows/close_requests.h"

#include <atomic>
#include <csignal>

#include "platform/dialogs/dialogs.h"
#include "platform/kernel/sync.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
std::atomic<bool> close_requested{false};
std::atomic<DWORD> receiving_thread{0};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnCloseSignal(int) { close_requested.store(true); }

bool CanReceive(const Window& w, const ThreadQueue& queue) {
  return !w.parent && !w.message_only && w.visible && w.enabled && !w.destroying && w.queue.get() == &queue;
}

// The open modal dialog (the newest enabled dialog), else the newest enabled top-level window
// without an owner. Handles grow in creation order.
HWND ForemostWindow(const ThreadQueue& queue, bool& is_dialog) {
  HWND dialog = nullptr, window = nullptr;
  for (const auto& w : all_windows()) {
    if (!CanReceive(*w, queue)) continue;
    if (class_name_matches(*w->window_class, WC_DIALOG)) {
      if (!dialog || w->handle > dialog) dialog = w->handle;
    } else if (!w->owner && (!window || w->handle > window)) {
      window = w->handle;
    }
  }
  is_dialog = dialog != nullptr;
  return dialog ? dialog : window;
}
}  // namespace

void deliver_close_request(ThreadQueue& queue) {
  if (!close_requested.load(std::memory_order_relaxed) || queue.thread_id != receiving_thread.load()) return;
  bool dialog = false;
  const HWND target = ForemostWindow(queue, dialog);
  if (!target) return;  // kept until a window can take it
  close_requested.store(false);
  if (dialog) {
    PostMessageW(target, WM_CLOSE, 0, 0);
  } else {
    PostMessageW(target, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
  }
}
}  // namespace platform::win

namespace platform {
using win::close_requested;
using win::receiving_thread;
using win::OnCloseSignal;

void ReceiveCloseRequests() {
  receiving_thread.store(GetCurrentThreadId());
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
}  // namespace platform

namespace platform::test {
void RequestClose() { close_requested.store(true); }
}  // namespace platform::test

