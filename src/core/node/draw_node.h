// Draw nodes: the 2D parts of a scene, prepared and drawn once per frame in ascending
// priority and, for equal priorities, descending depth.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/node/draw_state.h"
#include "core/node/node_kind.h"
#include "core/node/ptr_container.h"
#include "tlib/noncopyable.h"

namespace tovrane::draw {

using priority_id = std::int32_t;

class node_t;

// The draw kind: one change count, moved also by priority and depth changes.
struct kind_t {
  static inline std::int32_t change_count = 0;
  static bool before(const node_t& a, const node_t& b);
};

class node_t : noncopyable, public node_kind::ranked_t<kind_t> {
 public:
  explicit node_t(const priority_id priority = 0, const float depth = 1.0f) : ranked_t(priority, depth) {}
  virtual void prepare(const state_t& /*state*/) {}
  virtual void draw(const state_t& state) = 0;
  // A frame that draws nothing (a scene whose drawing is off): what `draw` keeps for later
  // frames besides its drawing.
  virtual void skip(const state_t& /*state*/) {}

 protected:
  ~node_t() = default;
};

inline bool kind_t::before(const node_t& a, const node_t& b) {
  if (a.priority() != b.priority()) return a.priority() < b.priority();
  // Deeper first; a depth that is not a number counts as the least deep, keeping the order strict.
  const float depth_a = std::isnan(a.depth()) ? -INFINITY : a.depth();
  const float depth_b = std::isnan(b.depth()) ? -INFINITY : b.depth();
  return depth_a > depth_b;
}

namespace detail {
using container_t = ptr_container::container_t<node_t, kind_t>;
}

// A draw list; the walks that draw it are the draw passes' (core/draw/draw_walks.h).
class container_t : public detail::container_t {};

}  // namespace tovrane::draw
