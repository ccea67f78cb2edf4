// Input nodes: the parts of a scene that take input are called once per pass, in ascending
// priority, with the pass's state (the advance state; its receiving node names the callee).
#pragma once

#include <cstdint>
#include <memory>

#include "core/node/advancer.h"
#include "core/node/node_kind.h"
#include "core/node/ptr_container.h"
#include "tlib/noncopyable.h"

namespace tovrane::inputter {

using state_t = advancer::state_t;

class node_t : noncopyable {
 public:
  explicit node_t(const std::int32_t priority = 0) : priority_(priority) {}
  virtual void input(const state_t& state) = 0;

  std::int32_t priority() const { return priority_; }  // lower first

 protected:
  ~node_t() = default;

  // A node may change it before it is listed; a listed node's lists do not re-sort for it.
  std::int32_t priority_;
};

using kind_t = node_kind::by_priority_t<node_t>;

// The input list; its focus node receives input before all others.
class container_t : public ptr_container::container_t<node_t, kind_t> {
 public:
  std::weak_ptr<node_t> focus;
};

}  // namespace tovrane::inputter
