// Input nodes: the parts of a scene that take input are called once per pass, in ascending
// priority, with the pass's state (the advance state; its receiving node names the callee).
#pragma once

#include <cstdint>

#include "core/node/advancer.h"
#include "core/node/ptr_container.h"
#include "tlib/noncopyable.h"

namespace tovrane::inputter {

using state_t = advancer::state_t;

class node_t;

// The input kind: one change count, order by ascending priority.
struct kind_t {
  static inline std::int32_t change_count = 0;
  static bool before(const node_t& a, const node_t& b);
};

class node_t : noncopyable {
 public:
  explicit node_t(const std::int32_t priority = 0) : priority(priority) {}
  virtual void input(const state_t& state) = 0;

  std::int32_t priority;  // lower first; fixed once the node is listed

 protected:
  ~node_t() = default;
};

inline bool kind_t::before(const node_t& a, const node_t& b) { return a.priority < b.priority; }

class container_t : public ptr_container::container_t<node_t, kind_t> {};

}  // namespace tovrane::inputter
