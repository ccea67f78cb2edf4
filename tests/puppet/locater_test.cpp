/*
 * Checks how a locater reads position, direction, scale and rotation from a model frame's combined
 * matrix, and how a frame is found by the end of its name. A locater holds a raw frame pointer
 * together with a weak hold on an owner, and it may follow the pointer only while that owner
 * lives. The frames here are built by hand, so no model is loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "device/objects/d3d_object.h"
#include "puppet/locaters/locater.h"

namespace locater_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

// The name is stored as a pointer, so the caller's array must outlive the frame. The combined
// matrix is set directly because no hierarchy is updated here.
D3DObjectFrame Frame(char* name, float x, float y, float z) {
  D3DObjectFrame frame{};
  frame.Name = name;
  D3DXMatrixTranslation(&frame.combined, x, y, z);
  return frame;
}

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST(PuppetLocater, ATranslatedFrameReportsItsPlace) {
  char name[] = "hand";
  D3DObjectFrame frame = Frame(name, 1.0f, 2.0f, 3.0f);
  // Only the owner's lifetime matters to the locater, so a plain int will do.
  const auto owner = std::make_shared<int>(0);
  model_locater_t locater(owner, &frame);
  ExpectVector(*locater.position(), 1.0f, 2.0f, 3.0f);
  ExpectVector(*locater.direction(), 0.0f, 0.0f, -1.0f);
  ExpectVector(*locater.scale(), 1.0f, 1.0f, 1.0f);
  ExpectVector(*locater.translation(), 1.0f, 2.0f, 3.0f);
  const D3DXQUATERNION rotation = *locater.rotation();
  EXPECT_NEAR(rotation.w, 1.0f, 1e-6f);
  EXPECT_NEAR(rotation.x, 0.0f, 1e-6f);
}

TEST(PuppetLocater, AnswersAreNeutralOnceTheOwnerEnds) {
  char name[] = "hand";
  D3DObjectFrame frame = Frame(name, 1.0f, 2.0f, 3.0f);
  auto owner = std::make_shared<int>(0);
  model_locater_t locater(owner, &frame);
  owner.reset();
  frame.combined._41 = NAN;  // never followed once the owner is gone
  ExpectVector(*locater.position(), 0.0f, 0.0f, 0.0f);
  ExpectVector(*locater.direction(), 0.0f, 0.0f, -1.0f);
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  // Failure is reported, yet the outputs are still filled with neutral values, so a caller that
  // ignores the result does not read uninitialised vectors.
  EXPECT_FALSE(locater.decompose(&scale, &rotation, &translation));
  ExpectVector(scale, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(rotation.w, 1.0f);
}

TEST(PuppetLocater, ACopyOutlivesItsSource) {
  char name[] = "tip";
  D3DObjectFrame frame = Frame(name, 4.0f, 0.0f, 0.0f);
  const auto owner = std::make_shared<int>(0);
  auto source = std::make_unique<model_locater_t>(owner, &frame);
  source->position();
  const std::unique_ptr<locater_t> copy = source->copy();
  source.reset();
  // The frame moves after the copy was made and the source is gone. Reading 5 instead of 4 shows
  // that the copy follows the frame itself and carries no stored position.
  frame.combined._41 = 5.0f;
  ExpectVector(*copy->position(), 5.0f, 0.0f, 0.0f);
}

// Names match by their ending, whatever the case. "hand" fits both the root's child and its
// sibling, and the sibling must win, so changing the walk order would attach things to a different
// frame in models with repeated endings.
TEST(PuppetLocater, TheSuffixSearchVisitsSiblingsBeforeChildren) {
  char root_name[] = "Root", child_name[] = "arm_HAND", sibling_name[] = "Leg_Hand", deep_name[] = "sib_child_hand";
  D3DXFRAME root{}, child{}, sibling{}, sibling_child{};
  root.Name = root_name;
  child.Name = child_name;
  sibling.Name = sibling_name;
  sibling_child.Name = deep_name;
  root.pFrameFirstChild = &child;
  root.pFrameSibling = &sibling;
  sibling.pFrameFirstChild = &sibling_child;
  EXPECT_EQ(D3DObject::FindFrame(&root, "hand"), &sibling);
  EXPECT_EQ(D3DObject::FindFrame(&root, "child_hand"), &sibling_child);
  EXPECT_EQ(D3DObject::FindFrame(&root, "ARM_hand"), &child);
  EXPECT_EQ(D3DObject::FindFrame(&root, "foot"), nullptr);
  EXPECT_EQ(D3DObject::FindFrame(&root, ""), &root);
}

}  // namespace

}  // namespace locater_test
