// The drawing-tree nodes: the state a bone node hands its children and the children's walk.
#include "core/node/bone.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/graphic/matrices.h"

namespace {

using tovrane::draw::state_t;

// A leaf that writes down the state it was drawn with.
class SeenState final : public tovrane::draw::node_t {
 public:
  // Holds a reference to the caller's vector, which must outlive the leaf.
  explicit SeenState(std::vector<state_t>& seen) : seen_(seen) {}
  void draw(const state_t& state) override { seen_.push_back(state); }

 private:
  std::vector<state_t>& seen_;
};

class Tree final : public tovrane::draw::has_children_t {};

// The point filter and blend 1 are starting values that the tests then see either kept or replaced
// in the child's state.
state_t Parent(double alpha) {
  state_t state;
  state.transform = tovrane::graphic::shared_view_matrix();
  state.alpha = alpha;
  state.filter = D3DTEXF_POINT;
  state.blend = 1;
  return state;
}

TEST(BoneNode, AChildDrawsUnderTheProductMatrixAndTheProductAlpha) {
  Tree parent, child;
  D3DXMATRIX move, scale;
  D3DXMatrixTranslation(&move, 10.0f, 20.0f, 0.0f);
  D3DXMatrixScaling(&scale, 2.0f, 2.0f, 1.0f);
  parent.matrix = std::make_shared<D3DXMATRIX>(move);
  parent.alpha = 0.5;
  child.matrix = std::make_shared<D3DXMATRIX>(scale);
  child.alpha = 0.5;
  std::vector<state_t> seen;
  auto leaf = std::make_shared<SeenState>(seen);
  // The child lives on the stack, so the deleter does nothing. The pointer still has to stay in
  // scope until the draw, because the parent's list is weak and would skip an expired entry.
  auto child_ptr = std::shared_ptr<Tree>(&child, [](Tree*) {});
  parent.add_child(child_ptr);
  child.add_child(leaf);

  parent.draw(Parent(1.0));
  ASSERT_EQ(seen.size(), 1u);
  // The factors multiply down the tree: 1.0 * 0.5 * 0.5 = 0.25.
  EXPECT_DOUBLE_EQ(seen[0].alpha, 0.25);
  // The corner (1, 1) doubles to (2, 2) and then moves by (10, 20) to (12, 22). The reverse order
  // would give (22, 42).
  D3DXVECTOR3 corner(1.0f, 1.0f, 0.0f), out;
  D3DXVec3TransformCoord(&out, &corner, seen[0].transform.get());
  EXPECT_EQ(out, D3DXVECTOR3(12.0f, 22.0f, 0.0f)) << "scaled by the child, then moved by the parent";
  EXPECT_EQ(seen[0].filter, D3DTEXF_LINEAR) << "a scaled child draws filtered";
}

TEST(BoneNode, IdentityMatricesKeepTheSharedIdentityAndTheBlendOverrideApplies) {
  Tree node;
  node.blend = 3;
  const state_t child = node.child_state(Parent(0.5));
  // Pointers are compared here, not contents, so an equal copy of the identity would fail.
  EXPECT_EQ(child.transform, tovrane::graphic::shared_view_matrix());
  EXPECT_EQ(child.filter, D3DTEXF_POINT);
  EXPECT_EQ(child.blend, 3);
  EXPECT_DOUBLE_EQ(child.alpha, 0.5);
  node.blend = -1;
  EXPECT_EQ(node.child_state(Parent(1.0)).blend, 1) << "-1 keeps the parent's blend";
}

TEST(ChildrenNode, GoneChildrenAreSkippedAndPurgedInInsertionOrder) {
  Tree parent;
  std::vector<state_t> first_seen, second_seen, third_seen;
  auto first = std::make_shared<SeenState>(first_seen);
  auto second = std::make_shared<SeenState>(second_seen);
  auto third = std::make_shared<SeenState>(third_seen);
  parent.add_child(first);
  parent.add_child(second);
  parent.add_child(third);
  // A null child adds no entry, which is why the size is 3 and not 4.
  parent.add_child(nullptr);
  EXPECT_EQ(parent.children().size(), 3u);
  // This only expires the weak entry; it stays in the list until the draw below removes it.
  second.reset();
  parent.draw(Parent(1.0));
  EXPECT_EQ(first_seen.size(), 1u);
  EXPECT_EQ(third_seen.size(), 1u);
  ASSERT_EQ(parent.children().size(), 2u);
  EXPECT_EQ(parent.children()[0].lock(), first);
  EXPECT_EQ(parent.children()[1].lock(), third);
}

}  // namespace
