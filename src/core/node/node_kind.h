// What the node kinds share: a change count of their own and the order of their lists, and
// for draw and render nodes the priority and depth whose change moves that count.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/node/ptr_container.h"

namespace tovrane::node_kind {

// A kind whose lists order by ascending priority; each node base gets its own counter.
template <class Node>
struct by_priority_t {
  static inline std::int32_t change_count = 0;
  static bool before(const Node& a, const Node& b) { return a.priority() < b.priority(); }
};

// The priority and depth of a draw or render node. Kind: the node's kind (its counter).
template <class Kind>
class ranked_t {
 public:
  ranked_t(const std::int32_t priority, const float depth) : priority_(priority), depth_(depth) {}

  // Stores both and moves the kind's change count when either differs.
  void set_priority(const float depth, const std::int32_t priority) {
    const bool same_depth = depth == depth_ || (std::isnan(depth) && std::isnan(depth_));  // NaN is no change
    if (same_depth && priority == priority_) return;
    ptr_container::count_change(Kind::change_count);
    depth_ = depth;
    priority_ = priority;
  }
  std::int32_t priority() const { return priority_; }
  float depth() const { return depth_; }

 private:
  std::int32_t priority_;
  float depth_;
};

}  // namespace tovrane::node_kind
