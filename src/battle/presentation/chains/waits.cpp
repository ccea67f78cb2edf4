// The waits' steps, the facade's makers of them and the drive-idle waiter.
#include "battle/presentation/chains/waits.h"

#include <functional>
#include <utility>

#include "battle/presentation/facade/interface.h"
#include "battle/system/battle_queue.h"
#include "core/node/pre_shared.h"
#include "core/node/suicider.h"
#include "core/scene/core.h"

namespace tovrane::Interface {

// Time left over in the last step is dropped: a wait of 0.05 s in steps of 0.02 s goes to about
// 0.03, 0.01 and -0.01, and ends in the third step.
void wait_time_t::advance(const advancer::state_t& state) {
  if (!(gate ? state.running : state.focused)) return;
  remaining -= state.delta;
  if (!(remaining > 0.0)) lock_and_finish();  // a NaN wait is one of no time
}

void wait_watch_t::advance(const advancer::state_t& state) {
  if (state.running && watched.expired()) lock_and_finish();
}

// With A live and B dead, B is dropped and A is waited for. With A dead and B live, both stay
// until B dies, and then both go in one step. An empty list ends the wait in the first live step.
void waits_watch_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  while (!watched.empty() && watched.back().expired()) watched.pop_back();
  if (watched.empty()) lock_and_finish();
}

void wait_adv_t::advance(const advancer::state_t& state) {
  // Tests the focused flag, not the running one, so this wait can end in a step in which the live
  // waits stand still.
  if (state.focused && owner->battle_queue->count == 0) lock_and_finish();
}

namespace {

// Calls its function once, in the first step in which the facade's first container is idle (or
// gone with the presentation), and then leaves the core.
class wait_drive_t : public suicider::node_t, public advancer::node_t {
 public:
  wait_drive_t(const std::weak_ptr<wait_drive_t>& self, const interface_t& facade, std::function<void()> fn)
      : advancer::node_t(wait_drive_priority), owner(facade.owner), fn(std::move(fn)) {
    // `self` must already lock inside the constructor, which is why the object is made through
    // `pre_shared::make`. Adoption into the holder list keeps it alive when the caller drops the
    // returned handle.
    const std::shared_ptr<wait_drive_t> me = self.lock();
    facade.core->advance_list().add(me);
    suicider::adopt(facade.core->holder_list(), me);
  }

  // The step's flags and time are ignored, so the check is made in each step this node is given.
  void advance(const advancer::state_t& /*state*/) override {
    // The presentation is locked only for the check and released before the function is called.
    // When it is gone, control falls through and the function still runs.
    if (const std::shared_ptr<implement_t> presentation = owner.lock()) {
      if (presentation->pre_root->list().has_running()) return;
    }
    // The function is taken out of the member first, so a nested advance during the call would
    // find nothing left to call.
    const std::function<void()> call = std::exchange(fn, nullptr);
    if (call) call();
    suicide();
  }

  std::weak_ptr<implement_t> owner;
  std::function<void()> fn;
};

}  // namespace

std::shared_ptr<driver::node_t> interface_t::wait_time(const double seconds) const {
  // The true gate makes this a wait in live steps.
  return std::make_shared<wait_time_t>(*impl, seconds, true);
}

std::shared_ptr<driver::node_t> interface_t::wait_watch(std::weak_ptr<const void> watched) const {
  return std::make_shared<wait_watch_t>(*impl, std::move(watched));
}

std::shared_ptr<driver::node_t> interface_t::waits_watch(std::vector<std::weak_ptr<const void>> watched) const {
  return std::make_shared<waits_watch_t>(*impl, std::move(watched));
}

std::shared_ptr<driver::node_t> interface_t::wait_adv() const { return std::make_shared<wait_adv_t>(*impl); }

std::shared_ptr<void> interface_t::wait_drive(std::function<void()> fn) const {
  return pre_shared::make<wait_drive_t>(*this, std::move(fn));
}

}  // namespace tovrane::Interface
