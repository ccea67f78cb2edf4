// The general holders' registration and release.
#include "core/services/general_holders.h"

#include "core/scene/core.h"

namespace tovrane::general {
namespace detail {

base_holder_t::base_holder_t(const std::weak_ptr<base_holder_t>& self, core::core_t& core) : advancer::node_t(0) {
  const std::shared_ptr<base_holder_t> me = self.lock();
  core.advance_list().add(me);
  suicider::adopt(core.holder_list(), me);
}

holder_t::holder_t(const std::weak_ptr<holder_t>& self, core::core_t& core, std::shared_ptr<void> object)
    : base_holder_t(self, core) {
  objects_.reserve(1);
  objects_.push_back(std::move(object));
}

void holder_t::let_go() {
  std::vector<std::shared_ptr<void>> released = std::move(objects_);
  objects_.clear();
  released.clear();
  suicide();
}

}  // namespace detail

unsell_t::unsell_t(const std::weak_ptr<unsell_t>& self, core::core_t& core, const double seconds,
                   std::shared_ptr<void> object)
    : holder_t(self, core, std::move(object)), remaining(seconds) {}

void unsell_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  remaining -= state.delta;
  if (!(remaining > 0.0)) let_go();
}

watcher_1_t::watcher_1_t(const std::weak_ptr<watcher_1_t>& self, core::core_t& core,
                         std::weak_ptr<const void> watched, std::shared_ptr<void> object)
    : holder_t(self, core, std::move(object)), watched(std::move(watched)) {}

void watcher_1_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  if (watched.expired()) let_go();
}

}  // namespace tovrane::general
