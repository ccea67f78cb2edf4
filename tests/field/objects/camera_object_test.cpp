// The camera object: its eye from and to its orbit, the view it asks the field for, and the
// field view taken, saved and restored.
#include <gtest/gtest.h>

#include "field/objects/camera_object.h"
#include "field_objects_fixture.h"

namespace camera_object_test {

using namespace tovrane::dunsoke;

namespace {

using field_objects_test::FieldObjectsTest;
using tovrane::CurrentFieldSetting;

using CameraObjectTest = FieldObjectsTest;

// A camera object is driven through its setters and Update, and the field's current setting is
// read to see which view arrived there. The object stores a target, a rotation and a distance.
// SetEye derives the last two from a point, and GetEye computes the point back from them. Update
// hands the request to the field, whose camera approaches it at the follow rates, so a value set
// on the object is not in the field before that call. The last cases go the other way and take the
// view from the field.
void ExpectCamera(const tovrane::SFieldCamera& camera, const D3DXVECTOR3& target, float axis, float angle, float zoom) {
  EXPECT_NEAR(camera.target.x, target.x, 1e-5f);
  EXPECT_NEAR(camera.target.y, target.y, 1e-5f);
  EXPECT_NEAR(camera.target.z, target.z, 1e-5f);
  EXPECT_NEAR(camera.axis, axis, 1e-6f);
  EXPECT_NEAR(camera.angle, angle, 1e-6f);
  EXPECT_NEAR(camera.zoom, zoom, 1e-5f);
}

TEST_F(CameraObjectTest, AFreshCameraIsListedWithUnitDistanceAndRates) {
  const std::shared_ptr<CCameraObj> camera = CreateCameraObject();
  ASSERT_EQ(FieldObjectList().size(), 1u);
  EXPECT_EQ(FieldObjectList()[0], camera);
  EXPECT_EQ(camera->desc.kind, FOBJ_KIND_CAMERA);
  EXPECT_EQ(camera->GetDistance(), 1.0f);
  EXPECT_EQ(camera->GetRotation(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(camera->GetTarget(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  const D3DXCOLOR& rates = camera->GetFollowRates();
  // The sum of 4 stands for four rates of 1, at which the field takes over a request in one
  // update.
  EXPECT_EQ(rates.r + rates.g + rates.b + rates.a, 4.0f);
  EXPECT_EQ(camera->GetFirstLink(), 0);
  // With no links the first one reads as 0, and setting it creates the entry.
  camera->SetFirstLink(5);
  EXPECT_EQ(camera->links, (std::vector<std::int32_t>{5}));
}

TEST_F(CameraObjectTest, SetEyePlacesTheOrbitAndGetEyeGivesItBack) {
  const auto camera = CreateCameraObject();
  camera->SetEye(0.0f, 10.0f, -10.0f);
  // The eye is 10 up and 10 back, so the distance is sqrt(200), about 14.142, and the pitch in x
  // is 45 degrees, 0.7853982. An eye straight behind the target on -z has a y rotation of 0.
  EXPECT_FLOAT_EQ(camera->GetDistance(), 14.142136f);
  EXPECT_FLOAT_EQ(camera->GetRotation().x, 0.7853982f);
  EXPECT_FLOAT_EQ(camera->GetRotation().y, 0.0f);
  const D3DXVECTOR3 eye = camera->GetEye();
  EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
  EXPECT_NEAR(eye.y, 10.0f, 1e-5f);
  EXPECT_NEAR(eye.z, -10.0f, 1e-5f);

  camera->SetPosition(10.0f, 0.0f, 0.0f);  // the position of a camera is its eye
  EXPECT_FLOAT_EQ(camera->GetRotation().y, -1.5707964f);
  EXPECT_FLOAT_EQ(camera->GetRotation().x, 0.0f);
  EXPECT_NEAR(camera->GetPosition().x, 10.0f, 1e-5f);
}

TEST_F(CameraObjectTest, AnEyeOnTheTargetKeepsTheRotation) {
  const auto camera = CreateCameraObject();
  camera->SetTarget(1.0f, 2.0f, 3.0f);
  camera->SetRotation(0.5f, 0.25f, 0.0f);
  // With the eye on the target there is no direction to take angles from, so the distance drops to
  // 0 and the old rotation stays.
  camera->SetEye(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(camera->GetDistance(), 0.0f);
  // SetRotation takes the y angle first, while the vector holds x first, hence the swapped
  // numbers.
  EXPECT_EQ(camera->GetRotation(), D3DXVECTOR3(0.25f, 0.5f, 0.0f));
}

TEST_F(CameraObjectTest, WithUnitRatesTheFieldTakesTheRequestAtOnceAndTheOffsetRaisesOnlyTheRequest) {
  const auto camera = CreateCameraObject();
  camera->SetTarget(1.0f, 2.0f, 3.0f);
  camera->SetRotation(0.5f, 0.3f, 0.0f);
  camera->SetDistance(120.0f);
  camera->SetTargetOffset(0.0f, 2.6666667f, 0.0f);
  camera->Update(1.0 / 60.0);
  // The offset is added to the target on the way to the field, 2 + 2.6666667 in y. The field's
  // axis is the rotation's y and its angle the rotation's x.
  ExpectCamera(CurrentFieldSetting().camera, {1.0f, 4.6666667f, 3.0f}, 0.5f, 0.3f, 120.0f);
  EXPECT_EQ(camera->GetTarget(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
  const D3DXVECTOR3 eye = camera->GetEye();
  const D3DXVECTOR3 from_target = eye - camera->GetTarget();
  // The eye is still 120 from the plain target, so the offset does not enter GetEye.
  EXPECT_NEAR(D3DXVec3Length(&from_target), 120.0f, 1e-3f);
}

TEST_F(CameraObjectTest, TheFollowRatesBecomeTheFieldsSpeedsAndSlowTheApproach) {
  const auto camera = CreateCameraObject();
  camera->SetFollowRates(9.0f, 2.0f, 3.0f, 4.0f);
  camera->SetTarget(10.0f, 0.0f, 0.0f);
  camera->Update(1.0 / 60.0);
  const auto& speeds = CurrentFieldSetting().camera_speeds;
  // The first rate fills all three target speeds, and the other three follow in order.
  EXPECT_EQ(speeds, (std::array<float, 6>{9.0f, 9.0f, 9.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_FLOAT_EQ(CurrentFieldSetting().camera.target.x, 1.0f);  // a tenth of the way at rate 9
  // A step that is not positive still approaches: rates above 1 hold, rate 1 would jump.
  camera->Update(0.0);
  EXPECT_FLOAT_EQ(CurrentFieldSetting().camera.target.x, 1.0f);
}

TEST_F(CameraObjectTest, AdoptFieldViewTakesTheFieldsCameraAndSpeeds) {
  tovrane::SFieldSetting& field = CurrentFieldSetting();
  field.camera = {{1.0f, 2.0f, 3.0f}, 0.5f, 0.4f, 150.0f};
  field.camera_speeds = {2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
  const auto camera = CreateCameraObject();
  camera->AdoptFieldView();
  EXPECT_EQ(camera->GetTarget(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(camera->GetRotation(), D3DXVECTOR3(0.4f, 0.5f, 0.0f));
  EXPECT_EQ(camera->GetDistance(), 150.0f);
  const D3DXCOLOR& rates = camera->GetFollowRates();
  // One rate has to stand for three target speeds, and the first is taken: the field's 3 and 4 are
  // lost.
  EXPECT_EQ(rates.r, 2.0f);
  EXPECT_EQ(rates.g, 5.0f);
  EXPECT_EQ(rates.b, 6.0f);
  EXPECT_EQ(rates.a, 7.0f);
}

TEST_F(CameraObjectTest, RestoreRightAfterSaveLeavesTheFieldViewAsItWas) {
  tovrane::SFieldSetting& field = CurrentFieldSetting();
  field.camera = {{1.0f, 2.0f, 3.0f}, 0.5f, 0.4f, 150.0f};
  field.camera_speeds = {2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
  const auto camera = CreateCameraObject();
  // This target must not show up in the field: the restore brings back the view the field had at
  // the save.
  camera->SetTarget(50.0f, 0.0f, 0.0f);
  camera->SaveState();
  camera->RestoreState();
  camera->Update(1.0 / 60.0);
  ExpectCamera(field.camera, {1.0f, 2.0f, 3.0f}, 0.5f, 0.4f, 150.0f);
  // The speeds pass through the single target rate, so 2, 3, 4 come back as 2, 2, 2.
  EXPECT_EQ(field.camera_speeds, (std::array<float, 6>{2.0f, 2.0f, 2.0f, 5.0f, 6.0f, 7.0f}));
}

TEST_F(CameraObjectTest, TimelineKeysSaveAndRestoreTheFieldView) {
  tovrane::SFieldSetting& field = CurrentFieldSetting();
  field.camera = {{0.0f, 0.0f, 0.0f}, 0.5f, 0.4f, 150.0f};
  const auto camera = CreateCameraObject();
  camera->AdoptFieldView();
  FieldTrack track;
  track.object = camera;
  // The base is read after AdoptFieldView, so the track starts from the adopted view.
  track.base = {camera->GetPosition(), camera->GetOffset(), camera->GetScale(),
                camera->GetPivot(),    camera->GetRotation(), camera->GetColor()};
  FieldKey save, pivot, restore;
  save.type = KEY_SAVE;
  pivot.type = KEY_PIVOT;
  pivot.SetTargets(20.0f, 0.0f, 0.0f);
  restore.type = KEY_RESTORE;
  restore.start = 1.0;
  track.keys = {save, pivot, restore};
  // The list receives a copy of the track, so the keys have to be in place before this line.
  FieldTimeline::Tracks().push_back(track);
  camera->Update(0.5);
  EXPECT_FLOAT_EQ(field.camera.target.x, 20.0f);
  // This step carries the track past the restore key at 1.0, so the target moved to 20 by the
  // pivot key returns to the saved 0.
  camera->Update(1.0);
  EXPECT_FLOAT_EQ(field.camera.target.x, 0.0f);
  EXPECT_FLOAT_EQ(field.camera.zoom, 150.0f);
}

}  // namespace

}  // namespace camera_object_test
