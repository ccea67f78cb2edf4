// Drawing-tree nodes: a bone node carries a transform, an opacity and a blend to the nodes drawn
// under it, and a children node draws a list of weakly held child nodes in insertion order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/node/draw_node.h"

namespace tovrane::draw {

class has_bone_t : public node_t {
 public:
  explicit has_bone_t(priority_id priority = 0, float depth = 1.0f);

  // Both build the children's state from `state`; draw puts its filter and blend on the device
  // for as long as the children draw.
  void prepare(const state_t& state) override;
  void draw(const state_t& state) override;
  virtual void prepare_children(const state_t& /*state*/) {}
  virtual void draw_children(const state_t& state) = 0;

  // The children's state: this node's matrix times the parent's transform (the shared identity
  // kept when both are), alpha times the parent's, this node's blend unless it is -1, and the
  // filter the product asks for.
  state_t child_state(const state_t& parent) const;

  std::shared_ptr<D3DXMATRIX> matrix;  // the shared identity (`graphic::shared_view_matrix`) by default
  std::int32_t blend = -1;             // -1: the parent's
  double alpha = 1.0;

 protected:
  ~has_bone_t() = default;
};

class has_children_t : public has_bone_t {
 public:
  explicit has_children_t(priority_id priority = 0, float depth = 1.0f) : has_bone_t(priority, depth) {}

  // Appends a weak reference to `child` (nothing for null).
  void add_child(const std::shared_ptr<node_t>& child);
  // The child list in drawing order; gone entries stay until a walk purges them.
  std::vector<std::weak_ptr<node_t>>& children() { return children_; }

  void prepare_children(const state_t& state) override;
  void draw_children(const state_t& state) override;

 protected:
  ~has_children_t() = default;

 private:
  // Calls `visit` for every live child in order and drops the gone ones.
  template <class Visit>
  void walk(Visit&& visit);

  std::vector<std::weak_ptr<node_t>> children_;
};

}  // namespace tovrane::draw
