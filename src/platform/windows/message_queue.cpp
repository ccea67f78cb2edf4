// The per-thread message queue: sending, posting, fetching in Windows' order and dispatching.
// Fetch order: sent messages from other threads (handled in place), posted messages, input,
// WM_QUIT, WM_PAINT, then the earliest due timer.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <unordered_map>

#include "platform/input/keyboard.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/sync.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
// Guards the map below, which finds a queue from a thread id. The map holds weak pointers, so a
// listing keeps no queue alive: the thread's holder owns it, and windows share it through their
// queue member.
std::mutex queues_mutex;
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>& queues() {
  static std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> map;
  return map;
}

// Unlists the queue when its thread ends. A window can keep the ThreadQueue object alive after
// that, so it is the missing map entry that tells find_queue, and through it the wait in
// SendMessageW, that nobody will answer any more.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    std::lock_guard lock(queues_mutex);
    queues().erase(queue->thread_id);
  }
};
thread_local QueueHolder holder;

// Two zeros mean no filter. Otherwise both ends count: 0x0100 to 0x0109 passes WM_KEYDOWN and
// WM_UNICHAR but not WM_INPUT at 0x00FF, and a low above the high passes nothing.
bool in_range(UINT message, UINT low, UINT high) {
  if (low == 0 && high == 0) return true;
  return message >= low && message <= high;
}

bool is_window_or_child(HWND candidate, HWND filter) {
  for (HWND at = candidate; at; at = GetParent(at))
    if (at == filter) return true;
  return false;
}

// A null filter passes window and thread messages alike. HWND_THREAD_MESSAGES is a marker and no
// real window, so it must be tested before the walk up the parents.
bool matches(const MSG& msg, HWND filter, UINT low, UINT high) {
  if (!in_range(msg.message, low, high)) return false;
  if (filter == nullptr) return true;
  if (filter == HWND_THREAD_MESSAGES) return msg.hwnd == nullptr;
  return msg.hwnd && is_window_or_child(msg.hwnd, filter);
}

DWORD now_ms() { return timeGetTime(); }

MSG make_msg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = now_ms();
  return msg;
}

// Handles every message other threads sent to this one; answers whether any was handled.
bool handle_incoming_sent(ThreadQueue& queue) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> item;
    {
      // The lock covers only the removal. The procedure called below may send, post or peek, which
      // takes this mutex again; a nested run of this function may then answer the remaining
      // messages first.
      std::lock_guard lock(queue.mutex);
      if (queue.sent.empty()) return any;
      item = queue.sent.front();
      queue.sent.pop_front();
    }
    // Makes InSendMessage answer TRUE inside the procedure. It is a count because handling one
    // sent message can lead to handling another.
    ++queue.send_depth;
    const LRESULT result = call_procedure(item->window, item->message, item->wParam, item->lParam);
    --queue.send_depth;
    {
      // The sender tests done under this same mutex, so it sees the result together with done, and
      // the wake-up cannot slip in between its test and its wait.
      std::lock_guard lock(queue.mutex);
      item->result = result;
      item->done = true;
    }
    queue.wake.notify_all();
    any = true;
  }
}

// Searches from the front, so the oldest match wins and the messages passed over keep their
// places. The caller must hold the queue's mutex.
bool take_from(std::deque<MSG>& list, MSG* out, HWND filter, UINT low, UINT high, bool remove) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!matches(*it, filter, low, high)) continue;
    *out = *it;
    if (remove) list.erase(it);
    return true;
  }
  return false;
}

// WM_PAINT is never stored by this function's callers: it is made here from the window's
// needs_paint flag. The flag is left set even when the caller asked for removal, so WM_PAINT comes
// back with later fetches until the flag is cleared elsewhere.
bool take_paint(ThreadQueue& queue, MSG* out, HWND filter, UINT low, UINT high) {
  if (!in_range(WM_PAINT, low, high) || filter == HWND_THREAD_MESSAGES) return false;
  std::lock_guard lock(window_mutex());
  for (const auto& window : all_windows()) {
    if (window->queue.get() != &queue || !window->needs_paint || !window->visible) continue;
    if (filter && !is_window_or_child(window->handle, filter)) continue;
    *out = make_msg(window->handle, WM_PAINT, 0, 0);
    return true;
  }
  return false;
}

// A due timer becomes a WM_TIMER only at the moment of fetching, so a slow program does not pile
// them up. The earliest due timer wins, and of two due at the same instant the one created first.
bool take_timer(ThreadQueue& queue, MSG* out, HWND filter, UINT low, UINT high, bool remove) {
  if (!in_range(WM_TIMER, low, high)) return false;
  const std::int64_t now = ClockNanoseconds();
  std::lock_guard lock(queue.mutex);
  Timer* best = nullptr;
  for (auto& timer : queue.timers) {
    if (timer.due_ns > now) continue;
    MSG candidate{};
    candidate.hwnd = timer.window;
    candidate.message = WM_TIMER;
    if (!matches(candidate, filter, low, high)) continue;
    if (!best || timer.due_ns < best->due_ns || (timer.due_ns == best->due_ns && timer.order < best->order))
      best = &timer;
  }
  if (!best) return false;
  *out = make_msg(best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->procedure));
  // The next due time counts from now, not from the one that passed. A 100 ms timer set at 0 and
  // first fetched at 350 ms gives one message and is next due at 450. Without removal it stays due
  // and is found again.
  if (remove) best->due_ns = now + static_cast<std::int64_t>(best->elapse_ms) * 1'000'000;
  return true;
}

// One pass over all sources, without waiting. The three calls at the top run before the queue is
// locked, since handle_incoming_sent takes the same mutex and runs window procedures. Painting and
// timers come last and take the locks they need themselves.
bool peek_once(ThreadQueue& queue, MSG* msg, HWND filter, UINT low, UINT high, UINT flags) {
  const bool remove = (flags & PM_REMOVE) != 0;
  pump_screen_events();
  deliver_close_request(queue);
  handle_incoming_sent(queue);
  {
    std::lock_guard lock(queue.mutex);
    if (take_from(queue.posted, msg, filter, low, high, remove)) return true;
    if (take_from(queue.input, msg, filter, low, high, remove)) {
      // post_input left the key change in lPrivate. Applying it only on removal keeps the key
      // state in step with the messages the program has taken. A mere peek clears lPrivate in the
      // caller's copy alone, so the queued message still carries the change.
      if (remove) apply_key_change(msg->lPrivate);
      msg->lPrivate = 0;
      return true;
    }
    // The window filter is not asked, so a loop that fetches for a single window still gets its
    // WM_QUIT. The flag is looked at only after no posted or input message matched.
    if (queue.quit && in_range(WM_QUIT, low, high)) {
      *msg = make_msg(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quit_code), 0);
      if (remove) queue.quit = false;
      return true;
    }
  }
  if (take_paint(queue, msg, filter, low, high)) return true;
  return take_timer(queue, msg, filter, low, high, remove);
}
}  // namespace

// Creates the queue on the thread's first need of one. The holder belongs to the thread and is
// tested without a lock; only the shared map needs it.
std::shared_ptr<ThreadQueue> current_queue() {
  if (!holder.queue) {
    auto queue = std::make_shared<ThreadQueue>();
    queue->thread_id = MessageThreadId();
    std::lock_guard lock(queues_mutex);
    queues()[queue->thread_id] = queue;
    holder.queue = queue;
  }
  return holder.queue;
}

// Gives null for a thread that has not yet needed a queue and for one that has ended.
std::shared_ptr<ThreadQueue> find_queue(DWORD thread_id) {
  std::lock_guard lock(queues_mutex);
  const auto it = queues().find(thread_id);
  return it == queues().end() ? nullptr : it->second.lock();
}

// Adds to the input list, so the message is fetched after matching posted ones, even older input
// after newer posts. A window that no longer exists drops the message; a null window means the
// calling thread.
void post_input(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD key_state_change) {
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    const auto target = find_window_quiet(window);
    if (!target) return;
    std::lock_guard lock(window_mutex());
    // The copied pointer keeps the queue alive for the push below, even if the window goes away
    // once this lock is released.
    queue = target->queue;
  } else {
    queue = current_queue();
  }
  MSG msg = make_msg(window, message, wParam, lParam);
  msg.lPrivate = key_state_change;
  GetCursorPos(&msg.pt);
  {
    std::lock_guard lock(queue->mutex);
    queue->input.push_back(msg);
  }
  queue->wake.notify_all();
}

// Calls the procedure at once for a window of the calling thread. For another thread's window it
// posts instead, so the caller does not wait for that thread.
void notify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto target = find_window_quiet(window);
  if (!target) return;
  if (target->queue == current_queue())
    call_procedure(window, message, wParam, lParam);
  else
    PostMessageW(window, message, wParam, lParam);
}

namespace {
// A procedure of a narrow class gets its text messages with narrow text.
LRESULT call_narrow(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      // The converted text lives only until the procedure returns. A null lParam is passed on as
      // null, not as empty text.
      const std::string text = to_utf8(copy_text(reinterpret_cast<LPCWSTR>(lParam)));
      return procedure(window, message, wParam, reinterpret_cast<LPARAM>(lParam ? text.c_str() : nullptr));
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (!out || wParam == 0) return 0;
      // One UTF-16 unit needs at most three UTF-8 bytes. Room for 4 units therefore gives a buffer
      // of 13 bytes, and of the converted text at most 3 units are copied back, followed by the
      // terminator.
      std::string narrow(wParam * 3 + 1, '\0');
      procedure(window, message, narrow.size(), reinterpret_cast<LPARAM>(narrow.data()));
      const std::u16string wide = from_utf8(narrow.c_str());
      const std::size_t count = std::min<std::size_t>(wide.size(), wParam - 1);
      std::copy_n(wide.data(), count, out);
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_NCCREATE:
    case WM_CREATE: {
      CREATESTRUCTW create = *reinterpret_cast<CREATESTRUCTW*>(lParam);
      const std::string name = to_utf8(copy_text(create.lpszName));
      const std::string class_name = to_utf8(copy_text(create.lpszClass));
      // The narrow structure has the same layout with narrow text pointers.
      if (create.lpszName) create.lpszName = reinterpret_cast<LPCWSTR>(name.c_str());
      // The structure points into the local strings, so they must live through the call. A class
      // given as an atom is a number and not a text pointer, and goes through unchanged.
      if (create.lpszClass && !IS_INTRESOURCE(create.lpszClass)) create.lpszClass = reinterpret_cast<LPCWSTR>(class_name.c_str());
      return procedure(window, message, wParam, reinterpret_cast<LPARAM>(&create));
    }
    default: return procedure(window, message, wParam, lParam);
  }
}
}  // namespace

// The one way from here to a window's own procedure, for sent and dispatched messages alike. It
// copies what it needs under the window mutex and releases it before calling out, so other threads
// can use windows while a procedure runs. A window that is gone answers 0.
LRESULT call_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = nullptr;
  bool narrow = false;
  std::vector<MessageObserver> observers;
  {
    std::lock_guard lock(window_mutex());
    const auto target = find_window_quiet(window);
    if (!target) return 0;
    procedure = target->procedure;
    narrow = target->window_class->ansi;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) observers = target->observers;
  }
  // Observers see mouse messages before the procedure does, and also when the window has no
  // procedure. They work from a copied list, so the window's list may change during the calls.
  for (const auto& o : observers) {
    MSG seen{};
    seen.hwnd = window;
    seen.message = message;
    seen.wParam = wParam;
    seen.lParam = lParam;
    o.relay(o.observer, seen);
  }
  if (!procedure) return 0;
  return narrow ? call_narrow(procedure, window, message, wParam, lParam) : procedure(window, message, wParam, lParam);
}

}  // namespace platform::win

using namespace platform::win;

namespace platform {
DWORD MessageThreadId() { return GetCurrentThreadId(); }
}  // namespace platform

// A window of the calling thread is called directly, ahead of everything queued. For another
// thread's window the message goes into that thread's sent list and this thread waits until
// handle_incoming_sent there has answered it.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto target = find_window(window);
  if (!target) return 0;
  std::shared_ptr<ThreadQueue> queue;
  {
    std::lock_guard lock(window_mutex());
    queue = target->queue;
  }
  const auto own = current_queue();
  if (queue == own) {
    ++own->send_depth;
    const LRESULT result = call_procedure(window, message, wParam, lParam);
    --own->send_depth;
    return result;
  }
  // Shared between both threads: if the sender gives up below, the receiver can still write its
  // result into a living object.
  auto item = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam});
  {
    std::lock_guard lock(queue->mutex);
    queue->sent.push_back(item);
  }
  queue->wake.notify_all();
  // While waiting, answer what others send to this thread, so two threads sending to each
  // other do not lock up.
  for (;;) {
    {
      std::unique_lock lock(queue->mutex);
      // Waits on the receiver's queue, whose mutex guards done. The 2 ms limit lets the loop turn
      // to its own incoming messages and to the checks below.
      if (queue->wake.wait_for(lock, std::chrono::milliseconds(2), [&] { return item->done; }))
        return item->result;
    }
    handle_incoming_sent(*own);
    // A window whose thread has ended answers nothing, as on Windows.
    if (!IsWindow(window) || !find_queue(queue->thread_id)) return 0;
  }
}

// Returns without waiting for the message to be handled. A null window posts to the calling
// thread, and such a message passes the HWND_THREAD_MESSAGES filter.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    const auto target = find_window(window);
    if (!target) return FALSE;
    std::lock_guard lock(window_mutex());
    queue = target->queue;
  } else {
    queue = current_queue();
  }
  MSG msg = make_msg(window, message, wParam, lParam);
  GetCursorPos(&msg.pt);
  {
    std::lock_guard lock(queue->mutex);
    queue->posted.push_back(msg);
  }
  queue->wake.notify_all();
  return TRUE;
}

BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wParam, LPARAM lParam) {
  // The calling thread gets a queue made if it has none yet. Another thread must already have one,
  // or the call fails.
  const auto queue = thread_id == platform::MessageThreadId() ? current_queue() : find_queue(thread_id);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  MSG msg = make_msg(nullptr, message, wParam, lParam);
  {
    std::lock_guard lock(queue->mutex);
    queue->posted.push_back(msg);
  }
  queue->wake.notify_all();
  return TRUE;
}

// Sets a flag instead of queuing a message, so peek_once can hold WM_QUIT back behind posted
// messages and input. A second call before the fetch replaces the exit code.
void PostQuitMessage(int exit_code) {
  const auto queue = current_queue();
  std::lock_guard lock(queue->mutex);
  queue->quit = true;
  queue->quit_code = exit_code;
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove) {
  if (!msg) return FALSE;
  const auto queue = current_queue();
  // The result is built in a local, so the caller's MSG stays untouched when nothing is found.
  MSG found{};
  if (!peek_once(*queue, &found, window, filter_min, filter_max, remove)) return FALSE;
  *msg = found;
  queue->last_time = found.time;
  queue->last_point = found.pt;
  return TRUE;
}

// Repeats PeekMessageW with removal until something matches. The answer is 0 for WM_QUIT, 1 for
// other messages and -1 on bad arguments, so a loop that only tests for nonzero also runs on after
// an error.
BOOL GetMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max) {
  if (!msg) return -1;
  if (window && window != HWND_THREAD_MESSAGES && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  const auto queue = current_queue();
  while (!PeekMessageW(msg, window, filter_min, filter_max, PM_REMOVE)) {
    if (run_modeless_dialog_scripts()) continue;
    // Short waits keep timers, screen events and a test's hand-driven clock moving.
    std::unique_lock lock(queue->mutex);
    // A wake-up sent between the failed peek and this wait goes unnoticed; the short limit keeps
    // that from costing more than one brief wait.
    queue->wake.wait_for(lock, std::chrono::milliseconds(2));
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Peeks without removing, so the message that ends the wait is still there for the next fetch. It
// returns at once if one is already waiting.
BOOL WaitMessage() {
  MSG msg;
  const auto queue = current_queue();
  while (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    std::unique_lock lock(queue->mutex);
    queue->wake.wait_for(lock, std::chrono::milliseconds(2));
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // take_timer put the procedure given to SetTimer into lParam. It is called in place of the
    // window's procedure, which also lets timers without a window work.
    const auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
    procedure(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  if (!find_window(msg->hwnd)) return 0;
  return call_procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

DWORD GetMessageTime() { return current_queue()->last_time; }

// Packs x into the low and y into the high word. Negative coordinates survive as 16-bit values: x
// = -5 is stored as 0xFFFB and GET_X_LPARAM turns it back into -5.
DWORD GetMessagePos() {
  const POINT point = current_queue()->last_point;
  return MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

BOOL InSendMessage() { return current_queue()->send_depth > 0 ? TRUE : FALSE; }

// ---- Timers ----------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC procedure) {
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    const auto target = find_window(window);
    if (!target) return 0;
    std::lock_guard lock(window_mutex());
    queue = target->queue;
  } else {
    queue = current_queue();
  }
  // A request for 0 or 1 ms becomes 10 ms.
  elapse_ms = std::clamp(elapse_ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  const std::int64_t due = platform::ClockNanoseconds() + static_cast<std::int64_t>(elapse_ms) * 1'000'000;
  std::lock_guard lock(queue->mutex);
  auto& timers = queue->timers;
  // A thread timer whose id is not one of this thread's timers gets a new id.
  if (!window) {
    const bool known = std::any_of(timers.begin(), timers.end(),
                                   [&](const Timer& t) { return !t.window && t.id == id; });
    if (!known || id == 0) {
      static std::atomic<UINT_PTR> next_id{0x7FF0};
      // The counter is shared by all threads and raised before use, so the first id given out is
      // 0x7FF1. The caller must keep the returned id, as the one passed in is dropped.
      id = ++next_id;
    }
  }
  // Setting an existing timer again changes its interval and procedure and restarts its period. It
  // keeps its order, and so its place among timers due together.
  for (auto& timer : timers) {
    if (timer.window == window && timer.id == id) {
      timer.elapse_ms = elapse_ms;
      timer.procedure = procedure;
      timer.due_ns = due;
      return window ? (id ? id : 1) : id;
    }
  }
  timers.push_back(Timer{window, id, elapse_ms, procedure, due, queue->timer_order++});
  // Zero means failure to the caller, so a window timer with id 0 is reported as 1 while it stays
  // stored under 0.
  return window ? (id ? id : 1) : id;
}

// Window and id together name a timer, so the same id on another window, or on none, is left
// alone.
BOOL KillTimer(HWND window, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    const auto target = find_window_quiet(window);
    if (!target) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    std::lock_guard lock(window_mutex());
    queue = target->queue;
  } else {
    queue = current_queue();
  }
  std::lock_guard lock(queue->mutex);
  auto& timers = queue->timers;
  const auto it = std::find_if(timers.begin(), timers.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  // A WM_TIMER already taken out of the queue cannot be recalled, as on Windows.
  return TRUE;
}

namespace platform::test {
// A pending WM_QUIT, windows that need painting and due timers are not counted, since none of them
// is a stored message.
int PendingMessageCount() {
  const auto queue = current_queue();
  std::lock_guard lock(queue->mutex);
  return static_cast<int>(queue->sent.size() + queue->posted.size() + queue->input.size());
}

void ResetThreadQueue() {
  const auto queue = current_queue();
  std::lock_guard lock(queue->mutex);
  // The sent list is left alone: other threads wait for those answers. The timer list also holds
  // the timers of this thread's windows, so clearing it below stops them too.
  queue->posted.clear();
  queue->input.clear();
  queue->quit = false;
  queue->timers.clear();
}
}  // namespace platform::test
