// The model object on the shipped lancer: its creation, its motions by animation set name, its
// world matrix from the channels and its fade.
#include <gtest/gtest.h>

#include <numbers>

#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/model/model.h"
#include "field/objects/model_object.h"
#include "shipped_objects_fixture.h"

namespace model_object_test {

using namespace tovrane::dunsoke;

namespace {

using field_objects_test::ShippedObjectsTest;
using tovrane::CModel;
using tovrane::D3DObject;

// Each test works on an object made through CreateFieldObject, which also puts it in the object
// list, so the list shares ownership with the test's pointer. The base fixture supplies the
// program folder with the lancer and empties the list before the device goes.
class ModelObjectTest : public ShippedObjectsTest {
 protected:
  // A failed creation stays null through the cast, so each test asserts on the pointer before
  // using it.
  std::shared_ptr<CModelObj> Lancer() {
    return std::dynamic_pointer_cast<CModelObj>(CreateFieldObject(FOBJ_KIND_MODEL, u"lancer"));
  }
};

TEST_F(ModelObjectTest, CreateListsAModelThatRunsOnItsOwnClock) {
  const auto lancer = Lancer();
  ASSERT_NE(lancer, nullptr);
  ASSERT_EQ(FieldObjectList().size(), 1u);
  EXPECT_EQ(lancer->desc.kind, FOBJ_KIND_MODEL);
  CModel* const model = lancer->model();
  ASSERT_NE(model, nullptr);
  // Both flags are off, so the model does not advance its animation by itself. Time reaches it
  // only through the object's Update; with the flags on it would run twice.
  EXPECT_EQ(model->flags & (tovrane::CMODEL_ANIMATE | tovrane::CMODEL_CLOCK), 0);
  // The set is called STAND elsewhere: names are matched without regard to case.
  EXPECT_TRUE(lancer->HasMotion("stand"));
  EXPECT_FALSE(lancer->HasMotion("FLY"));
  EXPECT_EQ(CreateFieldObject(FOBJ_KIND_MODEL, u"no_such_model"), nullptr);
  // Still one: the failed creation above added nothing to the list.
  EXPECT_EQ(FieldObjectList().size(), 1u);
}

TEST_F(ModelObjectTest, SetMotionBlendsIntoTheSetAndAdvancesToItsStart) {
  const auto lancer = Lancer();
  ASSERT_NE(lancer, nullptr);
  D3DObject* const object = lancer->model()->object();
  lancer->SetMotion("STAND", true, 0.5);
  EXPECT_EQ(lancer->current_motion(), "STAND");
  EXPECT_EQ(object->current_set, object->SetAnimationByName("STAND"));
  EXPECT_DOUBLE_EQ(object->animation_clock, 0.5);
  // A looping motion has no end behaviour bit set. The motion below that does not loop gets the
  // hold bit instead.
  EXPECT_EQ(object->flags & tovrane::D3DObjectEndBehaviourMask, 0u);

  lancer->SetMotion("DAMAGE", false, 0.0);
  EXPECT_EQ(object->current_set, object->SetAnimationByName("DAMAGE"));
  EXPECT_EQ(object->flags & tovrane::D3DObjectEndBehaviourMask, tovrane::D3DObjectHoldAtEnd);
  // The set left behind fades out over 0.2 s.
  const UINT left = object->current_track ^ 1;
  D3DXTRACK_DESC desc{};
  ASSERT_EQ(object->controller->GetTrackDesc(left, &desc), S_OK);
  EXPECT_TRUE(desc.Enable);
  lancer->Update(0.1);
  ASSERT_EQ(object->controller->GetTrackDesc(left, &desc), S_OK);
  EXPECT_TRUE(desc.Enable);
  // After 0.1 s of the 0.2 s fade, half of the weight remains. The next step brings the time to
  // 0.25 s, past the end, and the track is switched off.
  EXPECT_NEAR(desc.Weight, 0.5f, 0.05f);
  lancer->Update(0.15);
  ASSERT_EQ(object->controller->GetTrackDesc(left, &desc), S_OK);
  EXPECT_FALSE(desc.Enable);
}

TEST_F(ModelObjectTest, AnUnknownMotionIsLoggedAndItsLengthIsTheCurrentSets) {
  const auto lancer = Lancer();
  ASSERT_NE(lancer, nullptr);
  D3DObject* const object = lancer->model()->object();
  lancer->SetMotion("MOVE", true, 0.0);
  const double move = object->GetAnimationPeriod(object->SetAnimationByName("MOVE"));
  ASSERT_GT(move, 0.0);
  EXPECT_DOUBLE_EQ(lancer->GetMotionLength("MOVE"), move);
  // An unknown name, like a null one, falls back to the set now playing, so the caller gets a
  // usable length and not zero.
  EXPECT_DOUBLE_EQ(lancer->GetMotionLength("NOPE"), move);
  EXPECT_DOUBLE_EQ(lancer->GetMotionLength(nullptr), move);
  lancer->SetMotion("NOPE", true, 0.0);
  EXPECT_TRUE(Logged(u"D3DObject::SetAnimation: E_FAIL"));
  EXPECT_TRUE(Logged(u":NOPE\""));
  // A request for an unknown motion is logged but leaves the current set in place.
  EXPECT_EQ(object->current_set, object->SetAnimationByName("MOVE"));
}

TEST_F(ModelObjectTest, TheWorldMatrixTurnsAboutThePivotAndTheColourFades) {
  const auto lancer = Lancer();
  ASSERT_NE(lancer, nullptr);
  lancer->desc.scale = 2.0f;
  lancer->desc.y_offset = 0.5f;
  lancer->SetPosition(1.0f, 2.0f, 3.0f);
  lancer->SetOffset(0.0f, 1.0f, 0.0f);
  lancer->SetPivot(1.0f, 0.0f, 0.0f);
  lancer->SetColor(1.0f, 1.0f, 1.0f, 0.5f);
  // A zero step moves no clock but still rebuilds the matrix and carries the colour to the meshes,
  // so the channels set above take effect here.
  lancer->Update(0.0);
  const D3DXMATRIX& world = lancer->model()->transform;
  // The model faces the other way (yaw + pi); a point on the pivot stays where it is, moved.
  D3DXVECTOR3 on_pivot(0.5f, 0.0f, 0.0f), placed;
  D3DXVec3TransformCoord(&placed, &on_pivot, &world);
  EXPECT_NEAR(placed.x, 2.0f, 1e-5f);
  EXPECT_NEAR(placed.y, 3.5f, 1e-5f);
  EXPECT_NEAR(placed.z, 3.0f, 1e-5f);
  D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f), turned;
  D3DXVec3TransformNormal(&turned, &ahead, &world);
  // Half a turn sends the unit z axis to -z, and the descriptor's scale doubles it.
  EXPECT_NEAR(turned.z, -2.0f, 1e-5f);

  D3DXFRAME* frame = lancer->model()->object()->root;
  while (frame && !frame->pMeshContainer) frame = frame->pFrameFirstChild;
  ASSERT_NE(frame, nullptr);
  // 0.5 * 255 = 127.5, which rounds to 128.
  EXPECT_EQ(static_cast<tovrane::D3DMesh*>(frame->pMeshContainer)->vertex_alpha, 128u);
}

}  // namespace

}  // namespace model_object_test
