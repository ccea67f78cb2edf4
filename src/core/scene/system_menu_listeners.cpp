// The listener list, in registration order.
#include "core/scene/system_menu_listeners.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tovrane {
namespace {

std::vector<std::pair<system_menu_listener_t, void*>>& Listeners() {
  static std::vector<std::pair<system_menu_listener_t, void*>> listeners;
  return listeners;
}

}  // namespace

bool add_system_menu_listener(const system_menu_listener_t listener, void* const user) {
  Listeners().emplace_back(listener, user);
  return true;
}

bool remove_system_menu_listener(const system_menu_listener_t listener, void* const user) {
  auto& listeners = Listeners();
  const auto found = std::find(listeners.begin(), listeners.end(), std::pair{listener, user});
  if (found == listeners.end()) return false;
  listeners.erase(found);
  return true;
}

void notify_system_menu_listeners(const bool opening) {
  // A copy: a listener may register or remove listeners.
  const auto listeners = Listeners();
  for (const auto& [listener, user] : listeners) listener(user, opening);
}

}  // namespace tovrane
