// WaitForSingleObject and WaitForMultipleObjects over the one wait mutex and signal.
#include <chrono>
#include <vector>

#include "platform/kernel/kernel_object.h"
#include "platform/kernel/sync.h"

// Waits on up to MAXIMUM_WAIT_OBJECTS handles and tells the caller which one ended the wait. The
// handles are resolved to shared pointers first, which keep the objects alive if a handle is
// closed meanwhile, and a predicate is then tested under the shared wait mutex at each wake-up.
// WaitForSingleObject is the one-handle case.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<platform::KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = platform::LookupObject(handles[i]);
    if (!object || !object->Waitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  // Stands unless the predicate succeeds. A timeout of 0 tests it once and returns.
  DWORD result = WAIT_TIMEOUT;
  const auto ready = [&] {
    if (wait_all) {
      for (const auto& object : objects)
        if (!object->Signaled()) return false;
      // Acquires only after all were seen signalled, so a failed check takes none of them.
      for (const auto& object : objects) object->Acquired();
      result = WAIT_OBJECT_0;
      return true;
    }
    // The lowest signalled index wins and only that object is acquired: if 1 and 2 are ready, the
    // result is WAIT_OBJECT_0 + 1.
    for (DWORD i = 0; i < count; ++i) {
      if (objects[i]->Signaled()) {
        objects[i]->Acquired();
        result = WAIT_OBJECT_0 + i;
        return true;
      }
    }
    return false;
  };
  std::unique_lock lock(platform::WaitMutex());
  if (milliseconds == INFINITE) {
    platform::WaitSignal().wait(lock, ready);
  } else {
    platform::WaitSignal().wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
  }
  const bool acquired_several = wait_all && result == WAIT_OBJECT_0 && count > 1;
  lock.unlock();
  if (acquired_several) platform::WaitSignal().notify_all();
  return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}
