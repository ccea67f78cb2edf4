// The listener list: entries stamped with the generation of the last notice that called them,
// so that a walk restarted after a change of the list skips whoever was called already.
#include "core/scene/system_menu_listeners.h"

#include <algorithm>
#include <cstdint>
#include <list>

namespace tovrane {
namespace {

struct entry_t {
  toplevel_listener_t function;
  void* user;
  std::uint32_t generation;
};

struct listeners_t {
  std::list<entry_t> entries;
  std::uint32_t generation = 0;
  // Moves on with every change of the list: a walk compares it around each call, so that a
  // notice sent from inside a listener cannot hide a change from the walk it interrupted.
  std::uint64_t changes = 0;
};

listeners_t& Listeners() {
  static listeners_t listeners;
  return listeners;
}

// One walk in the notice's direction; false when a listener changed the list (the walk starts
// again, since the iterator may be gone).
template <class Iterator>
bool Walk(Iterator it, const Iterator end, const std::uint32_t g, const bool opened, const bool final) {
  listeners_t& l = Listeners();
  for (; it != end; ++it) {
    if (it->generation == g) continue;
    it->generation = g;
    const toplevel_listener_t function = it->function;
    const std::uint64_t before = l.changes;
    function(opened, final, it->user);
    if (l.changes != before) return false;
  }
  return true;
}

}  // namespace

void add_toplevel_listener(const toplevel_listener_t listener, void* const user) {
  listeners_t& l = Listeners();
  // A new entry carries generation 0 and the counter never hands out 0 while it is
  // running: a listener added during a notice is called by the same notice.
  l.entries.push_back({listener, user, 0});
  ++l.changes;
}

bool remove_toplevel_listener(const toplevel_listener_t listener, void* const user) {
  listeners_t& l = Listeners();
  const auto found = std::find_if(l.entries.begin(), l.entries.end(), [&](const entry_t& e) {
    return e.function == listener && e.user == user;
  });
  if (found == l.entries.end()) return false;
  l.entries.erase(found);
  ++l.changes;
  return true;
}

void notify_toplevel_listeners(const bool opened, const bool final) {
  listeners_t& l = Listeners();
  if (l.entries.empty()) return;
  if (++l.generation == 0) ++l.generation;
  const std::uint32_t g = l.generation;
  for (;;) {
    const bool done = opened ? Walk(l.entries.begin(), l.entries.end(), g, opened, final)
                             : Walk(l.entries.rbegin(), l.entries.rend(), g, opened, final);
    if (done) return;
  }
}

}  // namespace tovrane
