// SIGTERM and SIGINT: the handler stores a flag (a lock-free atomic, safe in a handler); the
// receiving thread's pump turns it into a posted message. An open modal dialog gets WM_CLOSE (it
// cancels); otherwise the signal ends the session of the newest top-level window: WM_ENDSESSION,
// which a program answers without asking anything (nobody may be there to answer).
//
// A blocking call that shows a box in a process of its own (SDL's message box forks one, or
// starts a helper) runs no pump: while it runs, the handler kills that process, so that the call
// returns. The box's process is known through a page shared with it: the fork handler of the
// child writes its id there, and stops at once when the parent's request came first; whichever
// of the two stores comes last, the other side sees it.
#include "platform/windows/close_requests.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <new>

#include "platform/dialogs/dialogs.h"
#include "platform/kernel/sync.h"
#include "platform/windows/display_loss.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
std::atomic<bool> close_requested{false};
std::atomic<DWORD> receiving_thread{0};
std::atomic<unsigned> dialog_closes{0};
static_assert(std::atomic<bool>::is_always_lock_free);

// Lives in a page shared with the forked box process.
struct BoxProcess {
  std::atomic<pid_t> pid{0};
  std::atomic<bool> ending{false};
};
static_assert(std::atomic<pid_t>::is_always_lock_free);
std::atomic<BoxProcess*> watched_box{nullptr};  // while a box call runs
pthread_t box_thread{};                           // the thread that makes the call

extern "C" void OnCloseSignal(int) {
  close_requested.store(true);
  platform::NoteClosing();  // a display lost from here on ends the program as this close will (a lock-free store)
  if (BoxProcess* const box = watched_box.load()) {
    box->ending.store(true);
    if (const pid_t pid = box->pid.load(); pid > 0) ::kill(pid, SIGKILL);
  }
}

// In every forked child: the box call's own child records itself, or ends when the request came
// first.
extern "C" void OnForkedChild() {
  BoxProcess* const box = watched_box.load();
  if (!box || !pthread_equal(pthread_self(), box_thread)) return;
  box->pid.store(::getpid());
  if (box->ending.load()) ::_exit(1);
}

BoxProcess* SharedBoxRecord() {
  static BoxProcess* const record = []() -> BoxProcess* {
    if (pthread_atfork(nullptr, nullptr, OnForkedChild) != 0) return nullptr;
    void* const page = ::mmap(nullptr, sizeof(BoxProcess), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? nullptr : new (page) BoxProcess;
  }();
  return record;
}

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
    dialog_closes.fetch_add(1);
    PostMessageW(target, WM_CLOSE, 0, 0);
  } else {
    PostMessageW(target, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
  }
}

bool close_request_pending() { return close_requested.load(); }
unsigned dialogs_closed_by_requests() { return dialog_closes.load(); }
void renew_close_request() { close_requested.store(true); }

int run_box_ending_on_close(const std::function<int()>& show) {
  BoxProcess* const box = SharedBoxRecord();
  if (!box) return show();
  box->pid.store(0);
  box->ending.store(false);
  box_thread = pthread_self();
  watched_box.store(box);
  const int result = show();
  watched_box.store(nullptr);
  box->pid.store(0);
  return result;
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
