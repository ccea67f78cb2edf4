// Drive lists: the running nodes of one chain tree, driven as an advance node of a scene, and
// the public handle through which code pushes into the list and joins what is queued.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/driver/driver_node.h"
#include "core/node/advancer.h"
#include "core/node/ptr_container.h"

namespace tovrane::driver {

class container_t;

namespace detail {

class container_t : public std::enable_shared_from_this<container_t>, public advancer::node_t {
 public:
  container_t(std::int32_t priority, driver::container_t* parent) : advancer::node_t(priority), parent_(parent) {}

  // Starts the node (null: a new dummy) unless it has started already: the list becomes its
  // owner (std::bad_weak_ptr for a dying list), a driven node becomes a listener, and the node
  // is appended and told it started. Outside any other start, the followers of the nodes that
  // finished meanwhile are started before it returns.
  std::shared_ptr<driver::node_t> start(std::shared_ptr<driver::node_t> node);
  // Drives the listeners, then reports emptiness to the handle once after a change.
  void advance(const advancer::state_t& state) override;
  // Whether a running node is left.
  bool has_running() { return running_.has_live(); }

  // The live running nodes, in start order.
  std::vector<std::shared_ptr<driver::node_t>> running_nodes();

 private:
  friend class driver::node_t;
  friend class driver::container_t;

  // `start` without starting the followers of what finishes meanwhile.
  void start_one(const std::shared_ptr<driver::node_t>& node);

  driver::container_t* parent_;  // the handle; cleared when the handle ends first
  ptr_container::container_t<driver::node_t, ptr_container::unsorted_kind_t, std::shared_ptr<driver::node_t>> running_;
  ptr_container::container_t<has_on_drive_t, ptr_container::unsorted_kind_t> listeners_;
  bool changed_ = false;
};

}  // namespace detail

// A drive list alone, with its priority and its handle.
std::shared_ptr<detail::container_t> make_container(std::int32_t priority, container_t* parent);

// The public handle: pushes start nodes in the list at once; the tail operations work on the
// tails of every running node.
class container_t : noncopyable, public has_push_t {
 public:
  // Makes the drive list and adds it to the scene's advance list.
  container_t(advancer::container_t& advance_list, std::int32_t priority);
  ~container_t() override;

  std::shared_ptr<node_t> push(std::shared_ptr<node_t> node) override;
  void push_after_tails_if(std::shared_ptr<stopper_t>& stopper, const predicate_t& predicate) override;
  void push_after_tails(std::shared_ptr<stopper_t>& stopper) override;
  std::shared_ptr<node_t> join_tails_if(const predicate_t& predicate) override;
  std::shared_ptr<node_t> join_tails() override;

  // Advances the list once now with `seconds` as frame time and delta; true while a running
  // node is left.
  bool drive_now(double seconds);

  detail::container_t& list() { return *list_; }

  // Called at the list's advance after the last running node finished without followers.
  std::function<void()> on_empty;

 private:
  std::shared_ptr<detail::container_t> list_;
};

}  // namespace tovrane::driver
