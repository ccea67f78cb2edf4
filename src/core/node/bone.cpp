// The bone node's child state and the children node's walks.
#include "core/node/bone.h"

#include <algorithm>

#include "core/draw/draw_pass.h"
#include "core/graphic/matrices.h"

namespace tovrane::draw {

// Every new node points at the one shared identity: give `matrix` a new object to transform the
// node, since writing through the pointer would change the identity for all holders.
has_bone_t::has_bone_t(const priority_id priority, const float depth)
    : node_t(priority, depth), matrix(graphic::shared_view_matrix()) {}

state_t has_bone_t::child_state(const state_t& parent) const {
  state_t child = parent;
  const std::shared_ptr<D3DXMATRIX>& identity = graphic::shared_view_matrix();
  // Compared by pointer, so a separate matrix that merely holds identity values is still
  // multiplied; null counts as no transform.
  if (!matrix || matrix == identity) {
    child.transform = parent.transform;
  } else if (!parent.transform || parent.transform == identity) {
    child.transform = matrix;
  } else {
    auto product = std::make_shared<D3DXMATRIX>();
    // The node's matrix applies first, then the parent's: a move by 10 under a parent scaling by 2
    // ends at 20.
    D3DXMatrixMultiply(product.get(), matrix.get(), parent.transform.get());
    child.transform = std::move(product);
  }
  child.alpha = alpha * parent.alpha;
  child.applied_blend = parent.blend;
  if (blend != -1) child.blend = blend;
  // Requesting 0 leaves the choice to the parent's filter and the transform. A linear parent
  // filter therefore stays linear for the whole subtree, and the call may swap `child.transform`
  // for the shared identity.
  const chosen_filter_t chosen = choose_filter(0, parent.filter, child.transform);
  child.applied_filter = chosen.applied_filter;
  child.filter = chosen.filter;
  child.pixel_snap = child.filter <= D3DTEXF_POINT;
  return child;
}

void has_bone_t::prepare(const state_t& state) { prepare_children(child_state(state)); }

void has_bone_t::draw(const state_t& state) {
  const pass_scope_t scope(child_state(state));
  state_t applied = scope.state();
  // The scope has put both on the device, so the children are told they are already set.
  applied.applied_filter = applied.filter;
  applied.applied_blend = applied.blend;
  draw_children(applied);
}

void has_children_t::add_child(const std::shared_ptr<node_t>& child) {
  if (child) children_.emplace_back(child);
}

template <class Visit>
void has_children_t::walk(Visit&& visit) {
  bool gone = false;
  // A child may add children while it is called: walk by index over the entries present now.
  const std::size_t count = children_.size();
  // The second bound covers a list that shrinks during a call. With three entries, a fourth added
  // by a child waits for the next walk.
  for (std::size_t i = 0; i < count && i < children_.size(); ++i) {
    // The lock keeps the child alive through its own call, even if its last other owner lets go.
    const std::shared_ptr<node_t> child = children_[i].lock();
    if (child) visit(*child);
    else gone = true;
  }
  // Purged only after the loop, so that no index shifts under it.
  if (gone) std::erase_if(children_, [](const std::weak_ptr<node_t>& child) { return child.expired(); });
}

void has_children_t::prepare_children(const state_t& state) {
  walk([&state](node_t& child) { child.prepare(state); });
}

void has_children_t::draw_children(const state_t& state) {
  walk([&state](node_t& child) { child.draw(state); });
}

}  // namespace tovrane::draw
