// The scene core's services to its objects: the waiting queue, the fast-forward booster, the
// settings callbacks and the start-up record.
#include <algorithm>

#include "core/scene/core.h"

namespace tovrane::core {

// Sub-steps its scene's frames while its time lasts; parks itself in the graveyard when done,
// so the core still sees it alive for the rest of the frame.
class core_t::advance_booster_t : public advancer::node_t,
                                   public suicider::node_t,
                                   public std::enable_shared_from_this<advance_booster_t> {
 public:
  advance_booster_t(core_t& core, const double seconds) : advancer::node_t(0), remaining(seconds), core_(core) {}

  void advance(const advancer::state_t& state) override {
    if (!state.running) return;
    remaining -= state.delta;
    if (remaining > 0.0) return;
    core_.graveyard().push_back(shared_from_this());
    suicide();
  }

  double remaining;

 private:
  core_t& core_;
};

void core_t::add_waiting(const std::weak_ptr<void>& waiting) {
  if (waiting.expired()) return;
  auto& queue = shared_state_->waiting;
  while (!queue.empty() && queue.front().expired()) queue.pop_front();
  while (!queue.empty() && queue.back().expired()) queue.pop_back();
  queue.push_back(waiting);
}

void core_t::boost(const double seconds) {
  const std::shared_ptr<advance_booster_t> running = booster_.lock();
  if (running && running->holder_list()) {
    running->remaining = std::max(running->remaining, seconds);
    return;
  }
  const auto booster = std::make_shared<advance_booster_t>(*this, seconds);
  advance_list_->add(booster);
  suicider::adopt(holder_list_, booster);
  booster_ = booster;
}

std::shared_ptr<int> core_t::add_callback(std::function<void()> call) {
  auto handle = std::make_shared<int>(0);
  while (!callbacks_.empty() && callbacks_.back().owner.expired()) callbacks_.pop_back();
  if (call) callbacks_.push_back({handle, std::move(call)});
  return handle;
}

void core_t::startup_state_t::switch_off() {
  if (shown) {
    closing = true;
    duration = closing_seconds;
  }
  holder_active = false;
}

}  // namespace tovrane::core
