// Threads on std::thread, detached: the handle object outlives the thread's function and is
// signalled when it returns. Thread ids are small numbers given out in order.
#include <atomic>
#include <thread>

#include "platform/kernel/kernel_object.h"
#include "platform/kernel/sync.h"

namespace {
// Starts threads on std::thread and gives callers a handle they can wait on, resume or query.
// start_thread is the shared path behind CreateThread and _beginthreadex: it registers a Thread
// object, then launches a lambda that waits out any suspension, runs the function and records its
// exit code. The Thread's state is guarded by the platform's wait mutex, and changes that waiters
// care about are announced on the wait signal. Ids come from one counter, whether a thread was
// started here or asks for its id first.
std::atomic<DWORD> next_thread_id{1};
thread_local DWORD current_thread_id = 0;

class Thread final : public platform::KernelObject {
 public:
  explicit Thread(DWORD id) : id_(id) {}
  bool Waitable() const override { return true; }
  bool Signaled() const override { return finished_; }
  DWORD id() const { return id_; }

  // Both under the wait mutex.
  bool finished_ = false;
  bool suspended_ = false;
  // Stays STILL_ACTIVE until the function returns, so GetExitCodeThread on a running thread
  // succeeds with that value.
  DWORD exit_code_ = STILL_ACTIVE;
  int priority_ = 0;

 private:
  DWORD id_;
};

template <class Start>
HANDLE start_thread(Start start, DWORD flags, DWORD* id_out) {
  const DWORD id = next_thread_id++;
  auto thread = std::make_shared<Thread>(id);
  thread->suspended_ = (flags & CREATE_SUSPENDED) != 0;
  // The lambda holds its own shared_ptr, so the object lives until the thread is done even if the
  // caller closes the handle early.
  const HANDLE handle = platform::RegisterObject(thread);
  try {
    std::thread([thread, start, id] {
      current_thread_id = id;
      {
        std::unique_lock lock(platform::WaitMutex());
        // A thread not created suspended finds the predicate true and goes straight on.
        platform::WaitSignal().wait(lock, [&] { return !thread->suspended_; });
      }
      const DWORD code = start();
      // Signalled under the lock: once a waiter sees the thread finished, the thread touches the
      // wait signal no more (the program may be ending and destroying it).
      std::lock_guard lock(platform::WaitMutex());
      thread->exit_code_ = code;
      thread->finished_ = true;
      platform::WaitSignal().notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // std::thread throws when the system cannot start a thread; the handle registered above must
    // then be given back. The id is used up.
    CloseHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (id_out) *id_out = id;
  return handle;
}
}  // namespace

DWORD GetCurrentThreadId() {
  // Zero means no id yet, as in a thread not started here; it takes the next number once and keeps
  // it.
  if (current_thread_id == 0) current_thread_id = next_thread_id++;
  return current_thread_id;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return start_thread([start, parameter] { return start(parameter); }, flags, thread_id);
}

std::uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* parameter, unsigned flags,
                              unsigned* thread_id) {
  if (!start) return 0;
  DWORD id = 0;
  const HANDLE handle = start_thread([start, parameter] { return static_cast<DWORD>(start(parameter)); }, flags, &id);
  if (thread_id) *thread_id = id;
  return reinterpret_cast<std::uintptr_t>(handle);
}

DWORD ResumeThread(HANDLE handle) {
  const auto thread = platform::LookupAs<Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  DWORD previous;
  {
    std::lock_guard lock(platform::WaitMutex());
    // Suspension is a flag, not a count: the first resume of a suspended thread returns 1, later
    // ones 0.
    previous = thread->suspended_ ? 1 : 0;
    thread->suspended_ = false;
  }
  // All waits share this signal, so waking just one waiter could miss the suspended thread.
  platform::WaitSignal().notify_all();
  return previous;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exit_code) {
  const auto thread = platform::LookupAs<Thread>(handle);
  if (!thread || !exit_code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(platform::WaitMutex());
  *exit_code = thread->exit_code_;
  return TRUE;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
  const auto thread = platform::LookupAs<Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(platform::WaitMutex());
  thread->priority_ = priority;
  return TRUE;
}
