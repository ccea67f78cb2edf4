// The system menu's current caller, locked and replaced under one lock.
#include "app/dialogs/top_level_caller.h"

#include <mutex>

namespace tovrane::shell {
namespace {
std::mutex caller_lock;
std::weak_ptr<TopLevelCaller>& current_caller() {
  static std::weak_ptr<TopLevelCaller> value;
  return value;
}
}  // namespace

std::shared_ptr<TopLevelCaller> LockTopLevelCaller() {
  std::lock_guard hold(caller_lock);
  return current_caller().lock();
}

void SetTopLevelCaller(std::weak_ptr<TopLevelCaller> caller) {
  std::lock_guard hold(caller_lock);
  current_caller() = std::move(caller);
}

}  // namespace tovrane::shell
