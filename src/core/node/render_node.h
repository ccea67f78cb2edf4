// Render nodes: the 3D parts of a scene, prepared and rendered by the scene's 3D part in
// ascending priority.
#pragma once

#include <cstdint>

#include "core/node/node_kind.h"
#include "core/node/ptr_container.h"
#include "tlib/noncopyable.h"

namespace tovrane::render {

// The render pass record; the 3D part of a scene defines it.
struct state_t;

class node_t;
using kind_t = node_kind::by_priority_t<node_t>;

class node_t : noncopyable, public node_kind::ranked_t<kind_t> {
 public:
  explicit node_t(const std::int32_t priority = 0, const float depth = 1.0f) : ranked_t(priority, depth) {}
  virtual void prepare(const state_t& /*state*/) {}
  virtual void render(const state_t& state) = 0;
  // A frame that draws nothing (a scene whose drawing is off): what `render` keeps for later
  // frames besides its drawing.
  virtual void skip(const state_t& /*state*/) {}

 protected:
  ~node_t() = default;
};

class container_t : public ptr_container::container_t<node_t, kind_t> {};

}  // namespace tovrane::render
