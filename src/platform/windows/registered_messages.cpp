// Registered window messages: one number per name for the process.
#include <map>
#include <mutex>
#include <string>

#include "platform/windows/registered_messages.h"

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) return 0;
  static std::mutex lock;
  static std::map<std::u16string, UINT> numbers;
  std::lock_guard hold(lock);
  const auto [entry, added] = numbers.try_emplace(name, static_cast<UINT>(0xC000 + numbers.size()));
  return entry->second;
}
