// The general holders' registration and release.
#include "core/services/general_holders.h"

#include "core/scene/core.h"

namespace tovrane::general {
namespace detail {

// Keeps objects alive through shared ownership until a running step finds the time used up or the
// watched object gone. Each constructor ends by passing its locked `self` to `join`, so that
// handle must already be valid during construction; the scene's two lists then hold the node.
void base_holder_t::join(core::core_t& core, const std::shared_ptr<base_holder_t>& self) {
  core.advance_list().add(self);
  suicider::adopt(core.holder_list(), self);
}

holder_t::holder_t(std::shared_ptr<void> object) {
  objects_.reserve(1);
  objects_.push_back(std::move(object));
}

// Empties the member before the objects are destroyed, so a destructor that reaches this holder
// finds nothing left to release. `suicide` may end the holder, so no member may be touched after
// it.
void holder_t::let_go() {
  std::vector<std::shared_ptr<void>> released = std::move(objects_);
  objects_.clear();
  released.clear();
  suicide();
}

}  // namespace detail

unsell_t::unsell_t(const std::weak_ptr<unsell_t>& self, core::core_t& core, const double seconds,
                   std::shared_ptr<void> object)
    : holder_t(std::move(object)), remaining(seconds) {
  join(core, self.lock());
}

void unsell_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  remaining -= state.delta;
  if (!(remaining > 0.0)) let_go();
}

watcher_1_t::watcher_1_t(const std::weak_ptr<watcher_1_t>& self, core::core_t& core,
                         std::weak_ptr<const void> watched, std::shared_ptr<void> object)
    : holder_t(std::move(object)), watched(std::move(watched)) {
  join(core, self.lock());
}

void watcher_1_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  if (watched.expired()) let_go();
}

}  // namespace tovrane::general
