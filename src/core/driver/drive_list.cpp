// The drive list and its public handle.
#include "core/driver/drive_list.h"

#include <cstddef>

#include "core/driver/tails.h"

namespace tovrane::driver {
namespace detail {

// Nodes pushed into the list start at once, those that listen are driven at every advance, and the
// handle hears when a change has left no live running node. Nodes that finish during a start wait
// in a pending list shared by all nodes: only the outermost start begins their followers, and only
// from the count it found on entry, so earlier entries are left alone. The handle's tail
// operations gather tails from a snapshot of the running nodes and then push or join behind them.
std::shared_ptr<driver::node_t> container_t::start(std::shared_ptr<driver::node_t> node) {
  if (!node) node = std::make_shared<dummy_t>();
  if (node->started_) return node;
  const std::size_t base = driver::node_t::pending_finishes();
  start_one(node);
  if (driver::node_t::start_depth() == 0) driver::node_t::start_pending_followers(base);
  return node;
}

void container_t::start_one(const std::shared_ptr<driver::node_t>& node) {
  if (node->started_) return;
  // Taken before the node is touched, so a throw here leaves the node unstarted and without an
  // owner.
  const std::shared_ptr<container_t> self = shared_from_this();  // std::bad_weak_ptr while dying
  // Set before on_start, so that pushing the same node again from there returns at the check above
  // instead of starting it twice.
  node->started_ = true;
  node->owner_ = self;
  if (auto listener = std::dynamic_pointer_cast<has_on_drive_t>(node)) listeners_.add(std::move(listener));
  running_.add(node);
  // Raises the start depth while on_start runs and lowers it even when that throws. A push made
  // inside on_start therefore sees a depth above 0 and leaves the followers to the outer start.
  struct depth_t {
    depth_t() { ++driver::node_t::start_depth(); }
    ~depth_t() { --driver::node_t::start_depth(); }
    depth_t(const depth_t&) = delete;
    depth_t& operator=(const depth_t&) = delete;
  } const depth;
  node->on_start();
}

void container_t::advance(const advancer::state_t& /*state*/) {
  const std::shared_ptr<container_t> self = shared_from_this();  // a drive may end the handle
  listeners_.for_each([](has_on_drive_t& listener) { listener.on_drive(); });
  if (!changed_) return;
  // Cleared before the callback, so a change made during on_empty is kept for the next advance. It
  // is used up even when nodes are still running; another change is then needed before emptiness
  // is looked at again.
  changed_ = false;
  if (!parent_ || !parent_->on_empty || running_.has_live()) return;
  const std::function<void()> on_empty = parent_->on_empty;  // the call may end the handle
  on_empty();
}

std::vector<std::shared_ptr<driver::node_t>> container_t::running_nodes() {
  std::vector<std::shared_ptr<driver::node_t>> nodes;
  // The nodes are copied out as shared pointers, so the caller can push into the list without
  // being inside a walk over it.
  running_.for_each([&nodes](const std::shared_ptr<driver::node_t>& node) { nodes.push_back(node); });
  return nodes;
}

}  // namespace detail

std::shared_ptr<detail::container_t> make_container(const std::int32_t priority, container_t* const parent) {
  return std::make_shared<detail::container_t>(priority, parent);
}

// The list gets a plain pointer back to this handle, through which it reads on_empty; the
// destructor has to clear it.
container_t::container_t(advancer::container_t& advance_list, const std::int32_t priority)
    : list_(make_container(priority, this)) {
  advance_list.add(list_);
}

// The list may outlive its handle (a walk or a drive holds it): it must not reach back.
container_t::~container_t() { list_->parent_ = nullptr; }

std::shared_ptr<node_t> container_t::push(std::shared_ptr<node_t> node) { return list_->start(std::move(node)); }

void container_t::push_after_tails_if(std::shared_ptr<stopper_t>& stopper, const predicate_t& predicate) {
  detail::push_after(*this, detail::collect_tails(list_->running_nodes(), &predicate), stopper);
}

void container_t::push_after_tails(std::shared_ptr<stopper_t>& stopper) {
  detail::push_after(*this, detail::collect_tails(list_->running_nodes(), nullptr), stopper);
}

std::shared_ptr<node_t> container_t::join_tails_if(const predicate_t& predicate) {
  return detail::join(*this, detail::collect_tails(list_->running_nodes(), &predicate));
}

std::shared_ptr<node_t> container_t::join_tails() {
  return detail::join(*this, detail::collect_tails(list_->running_nodes(), nullptr));
}

bool container_t::drive_now(const double seconds) {
  advancer::state_t state;
  state.frame_time = state.delta = seconds;
  // The flags describe a scene that is fully active and in front.
  state.active = state.on_top = state.running = state.focused = true;
  list_->advance(state);
  // Read after the advance, so a node that on_empty has just pushed counts as running.
  return list_->has_running();
}

}  // namespace tovrane::driver
