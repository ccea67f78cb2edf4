// Events: a flag under the wait mutex; setting one wakes every waiter to look again.
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/sync.h"

namespace {
// Keeps manual-reset and auto-reset events as kernel objects behind handles. SetEvent and
// ResetEvent look the handle up as an Event and change its flag under the wait mutex; Acquired
// clears the flag of an auto-reset event and leaves a manual-reset one set. A name given to the
// create calls is ignored, so each call makes a separate event.
class Event final : public platform::KernelObject {
 public:
  Event(bool manual, bool initial) : manual_(manual), set_(initial) {}
  bool Waitable() const override { return true; }
  bool Signaled() const override { return set_; }
  void Acquired() override {
    if (!manual_) set_ = false;
  }
  void Set(bool value) { set_ = value; }

 private:
  bool manual_;
  bool set_;
};

BOOL change(HANDLE handle, bool value) {
  const auto event = platform::LookupAs<Event>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(platform::WaitMutex());
    event->Set(value);
  }
  // Sent after the lock is released, so a woken thread need not block on it.
  if (value) platform::WaitSignal().notify_all();
  return TRUE;
}
}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCWSTR) {
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterObject(std::make_shared<Event>(manual_reset != FALSE, initial_state != FALSE));
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state, LPCSTR) {
  return CreateEventW(security, manual_reset, initial_state, nullptr);
}

BOOL SetEvent(HANDLE event) { return change(event, true); }
BOOL ResetEvent(HANDLE event) { return change(event, false); }
