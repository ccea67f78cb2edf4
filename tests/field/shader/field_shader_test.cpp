// The field shader with a recording effect: its techniques, the failures that begin nothing,
// the device's lights, material, ambient and fog as parameters, the map parameters only for the
// map techniques, and the current effect cleared at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/d3d/d3d_effect.h"
#include "field/field_fixture.h"
#include "field/recording_effect.h"
#include "field/shader/field_shader.h"

namespace field_shader_test {

using namespace tovrane;

namespace {

using field_test::RecordingEffect;

// Runs the field shader against an effect that records what it is told, so each test can compare
// the parameters and the order of calls. SetUp installs the recording factory, makes the effect
// from a file and hands it to the shader. A test puts lights, material, fog or transforms on the
// device, calls Begin, sends the parameters with Set, and reads them back through Light and
// Vector. Recorded values stay until they are sent again, which the last test relies on.
class FieldShaderTest : public field_test::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    // The factory has to be in place before D3DEffect::Make below, or Last() would not return the
    // effect that this shader uses.
    platform::test::SetEffectFactory(RecordingEffect::Make);
    std::filesystem::create_directories(program() / "shader");
    const std::filesystem::path file = program() / "shader" / "NormalMap.fxo";
    std::ofstream(file) << "compiled";
    // Each byte of the path is widened to one UTF-16 unit, which holds for ASCII paths.
    const std::string text = file.string();
    D3DEffect* effect = nullptr;
    ASSERT_EQ(D3DEffect::Make(&effect, std::u16string(text.begin(), text.end()).c_str()), D3D_OK);
    recorded_ = RecordingEffect::Last();
    shader_ = std::make_unique<CFieldShader>(effect);
  }
  void TearDown() override {
    shader_.reset();
    // The set of missing techniques is static, so a name left in it would make Begin fail in later
    // tests too.
    RecordingEffect::MissingTechniques().clear();
    platform::test::SetEffectFactory(nullptr);
    FieldTest::TearDown();
  }
  // The eight lights are one parameter, read back as a block. The index must be 0 to 7.
  D3DLIGHT9 Light(int index) const {
    D3DLIGHT9 lights[8];
    EXPECT_TRUE(recorded_->Value("LightObj", &lights));
    return lights[index];
  }
  D3DXVECTOR4 Vector(const std::string& name) const {
    // Filled with -1 so that a parameter that was never sent can't pass for a zero vector.
    D3DXVECTOR4 v(-1, -1, -1, -1);
    EXPECT_TRUE(recorded_->Value(name, &v)) << name;
    return v;
  }
  // The last number is the height scale. A technique that sends the map parameters would record
  // 0.03 for it.
  void Set() { shader_->SetParameters(nullptr, nullptr, nullptr, nullptr, nullptr, 0.06f, 0.02f, 0.03f); }

  RecordingEffect* recorded_ = nullptr;
  std::unique_ptr<CFieldShader> shader_;
};

TEST_F(FieldShaderTest, TechniquesAreChosenByIndexAndBeginPassZero) {
  const char* const names[] = {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap",
                               "ReflectMap", "WaterMap",    "UnderMap",  "WaterUnderMap"};
  // Before the first Begin the shader already names technique 2, NormalMap.
  EXPECT_EQ(shader_->technique(), 2);
  for (std::int32_t i = 0; i < 8; ++i) {
    EXPECT_STREQ(FieldShaderTechniqueName(i), names[i]);
    // Cleared in each round so that the comparison below sees the five calls of this Begin and End
    // alone.
    recorded_->calls.clear();
    ASSERT_EQ(shader_->Begin(i), D3D_OK);
    EXPECT_EQ(shader_->technique(), i);
    EXPECT_EQ(GetCurrentEffect(), shader_->effect());
    ASSERT_EQ(shader_->End(), D3D_OK);
    EXPECT_EQ(GetCurrentEffect(), nullptr);
    EXPECT_EQ(recorded_->calls,
              (std::vector<std::string>{std::string("technique ") + names[i], "begin", "pass 0", "end pass", "end"}));
  }
}

TEST_F(FieldShaderTest, AnUnknownIndexOrAMissingTechniqueBeginsNothing) {
  // 8 is one past the last technique and -1 one before the first. Index 3 below is in range, but
  // the effect lacks its technique.
  EXPECT_EQ(shader_->Begin(8), E_FAIL);
  EXPECT_EQ(shader_->Begin(-1), E_FAIL);
  RecordingEffect::MissingTechniques().insert("ParallaxMap");
  EXPECT_EQ(shader_->Begin(3), E_FAIL);
  // A failed Begin must leave no pass open and no current effect, since its caller has nothing to
  // match with an End.
  EXPECT_TRUE(recorded_->calls.empty());
  EXPECT_EQ(GetCurrentEffect(), nullptr);
}

TEST_F(FieldShaderTest, LightsArriveInObjectSpaceAndDisabledOnesAreMarked) {
  IDirect3DDevice9* const device = GetD3DDevice();
  D3DLIGHT9 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {0.5f, 0.6f, 0.7f, 1.0f};
  // Length 2, so that the unit length expected below shows the direction was normalised.
  sun.Direction = {0.0f, 0.0f, 2.0f};
  device->SetLight(0, &sun);
  device->LightEnable(0, TRUE);
  D3DLIGHT9 lamp{};
  lamp.Type = D3DLIGHT_POINT;
  lamp.Diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
  lamp.Position = {10.0f, 0.0f, 0.0f};
  lamp.Range = 50.0f;
  lamp.Attenuation1 = 0.5f;
  device->SetLight(1, &lamp);
  device->LightEnable(1, TRUE);
  // Light 5 gets the lamp's full values but stays off, so anything of them in its record would be
  // a leak.
  device->SetLight(5, &lamp);
  device->LightEnable(5, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DXMATRIX world;
  D3DXMatrixRotationY(&world, D3DX_PI / 2);  // the object's +z faces the world's +x, its +x the world's -z
  D3DXMATRIX move;
  D3DXMatrixTranslation(&move, 4.0f, 0.0f, 0.0f);
  // Turn first, then move, so the 4 stays along the world's x. The lamp at x = 10 is then 6 from
  // the object, along its +z. In the other order the move would be turned as well and z would come
  // out as 10.
  D3DXMatrixMultiply(&world, &world, &move);
  device->SetTransform(D3DTS_WORLD, &world);
  ASSERT_EQ(shader_->Begin(2), D3D_OK);
  Set();

  const D3DLIGHT9 directional = Light(0);
  EXPECT_EQ(directional.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_NEAR(directional.Direction.x, -1.0f, 1e-5f) << "world +z is the turned object's -x, normalised";
  EXPECT_NEAR(directional.Direction.z, 0.0f, 1e-5f);
  // Theta and Phi carry no cone angles here: they are 1 and 0 with lighting on, and 0 and 1 with
  // it off, as the next test shows.
  EXPECT_EQ(directional.Theta, 1.0f);
  EXPECT_EQ(directional.Phi, 0.0f);
  EXPECT_EQ(directional.Attenuation0, 1.0f);
  EXPECT_EQ(directional.Diffuse.g, 0.6f);

  const D3DLIGHT9 point = Light(1);
  EXPECT_EQ(point.Type, D3DLIGHT_POINT);
  EXPECT_NEAR(point.Position.z, 6.0f, 1e-4f) << "the lamp 6 in front of the object's origin along its +z";
  // The range of 50 set on the device is sent as 1, while Attenuation1 goes through unchanged.
  EXPECT_EQ(point.Range, 1.0f);
  EXPECT_EQ(point.Attenuation1, 0.5f);
  EXPECT_EQ(point.Direction.x, 0.0f);

  D3DLIGHT9 off{};
  // A type that is none of point, spot and directional marks the disabled light.
  off.Type = static_cast<D3DLIGHTTYPE>(2147483647);
  off.Attenuation0 = 1.0f;
  const D3DLIGHT9 fifth = Light(5);
  // D3DLIGHT9 consists of four-byte fields without padding, so comparing bytes compares every
  // field.
  EXPECT_EQ(std::memcmp(&fifth, &off, sizeof off), 0) << "a disabled light is a record of nothing";
  EXPECT_EQ(sizeof(D3DLIGHT9) * 8, 832u);
  shader_->End();
}

TEST_F(FieldShaderTest, WithLightingOffLightsAreWhiteAndTheMaterialTermsZero) {
  IDirect3DDevice9* const device = GetD3DDevice();
  D3DLIGHT9 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {0.2f, 0.2f, 0.2f, 1.0f};
  sun.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
  sun.Direction = {0.0f, -1.0f, 0.0f};
  device->SetLight(0, &sun);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0xFF808080);
  D3DMATERIAL9 material{};
  material.Specular = {1.0f, 0.5f, 0.25f, 1.0f};
  material.Power = 12.0f;
  device->SetMaterial(&material);

  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  ASSERT_EQ(shader_->Begin(0), D3D_OK);
  Set();
  // Each channel of the ambient colour is 0x80, which is 128 of 255.
  EXPECT_NEAR(Vector("AmbientColor").x, 128.0f / 255.0f, 1e-6f);
  // This is the material's specular with w set to 0. Multiplied by the sun's 0.5 it would be 0.5,
  // 0.25, 0.125.
  EXPECT_EQ(Vector("LightSpecular"), D3DXVECTOR4(1.0f, 0.5f, 0.25f, 0.0f));
  float power = 0.0f;
  EXPECT_TRUE(recorded_->Value("Power", &power));
  EXPECT_EQ(power, 12.0f);
  D3DMATERIAL9 sent{};
  EXPECT_TRUE(recorded_->Value("Material", &sent));
  // Four colours of 16 bytes and the four-byte power.
  EXPECT_EQ(recorded_->values.at("Material").size(), 68u);
  EXPECT_EQ(sent.Power, 12.0f);

  // The technique stays open: the parameters can be sent again between Begin and End, and they
  // follow the device's state at that moment.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  Set();
  EXPECT_EQ(Vector("AmbientColor"), D3DXVECTOR4(0, 0, 0, 0));
  EXPECT_EQ(Vector("LightSpecular"), D3DXVECTOR4(0, 0, 0, 0));
  EXPECT_TRUE(recorded_->Value("Power", &power));
  EXPECT_EQ(power, 0.0f);
  // The sun's diffuse is 0.2 on the device, so white shows that its colour was replaced and not
  // copied.
  const D3DLIGHT9 white = Light(0);
  EXPECT_EQ(white.Diffuse.r, 1.0f);
  EXPECT_EQ(white.Diffuse.a, 1.0f);
  EXPECT_EQ(white.Specular.r, 0.0f);
  EXPECT_EQ(white.Theta, 0.0f);
  EXPECT_EQ(white.Phi, 1.0f);
  shader_->End();
}

TEST_F(FieldShaderTest, FogAndTheEyeInObjectSpace) {
  IDirect3DDevice9* const device = GetD3DDevice();
  const float start = 10.0f, end = 110.0f;
  DWORD bits = 0;
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  // Render states are DWORDs, so a float is passed by its bits. A plain conversion would store the
  // integer 10 instead.
  std::memcpy(&bits, &start, 4);
  device->SetRenderState(D3DRS_FOGSTART, bits);
  std::memcpy(&bits, &end, 4);
  device->SetRenderState(D3DRS_FOGEND, bits);
  D3DXMATRIX world, view;
  D3DXMatrixTranslation(&world, 0.0f, 0.0f, 5.0f);
  const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  ASSERT_EQ(shader_->Begin(1), D3D_OK);
  Set();
  const D3DXVECTOR4 fog = Vector("vFog");
  // x is end / (end - start) = 110 / 100 and y is -1 / (end - start) = -1 / 100. Then x + y *
  // distance is 1 at distance 10 and 0 at 110.
  EXPECT_NEAR(fog.x, 1.1f, 1e-6f);
  EXPECT_NEAR(fog.y, -0.01f, 1e-7f);
  EXPECT_EQ(fog.z, 0.0f);
  const D3DXVECTOR4 seen = Vector("vEyePos");
  // The eye is at z = -10 and the object at z = 5, so seen from the object the eye is at -10 - 5.
  EXPECT_NEAR(seen.z, -15.0f, 1e-4f) << "the eye 15 behind the moved object";
  D3DXMATRIX identity, tex0;
  D3DXMatrixIdentity(&identity);
  EXPECT_TRUE(recorded_->Value("mTex0", &tex0));
  EXPECT_EQ(tex0, identity);
  shader_->End();
}

TEST_F(FieldShaderTest, TheDefaultTechniquesLeaveTheMapParametersAlone) {
  // Index 4 is ReflectMap, one of the techniques that send the map parameters. The 3.0 is the
  // height scale.
  ASSERT_EQ(shader_->Begin(4), D3D_OK);
  shader_->SetParameters(nullptr, nullptr, nullptr, nullptr, nullptr, 0.5f, 0.25f, 3.0f);
  shader_->End();
  float height = 0.0f;
  ASSERT_TRUE(recorded_->Value("HeightScale", &height));
  EXPECT_EQ(height, 3.0f);
  // Starts as TRUE so that the FALSE must come from the recorded value.
  BOOL reflect = TRUE;
  ASSERT_TRUE(recorded_->Value("ReflectEnable", &reflect));
  EXPECT_FALSE(reflect);
  EXPECT_FALSE(recorded_->Has("WaterWave")) << "no reflection or cube texture";

  ASSERT_EQ(shader_->Begin(0), D3D_OK);
  // Set passes 0.03 as the height scale, so a value still at 3 proves that techniques 0 and 1 did
  // not send it.
  Set();
  shader_->End();
  ASSERT_TRUE(recorded_->Value("HeightScale", &height));
  EXPECT_EQ(height, 3.0f) << "the previous subset's value stays";
  ASSERT_EQ(shader_->Begin(1), D3D_OK);
  Set();
  shader_->End();
  ASSERT_TRUE(recorded_->Value("HeightScale", &height));
  EXPECT_EQ(height, 3.0f);
  EXPECT_EQ(recorded_->calls.back(), "end");
}

}  // namespace

}  // namespace field_shader_test
