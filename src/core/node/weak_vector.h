// Vectors of weak references (the shown menus, a camp system's child lists): they never keep a
// node alive, and their expired entries go only by an explicit pass.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace tovrane::ptr_container {

// Moves the live entries of [first, last) to the front in their order and returns the new end;
// the caller erases the tail.
template <class Iterator>
Iterator remove_expired_weak(const Iterator first, const Iterator last) {
  return std::remove_if(first, last, [](const auto& entry) { return entry.expired(); });
}

// The last entry still alive, from the back; empty when none is.
template <class T>
std::shared_ptr<T> last_live_entry(const std::vector<std::weak_ptr<T>>& entries) {
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (std::shared_ptr<T> live = entry->lock()) return live;
  }
  return {};
}

}  // namespace tovrane::ptr_container
