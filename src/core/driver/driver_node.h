// Driver chains: every timed presentation step (move, motion, wait, text, fade) is a driver
// node that runs until it finishes; finishing starts the nodes pushed after it. A drive list
// owns the running nodes of one chain tree and advances with its scene; nodes that need a call
// every frame while they run implement `has_on_drive_t`.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "tlib/noncopyable.h"

namespace tovrane::driver {

class node_t;
class stopper_t;
namespace detail {
class container_t;
}

using predicate_t = std::function<bool(const node_t&)>;

// What nodes and the public list handle offer: pushing after the node, or into the list.
class has_push_t {
 public:
  virtual ~has_push_t() = default;
  // Queues the node (null: a new dummy); returns it.
  virtual std::shared_ptr<node_t> push(std::shared_ptr<node_t> node) = 0;
  // Pushes `stopper` (made when empty) after every tail whose path from the root satisfies the
  // predicate; it starts with the first tail's finish and finishes once all tails have gone.
  virtual void push_after_tails_if(std::shared_ptr<stopper_t>& stopper, const predicate_t& predicate) = 0;
  virtual void push_after_tails(std::shared_ptr<stopper_t>& stopper) = 0;
  // A node that finishes after every (selected) tail: a stopper, or a new dummy without tails.
  virtual std::shared_ptr<node_t> join_tails_if(const predicate_t& predicate) = 0;
  virtual std::shared_ptr<node_t> join_tails() = 0;
};

// Called once per advance of the drive list while the node runs.
class has_on_drive_t {
 public:
  virtual ~has_on_drive_t() = default;
  virtual void on_drive() = 0;
};

class node_t : noncopyable, public has_push_t, public std::enable_shared_from_this<node_t> {
 public:
  ~node_t() override;

  // Before it finishes: the node becomes a follower. After: it starts at once in this node's
  // drive list (unstarted when the list is gone).
  std::shared_ptr<node_t> push(std::shared_ptr<node_t> node) override;
  void push_after_tails_if(std::shared_ptr<stopper_t>& stopper, const predicate_t& predicate) override;
  void push_after_tails(std::shared_ptr<stopper_t>& stopper) override;
  std::shared_ptr<node_t> join_tails_if(const predicate_t& predicate) override;
  std::shared_ptr<node_t> join_tails() override;

  // Called once right after the node started.
  virtual void on_start() {}
  // Called once when the node finishes, before its followers start.
  virtual void on_finish() {}

  // Marks the node finished (once) and starts its followers; with `drive_now` each started
  // follower that is driven gets its first `on_drive` at once, in order, after they have all
  // started (a drive that finishes another node queues that node's followers instead of
  // driving them from inside, so chains of any length take no extra stack). A node that
  // finishes while a node is starting (a moment command finishing in its own start) leaves its
  // followers to the outermost start or finish, which starts them one after another, depth
  // first: a chain of such nodes takes no extra stack either.
  void finish(bool drive_now);
  // Finishes with a reference held for the duration; followers are driven from the next advance.
  void lock_and_finish();

  bool started() const { return started_; }
  bool finished() const { return finished_; }
  // The followers, in push order.
  const std::vector<std::shared_ptr<node_t>>& followers() const { return followers_; }

 private:
  friend class detail::container_t;

  // The finishes whose followers wait to be started (see `finish`).
  static std::size_t pending_finishes();
  // Starts the followers of the pending finishes above `base`, newest first, until none is left.
  static void start_pending_followers(std::size_t base);
  // How many `on_start` calls are under way.
  static int& start_depth();

  std::weak_ptr<detail::container_t> owner_;
  std::vector<std::shared_ptr<node_t>> followers_;
  bool started_ = false;
  bool finished_ = false;
};

// Stands for "nothing": it finishes at its first drive.
class dummy_t : public node_t, public has_on_drive_t {
 public:
  void on_drive() override { finish(true); }
};

// Holds its followers back until every watched object is gone.
class stopper_t : public node_t, public has_on_drive_t {
 public:
  void on_start() override { check(); }
  void on_drive() override { check(); }

  std::vector<std::weak_ptr<const void>> watched;

 private:
  void check();
};

// A stopper that watches one object.
std::shared_ptr<stopper_t> make_shared_stopper(std::weak_ptr<const void> watched);

}  // namespace tovrane::driver
