// The handle table: handle values are small counters, never reused while the process runs.
#include <unordered_map>

#include "platform/kernel/kernel_object.h"

namespace {
// Maps handle values to shared kernel objects under one mutex. Registering puts a reference in the
// table, a lookup hands out another, and closing takes the table's own away, so an object looked
// up before the close lives until its last user lets go. The wait mutex and signal are separate
// from the table lock.
std::mutex table_mutex;
// Values step by 4: the first handles are 0x1000, 0x1004 and 0x1008.
std::uintptr_t next_handle = 0x1000;
std::unordered_map<std::uintptr_t, std::shared_ptr<platform::KernelObject>>& table() {
  static std::unordered_map<std::uintptr_t, std::shared_ptr<platform::KernelObject>> objects;
  return objects;
}
}  // namespace

namespace platform {
HANDLE RegisterObject(std::shared_ptr<KernelObject> object) {
  std::lock_guard lock(table_mutex);
  const std::uintptr_t value = next_handle;
  next_handle += 4;
  table().emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupObject(HANDLE handle) {
  std::lock_guard lock(table_mutex);
  const auto found = table().find(reinterpret_cast<std::uintptr_t>(handle));
  return found == table().end() ? nullptr : found->second;
}

std::mutex& WaitMutex() {
  static std::mutex mutex;
  return mutex;
}
std::condition_variable& WaitSignal() {
  static std::condition_variable signal;
  return signal;
}
}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<platform::KernelObject> object;
  {
    std::lock_guard lock(table_mutex);
    const auto found = table().find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == table().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Keeps the object alive past the erase; a destructor that closed another handle under the
    // non-recursive table_mutex would deadlock.
    object = std::move(found->second);
    table().erase(found);
  }
  object.reset();  // the object's own clean-up runs outside the table lock
  return TRUE;
}

namespace platform::test {
int OpenHandleCount() {
  std::lock_guard lock(table_mutex);
  return static_cast<int>(table().size());
}
}  // namespace platform::test
