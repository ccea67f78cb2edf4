// Driver nodes: pushing, finishing, tails, dummies and stoppers.
#include "core/driver/driver_node.h"

#include <algorithm>
#include <cstddef>

#include "core/driver/drive_list.h"
#include "core/driver/tails.h"

namespace tovrane::driver {

std::shared_ptr<node_t> node_t::push(std::shared_ptr<node_t> node) {
  if (!node) node = std::make_shared<dummy_t>();
  if (!finished_) {
    followers_.push_back(node);
    return node;
  }
  if (const std::shared_ptr<detail::container_t> list = owner_.lock()) return list->start(std::move(node));
  return node;
}

void node_t::push_after_tails_if(std::shared_ptr<stopper_t>& stopper, const predicate_t& predicate) {
  detail::push_after(*this, detail::collect_tails({shared_from_this()}, &predicate), stopper);
}

void node_t::push_after_tails(std::shared_ptr<stopper_t>& stopper) {
  detail::push_after(*this, detail::collect_tails({shared_from_this()}, nullptr), stopper);
}

std::shared_ptr<node_t> node_t::join_tails_if(const predicate_t& predicate) {
  return detail::join(*this, detail::collect_tails({shared_from_this()}, &predicate));
}

std::shared_ptr<node_t> node_t::join_tails() { return detail::join(*this, detail::collect_tails({shared_from_this()}, nullptr)); }

namespace {

// Followers waiting for their first drive, the next one last. Finishes driven from inside a
// drive add to it and return, so a chain of nodes finishing each other is walked here rather
// than one stack frame per node. Main thread only.
struct pending_drives_t {
  std::vector<std::shared_ptr<node_t>> nodes;
  bool draining = false;
};

pending_drives_t& PendingDrives() {
  static pending_drives_t pending;
  return pending;
}

void DriveAll(std::vector<std::shared_ptr<node_t>> started) {
  pending_drives_t& pending = PendingDrives();
  pending.nodes.insert(pending.nodes.end(), std::make_move_iterator(started.rbegin()),
                       std::make_move_iterator(started.rend()));
  if (pending.draining) return;
  struct draining_t {
    explicit draining_t(pending_drives_t& pending) : pending(pending) { pending.draining = true; }
    ~draining_t() {
      pending.draining = false;
      pending.nodes.clear();  // after an exception: the drive lists drive them at their advance
    }
    pending_drives_t& pending;
  } const draining(pending);
  while (!pending.nodes.empty()) {
    const std::shared_ptr<node_t> node = std::move(pending.nodes.back());
    pending.nodes.pop_back();
    if (node->finished()) continue;  // finished by an earlier drive
    dynamic_cast<has_on_drive_t&>(*node).on_drive();
  }
}

}  // namespace

node_t::~node_t() {
  // A long unstarted chain is owned follower by follower: release it here, not recursively.
  std::vector<std::shared_ptr<node_t>> doomed = std::move(followers_);
  while (!doomed.empty()) {
    std::shared_ptr<node_t> node = std::move(doomed.back());
    doomed.pop_back();
    if (!node || node.use_count() != 1) continue;
    for (std::shared_ptr<node_t>& follower : node->followers_) doomed.push_back(std::move(follower));
    node->followers_.clear();
  }
}

namespace {

// A finished node whose followers are being started: the batch taken from it, the next one to
// start, and the started ones to drive once the batch is done.
struct pending_finish_t {
  std::shared_ptr<node_t> node;
  bool drive_now;
  std::shared_ptr<detail::container_t> list;
  std::vector<std::shared_ptr<node_t>> batch;
  std::size_t next = 0;
  std::vector<std::shared_ptr<node_t>> to_drive;
};

// The pending finishes, the newest last. Main thread only.
std::vector<pending_finish_t>& PendingFinishes() {
  static std::vector<pending_finish_t> pending;
  return pending;
}

}  // namespace

std::size_t node_t::pending_finishes() { return PendingFinishes().size(); }

int& node_t::start_depth() {
  static int depth = 0;
  return depth;
}

void node_t::start_pending_followers(const std::size_t base) {
  std::vector<pending_finish_t>& pending = PendingFinishes();
  struct unwind_t {  // after an exception the followers not yet started stay unstarted
    ~unwind_t() {
      if (pending.size() > base) pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(base), pending.end());
    }
    std::vector<pending_finish_t>& pending;
    std::size_t base;
  } const unwind{pending, base};
  while (pending.size() > base) {
    pending_finish_t& top = pending.back();
    node_t& node = *top.node;
    if (top.next == top.batch.size()) {
      // Followers pushed while the batch started come as a new batch.
      if (!node.followers_.empty() && (top.list = node.owner_.lock())) {
        top.batch = std::move(node.followers_);
        node.followers_.clear();
        top.next = 0;
        continue;
      }
      if (node.followers_.empty() && top.list && !top.list->has_running()) top.list->changed_ = true;
      std::vector<std::shared_ptr<node_t>> to_drive = std::move(top.to_drive);
      pending.pop_back();
      if (!to_drive.empty()) DriveAll(std::move(to_drive));
      continue;
    }
    const std::shared_ptr<node_t> follower = std::move(top.batch[top.next++]);
    if (!follower) continue;
    const bool driven = !follower->started_ && top.drive_now && dynamic_cast<has_on_drive_t*>(follower.get());
    const std::shared_ptr<detail::container_t> list = top.list;
    const std::size_t index = pending.size() - 1;
    list->start_one(follower);
    if (driven) pending[index].to_drive.push_back(follower);
    // The nodes that finished in this start go on in the order they finished.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(index) + 1, pending.end());
  }
}

void node_t::finish(const bool drive_now) {
  std::shared_ptr<detail::container_t> list = owner_.lock();
  if (!finished_) {
    finished_ = true;
    if (list) {
      list->listeners_.reset_entries_of(dynamic_cast<has_on_drive_t*>(this));
      list->running_.reset_entries_of(this);
    }
    on_finish();
  }
  if (followers_.empty() || !(list = owner_.lock())) {
    if (followers_.empty() && list && !list->has_running()) list->changed_ = true;
    return;
  }
  const std::size_t base = pending_finishes();
  PendingFinishes().push_back({shared_from_this(), drive_now, std::move(list), {}, 0, {}});
  if (start_depth() == 0) start_pending_followers(base);
}

void node_t::lock_and_finish() {
  const std::shared_ptr<node_t> keep = shared_from_this();
  finish(false);
}

void stopper_t::check() {
  while (!watched.empty()) {
    const std::shared_ptr<const void> last = watched.back().lock();
    if (last && last.get() != static_cast<const void*>(static_cast<const node_t*>(this))) break;
    watched.pop_back();
  }
  if (watched.empty()) finish(true);
}

std::shared_ptr<stopper_t> make_shared_stopper(std::weak_ptr<const void> watched) {
  auto stopper = std::make_shared<stopper_t>();
  stopper->watched.push_back(std::move(watched));
  return stopper;
}

}  // namespace tovrane::driver
