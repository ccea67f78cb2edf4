// Advance nodes: everything in a scene that moves with time is advanced once per pass, in
// ascending priority, with the pass's state.
#pragma once

#include <cstdint>
#include <memory>

#include "core/node/node_kind.h"
#include "core/node/ptr_container.h"
#include "tlib/noncopyable.h"

namespace tovrane::input_info {
class input_inf_t;
}

namespace tovrane::inputter {
class node_t;
class container_t;
}  // namespace tovrane::inputter

namespace tovrane::advancer {

// What a node learns about one pass of its scene (the scene core builds it).
struct state_t {
  double frame_time = 0.0;  // seconds of this step after fast-forward
  double delta = 0.0;       // seconds to advance by; 0 while not running or frozen
  bool active = false;      // the main window is the active window
  bool on_top = false;      // the scene's process is the topmost process
  bool running = false;     // the scene runs this step; nodes test it before counting time
  bool focused = false;     // running, on top and not frozen
  bool frozen = false;      // the scene's process asked for a frozen step
  bool boosted = false;     // fast-forward is active this step
  inputter::container_t* inputs = nullptr;
  input_info::input_inf_t* cursor = nullptr;
  bool accepts_input = false;
  // The input node being called during an input walk; empty otherwise.
  std::shared_ptr<inputter::node_t> receiving_node;
};

class node_t : noncopyable {
 public:
  explicit node_t(const std::int32_t priority = 0) : priority_(priority) {}
  virtual void advance(const state_t& state) = 0;

  std::int32_t priority() const { return priority_; }  // lower first

 protected:
  ~node_t() = default;

  // A node may change it before it is listed; a listed node's lists do not re-sort for it.
  std::int32_t priority_;
};

using kind_t = node_kind::by_priority_t<node_t>;

class container_t : public ptr_container::container_t<node_t, kind_t> {
 public:
  // One frame's use: sort when changed, then advance every live node.
  void advance(const state_t& state) {
    sort_if_changed();
    for_each([&state](node_t& node) { node.advance(state); });
  }
};

}  // namespace tovrane::advancer
