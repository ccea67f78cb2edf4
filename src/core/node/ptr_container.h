// Node lists: references to nodes in insertion order, sorted on demand by their kind's order
// and walked in that order. Only an idle list purges or sorts; only the outermost walk erases
// expired entries (a nested walk skips them), so a walk's position stays valid while nodes
// are called, add to the list or die.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace tovrane::ptr_container {

// The most entries a list holds; one more fails with "list too long".
inline constexpr std::size_t max_entries = 268435455;

// A weak reference is live while its node is; a shared one while it is not reset.
template <class T>
std::shared_ptr<T> lock(const std::weak_ptr<T>& reference) {
  return reference.lock();
}
template <class T>
const std::shared_ptr<T>& lock(const std::shared_ptr<T>& reference) {
  return reference;
}
template <class T>
bool expired(const std::weak_ptr<T>& reference) {
  return reference.expired();
}
template <class T>
bool expired(const std::shared_ptr<T>& reference) {
  return !reference;
}

// Steps a node kind's change count (a plain counter of the main thread that wraps).
inline void count_change(std::int32_t& counter) {
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

// The kind of lists that never sort (the driver lists): a counter of their own.
struct unsorted_kind_t {
  static inline std::int32_t change_count = 0;
};

// T: the node base. Kind: the node kind, with `static inline std::int32_t change_count` and
// `static bool before(const T&, const T&)`, the order of two live nodes (sorting needs it).
// Ref: std::weak_ptr<T>, or std::shared_ptr<T> for lists that own their nodes.
template <class T, class Kind, class Ref = std::weak_ptr<T>>
class container_t {
 public:
  container_t() : seen_change_count_(Kind::change_count) {}
  virtual ~container_t() = default;
  container_t(const container_t&) = delete;
  container_t& operator=(const container_t&) = delete;

  // Appends a reference to `node` (nothing for null). An idle list first drops the expired
  // entries at its back and then at its front.
  std::shared_ptr<T> add(std::shared_ptr<T> node) {
    if (walking_depth_ == 0) {
      while (!nodes_.empty() && expired(nodes_.back())) nodes_.pop_back();
      while (!nodes_.empty() && expired(nodes_.front())) nodes_.pop_front();
    }
    if (!node) return node;
    if (nodes_.size() >= max_entries) throw std::length_error("list too long");
    nodes_.emplace_back(node);
    count_change(Kind::change_count);
    return node;
  }

  // Sorts an idle list when its kind's change count moved since the last sort.
  void sort_if_changed() {
    if (seen_change_count_ == Kind::change_count || walking_depth_ != 0) return;
    seen_change_count_ = Kind::change_count;
    const depth_guard_t guard(walking_depth_);
    sort();
  }

  // Stable sort by the kind's order, expired entries last (in their old order). The entries
  // are relinked, never copied.
  void sort() {
    struct entry_t {
      const T* node;  // null for an expired entry
      typename std::list<Ref>::iterator position;
    };
    std::vector<entry_t> entries;
    entries.reserve(nodes_.size());
    for (auto position = nodes_.begin(); position != nodes_.end(); ++position) {
      // The node has owners besides this short-lived lock, and sorting calls no node code.
      entries.push_back({lock(*position).get(), position});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const entry_t& a, const entry_t& b) {
      if (a.node && b.node) return Kind::before(*a.node, *b.node);
      return a.node != nullptr && b.node == nullptr;
    });
    for (const entry_t& entry : entries) nodes_.splice(nodes_.end(), nodes_, entry.position);
  }

  // Calls `visit` for every live node from the front, with the node (T&) or with the walk's
  // shared reference to it. The outermost walk reads the next entry before each call and
  // erases an expired entry when it reaches it; a nested walk (one started from inside a call)
  // skips expired entries and reads the next entry after the call.
  template <class Visit>
  void for_each(Visit&& visit) {
    const depth_guard_t guard(walking_depth_);
    if (walking_depth_ == 1) {
      for (auto position = nodes_.begin(); position != nodes_.end();) {
        const auto next = std::next(position);
        if (const std::shared_ptr<T> node = lock(*position)) call(visit, node);
        else nodes_.erase(position);
        position = next;
      }
      return;
    }
    for (auto position = nodes_.begin(); position != nodes_.end(); ++position) {
      if (const std::shared_ptr<T> node = lock(*position)) call(visit, node);
    }
  }

  // Drops every entry; a list being walked resets its references instead, so the walks under
  // way keep valid positions (the outermost one erases them).
  void clear() {
    if (walking_depth_ == 0) {
      nodes_.clear();
      return;
    }
    for (Ref& reference : nodes_) reference.reset();
  }

  // Resets every entry that refers to `node` (the entries stay until a walk or an idle add
  // reaches them).
  void reset_entries_of(const T* node) {
    for (Ref& reference : nodes_) {
      if (lock(reference).get() == node) reference.reset();
    }
  }

  // Whether a live node is listed; an idle list first drops the expired entries at its front.
  bool has_live() {
    if (walking_depth_ == 0) {
      while (!nodes_.empty() && expired(nodes_.front())) nodes_.pop_front();
    }
    return std::any_of(nodes_.begin(), nodes_.end(), [](const Ref& reference) { return !expired(reference); });
  }

  bool walking() const { return walking_depth_ != 0; }
  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }

 protected:
  // Counts one walk (or sort) under way for as long as it lives, also when a call throws.
  struct depth_guard_t {
    explicit depth_guard_t(std::int32_t& depth) : depth_(depth) { ++depth_; }
    ~depth_guard_t() { --depth_; }
    depth_guard_t(const depth_guard_t&) = delete;
    depth_guard_t& operator=(const depth_guard_t&) = delete;
    std::int32_t& depth_;
  };

  template <class Visit>
  static void call(Visit& visit, const std::shared_ptr<T>& node) {
    if constexpr (std::is_invocable_v<Visit&, const std::shared_ptr<T>&>) visit(node);
    else visit(*node);
  }

  std::list<Ref> nodes_;
  std::int32_t walking_depth_ = 0;
  std::int32_t seen_change_count_;
};

}  // namespace tovrane::ptr_container
