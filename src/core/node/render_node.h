// Render nodes: the 3D parts of a scene, prepared and rendered by the scene's 3D part in
// ascending priority.
#pragma once

#include <cstdint>

#include "core/node/ptr_container.h"
#include "tlib/noncopyable.h"

namespace tovrane::render {

// The render pass record; the 3D part of a scene defines it.
struct state_t;

class node_t;

// The render kind: one change count, order by ascending priority.
struct kind_t {
  static inline std::int32_t change_count = 0;
  static bool before(const node_t& a, const node_t& b);
};

class node_t : noncopyable {
 public:
  explicit node_t(const std::int32_t priority = 0, const float depth = 1.0f) : priority_(priority), depth_(depth) {}
  virtual void prepare(const state_t& /*state*/) {}
  virtual void render(const state_t& state) = 0;

  // Stores both and moves the render change count when either differs.
  void set_priority(float depth, std::int32_t priority) {
    if (depth == depth_ && priority == priority_) return;
    ptr_container::count_change(kind_t::change_count);
    depth_ = depth;
    priority_ = priority;
  }
  std::int32_t priority() const { return priority_; }
  float depth() const { return depth_; }

 protected:
  ~node_t() = default;

 private:
  std::int32_t priority_;
  float depth_;
};

inline bool kind_t::before(const node_t& a, const node_t& b) { return a.priority() < b.priority(); }

class container_t : public ptr_container::container_t<node_t, kind_t> {};

}  // namespace tovrane::render
