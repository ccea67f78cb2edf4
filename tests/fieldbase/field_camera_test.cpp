// The field's camera approach, the shake-free camera, and lights and ambient under a light
// factor.
#include "fieldbase/field_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "device/d3d_app_fixture.h"

namespace field_camera_test {

using namespace tovrane;

namespace {

// Checks how the field's camera settings move towards a target, and how settings end up on the
// application and the device. The approach functions change the settings they are given and answer
// true while there is still way to go, so they need no device. The Apply functions write camera,
// lights, ambient and fog, and are tested on a small device from which the values are read back.
TEST(FieldCamera, SpeedOneFollowsAtOnce) {
  SFieldSetting settings;
  const SFieldCamera target{{10.0f, 20.0f, 30.0f}, 1.0f, 0.5f, 150.0f};
  EXPECT_FALSE(ApproachFieldCamera(settings, 1.0 / 60, 1.0 / 60, target));
  EXPECT_EQ(settings.camera.target.y, 20.0f);
  EXPECT_EQ(settings.camera.zoom, 150.0f);
}

TEST(FieldCamera, SpeedNineMovesATenthOfTheWayPerSixtiethOfASecond) {
  SFieldSetting settings;
  settings.camera_speeds.fill(9.0f);
  settings.camera.zoom = 100.0f;
  SFieldCamera target = settings.camera;
  target.zoom = 200.0f;
  EXPECT_TRUE(ApproachFieldCamera(settings, 1.0 / 60, 1.0 / 60, target));
  // A tenth of the 100 between 100 and 200.
  EXPECT_FLOAT_EQ(settings.camera.zoom, 110.0f);
  EXPECT_FALSE(ApproachFieldCamera(settings, 0.0, 1.0 / 60, settings.camera));  // nothing left to do
}

TEST(FieldCamera, AFrameStepOfZeroSnapsAndAnswersFalse) {
  SFieldSetting settings;
  settings.camera_speeds.fill(9.0f);
  settings.perspective_speeds.fill(9.0f);
  const SFieldCamera camera{{1.0f, 2.0f, 3.0f}, 0.2f, 0.3f, 90.0f};
  const SFieldPerspective perspective{0.5f, 1.5f, 2.0f, 500.0f};
  // The third argument, the frame step, is 0. At speed 9 a normal step would cover a tenth of the
  // way, so reaching the target shows the snap.
  EXPECT_FALSE(ApproachFieldCamera(settings, 1.0 / 60, 0.0, camera));
  EXPECT_FALSE(ApproachFieldPerspective(settings, 1.0 / 60, 0.0, perspective));
  EXPECT_EQ(settings.camera.axis, 0.2f);
  EXPECT_EQ(settings.perspective.far_plane, 500.0f);
}

TEST(FieldCamera, TheEyeOrbitsTheTarget) {
  // The last number, the zoom, is the distance of the eye. With both angles 0 the eye is straight
  // behind the target on -z.
  const SFieldCamera camera{{5.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 10.0f};
  const D3DXVECTOR3 eye = ComputeCameraEye(camera);
  EXPECT_NEAR(eye.x, 5.0f, 1e-5);
  EXPECT_NEAR(eye.z, -10.0f, 1e-5);
  // The second angle raises the eye; at a quarter turn it is directly above the target.
  const D3DXVECTOR3 above = ComputeCameraEye({{0.0f, 0.0f, 0.0f}, 0.0f, static_cast<float>(M_PI / 2), 10.0f});
  EXPECT_NEAR(above.y, 10.0f, 1e-4);
}

class FieldDeviceTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    CreateDevice(64, 36);
  }
};

TEST_F(FieldDeviceTest, WithoutAShakeTheLookAtIsTheTargetPlusTheOffset) {
  SFieldSetting settings;
  settings.camera.target = D3DXVECTOR3(1.25f, 2.5f, -3.0f);
  settings.camera_offset = D3DXVECTOR3(0.5f, 0.25f, 1.0f);
  ApplyFieldCamera(settings);
  EXPECT_EQ(App().look_at, D3DXVECTOR3(1.75f, 2.75f, -2.0f));
  EXPECT_EQ(App().up, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  // The offset moves the point looked at but not the eye, which comes from the camera alone.
  const D3DXVECTOR3 eye = ComputeCameraEye(settings.camera);
  EXPECT_EQ(App().eye, eye);
}

TEST_F(FieldDeviceTest, ALightFactorOfAHalfHalvesDiffuseAndAmbientButNotSpecular) {
  SFieldSetting settings;
  settings.light_enabled[0] = 1;
  settings.lights[0].Ambient = {0.4f, 0.4f, 0.4f, 1.0f};
  settings.lights[0].Specular = {0.8f, 0.8f, 0.8f, 1.0f};
  settings.ambient = 0xFF804020;
  settings.light_factor = 0.5f;
  ApplyFieldLights(settings);
  ApplyFieldAmbient(settings);
  D3DLIGHT9 light{};
  ASSERT_EQ(Device()->GetLight(0, &light), D3D_OK);
  // The test leaves diffuse at its default, so 0.35 is half of a default 0.7.
  EXPECT_FLOAT_EQ(light.Diffuse.r, 0.35f);
  EXPECT_FLOAT_EQ(light.Ambient.a, 0.5f);
  EXPECT_FLOAT_EQ(light.Specular.r, 0.8f);
  DWORD value = 0;
  Device()->GetRenderState(D3DRS_AMBIENT, &value);
  // Each byte is halved, alpha included: 0xFF is 255, and its half of 127.5 is rounded up to 0x80.
  EXPECT_EQ(value, 0x80402010u);
  Device()->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  // Starts as TRUE so that the FALSE must come from the device.
  BOOL enabled = TRUE;
  Device()->GetLightEnable(1, &enabled);
  EXPECT_FALSE(enabled);
}

TEST_F(FieldDeviceTest, FogIsLinearVertexFogWhenOn) {
  SFieldSetting settings;
  settings.fog = 1;
  settings.fog_start = 100.0f;
  settings.fog_end = 200.0f;
  settings.fog_color = 0xFF112233;
  ApplyFieldFog(settings);
  DWORD value = 0;
  Device()->GetRenderState(D3DRS_FOGVERTEXMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DFOG_LINEAR));
  Device()->GetRenderState(D3DRS_FOGTABLEMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DFOG_NONE));
  Device()->GetRenderState(D3DRS_FOGEND, &value);
  float end = 0.0f;
  // The state holds the float's bits, so they are copied back and not converted.
  std::memcpy(&end, &value, sizeof end);
  EXPECT_EQ(end, 200.0f);
}

}  // namespace

}  // namespace field_camera_test
