// Camera, perspective and light records: the orbit camera both ways, the process-wide
// records made at start-up, and copy on write.
#include "core/graphic/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/graphic/matrices.h"

namespace {

using tovrane::graphic::raw_camera_t;

// A pitch of 45 degrees splits the distance 141.42 into 100 up and 100 along the ground, since
// 141.42 * sin 45 and 141.42 * cos 45 are both 100. Yaw 0 puts the ground part on negative z,
// which gives the eye (0, 100, -100).
TEST(Camera, TheGlobalCameraLooksFromAboveAndBehindTheOrigin) {
  const raw_camera_t& camera = *tovrane::graphic::global_camera();
  EXPECT_EQ(camera.yaw, 0.0f);
  EXPECT_NEAR(camera.pitch, M_PI / 4, 1e-6);
  EXPECT_NEAR(camera.distance, 100.0 * std::sqrt(2.0), 1e-4);
  const D3DXVECTOR3 eye = camera.eye();
  EXPECT_NEAR(eye.x, 0.0f, 1e-4);
  EXPECT_NEAR(eye.y, 100.0f, 1e-4);
  EXPECT_NEAR(eye.z, -100.0f, 1e-4);
}

TEST(Camera, EyeAndTargetGiveBackTheSameCamera) {
  const D3DXVECTOR3 target(10.0f, 2.0f, -3.0f);
  const D3DXVECTOR3 eye(40.0f, 27.0f, 33.0f);
  // The eye lies (30, 25, 36) away from the target, so no component is zero and an axis that is
  // swapped or has the wrong sign shows up in the round trip.
  const raw_camera_t camera = raw_camera_t::from_eye_and_target(eye, target);
  const D3DXVECTOR3 again = camera.eye();
  EXPECT_NEAR(again.x, eye.x, 1e-3);
  EXPECT_NEAR(again.y, eye.y, 1e-3);
  EXPECT_NEAR(again.z, eye.z, 1e-3);
  // Yaw is the heading from the eye to the target: 10 - 40 = -30 and -3 - 33 = -36. Swapping eye
  // and target would turn it by half a circle.
  EXPECT_NEAR(camera.yaw, std::atan2(-30.0f, -36.0f), 1e-6);
}

TEST(Camera, AnEyeOnTheTargetLooksStraightDown) {
  const D3DXVECTOR3 point(1.0f, 2.0f, 3.0f);
  // The offset is zero here and has no direction of its own, so the pitch must come from a fixed
  // answer rather than from dividing by the distance.
  const raw_camera_t camera = raw_camera_t::from_eye_and_target(point, point);
  EXPECT_EQ(camera.distance, 0.0f);
  EXPECT_EQ(camera.pitch, static_cast<float>(M_PI / 2));
}

TEST(Camera, TheGlobalPerspectiveHasItsStartValues) {
  const tovrane::graphic::_FLDPERS& perspective = *tovrane::graphic::global_perspective();
  EXPECT_EQ(perspective.fov, static_cast<float>(M_PI / 4));
  EXPECT_EQ(perspective.aspect, 1.0f);
  EXPECT_EQ(perspective.near_plane, 1.0f);
  EXPECT_EQ(perspective.far_plane, 2000.0f);
}

TEST(Camera, UnsharingACameraHeldTwiceLeavesTheOtherOwnersRecord) {
  auto mine = std::make_shared<raw_camera_t>(raw_camera_t{1, 2, 3, 0.5f, 0.25f, 10});
  const std::shared_ptr<raw_camera_t> theirs = mine;
  // The call must point mine at a fresh copy because theirs still holds the old record; writing
  // before unsharing would change the distance for both owners.
  raw_camera_t* const writable = tovrane::graphic::unshare_camera(mine);
  writable->distance = 99.0f;
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(theirs->distance, 10.0f);
  EXPECT_EQ(mine->distance, 99.0f);
  EXPECT_EQ(mine->target_y, 2.0f);
  EXPECT_EQ(tovrane::graphic::unshare_camera(mine), writable);  // now the only owner: kept
}

TEST(Camera, UnsharingNothingGivesAZeroedRecord) {
  std::shared_ptr<D3DLIGHT9> light;
  // An empty pointer is accepted as input: the caller gets a new zeroed record instead of null, so
  // it can write to the result without a check.
  const D3DLIGHT9* const made = tovrane::graphic::unshare_light(light);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Range, 0.0f);
  std::shared_ptr<tovrane::graphic::_FLDPERS> perspective;
  EXPECT_EQ(tovrane::graphic::unshare_perspective(perspective)->fov, 0.0f);
}

TEST(Matrices, StartupViewLooksAtTheOriginAndProjectionIsTheFovMatrix) {
  const D3DXMATRIX& view = *tovrane::graphic::update_view_matrix();
  D3DXVECTOR3 origin(0, 0, 0), seen;
  D3DXVec3TransformCoord(&seen, &origin, &view);
  EXPECT_NEAR(seen.x, 0.0f, 1e-4);
  EXPECT_NEAR(seen.y, 0.0f, 1e-4);
  // The start camera looks straight at the origin, so in view space the origin sits on the z axis
  // at the full camera distance, 141.42.
  EXPECT_NEAR(seen.z, 100.0f * std::sqrt(2.0f), 1e-3);
  D3DXMATRIX expected;
  D3DXMatrixPerspectiveFovLH(&expected, static_cast<float>(M_PI / 4), 1.0f, 1.0f, 2000.0f);
  EXPECT_TRUE(*tovrane::graphic::update_projection_matrix() == expected);  // its w element is 1
  // D3DXMATRIX by itself only needs the alignment of its floats, so the 16-byte boundary has to
  // come from the way the matrix is allocated.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tovrane::graphic::update_view_matrix().get()) % 16, 0u);
}

TEST(Matrices, TheSharedIdentityIsOneMatrixUnsharedBeforeWriting) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_TRUE(*tovrane::graphic::shared_view_matrix() == identity);
  // This makes a second owner, so the unsharing below has to copy; writing _41 through the shared
  // pointer would spoil the identity for its other users.
  std::shared_ptr<D3DXMATRIX> copy = tovrane::graphic::shared_view_matrix();
  D3DXMATRIX* const writable = tovrane::graphic::unshare_matrix(copy);
  writable->_41 = 5.0f;
  EXPECT_NE(copy.get(), tovrane::graphic::shared_view_matrix().get());
  EXPECT_TRUE(*tovrane::graphic::shared_view_matrix() == identity);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(writable) % 16, 0u);
}

}  // namespace
