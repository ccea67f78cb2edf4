// The field renderer's frame: the target base size, the background colour and clear, the four
// background forms in one frame, the landscape's horizon rule, and the fixture field of every
// list under fog.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "device/d3d/texture.h"
#include "field/draw/pass_flags.h"
#include "field/field_fixture.h"
#include "field/render/render_field.h"
#include "fieldbase/field_camera.h"
#include "support/picture_files.h"

namespace {

using namespace tovrane;

// Blue and white squares of 8 pixels, darker towards the bottom: mirroring and scrolling show.
std::uint32_t Sky(int x, int y) {
  const bool white = ((x / 8) + (y / 8)) % 2 == 0;
  const std::uint32_t shade = 255 - static_cast<std::uint32_t>(y) * 2;
  return white ? (shade << 16 | shade << 8 | shade) : (0x30 << 16 | 0x60 << 8 | shade);
}

class RenderFieldTest : public field_test::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    std::filesystem::create_directories(program() / "mesh" / "map");
    test_support::WriteBytes(program() / "mesh" / "map" / "sky.bmp", test_support::MakeBmp(64, 64, Sky));
    Picture("stone.bmp", 16, 16);
  }
  // A map whose features ask for the background image.
  CModel* AnyMap() {
    return Load(Write("floor.x", field_test::QuadsModel({{"Floor", "stone.bmp"}}, "-100.0")));
  }
  // The camera, perspective, lights and fog of the settings, as the field's owners apply them.
  void ApplySettings() {
    ApplyFieldCamera(settings_);
    const SFieldPerspective& p = settings_.perspective;
    D3D_SetPerspective(p.fov, p.aspect, p.near_plane, p.far_plane);
    UpdateDerivedCamera();
    ApplyFieldLights(settings_);
    ApplyFieldAmbient(settings_);
    ApplyFieldFog(settings_);
  }
  test_support::Picture Frame(const RECT* rectangle = nullptr) {
    device_->BeginScene();
    RenderField(nullptr, &settings_, rectangle, LastMap());
    return EndScene();
  }
  std::uint32_t Pixel(const test_support::Picture& picture, UINT x, UINT y) const {
    return picture.pixels[y * kWidth + x] & 0xFFFFFF;
  }
};

TEST_F(RenderFieldTest, TheBaseSizeIsThePowerOfTwoAboveTheSmallerSide) {
  EXPECT_EQ(RenderTargetBaseSize(1280, 720), 1024u);
  EXPECT_EQ(RenderTargetBaseSize(320, 240), 256u);
  EXPECT_EQ(RenderTargetBaseSize(1920, 1080), 2048u);
  EXPECT_EQ(RenderTargetBaseSize(1024, 1024), 1024u);
}

TEST_F(RenderFieldTest, TheLightFactorScalesTheBackgroundColour) {
  settings_.bg_color = 0xFF8040C0;
  settings_.light_factor = 0.5f;
  EXPECT_EQ(BackgroundColor(settings_, false, false, 0), 0x80402060u);
  settings_.bg_color = 0;
  settings_.light_factor = 1.0f;
  EXPECT_EQ(BackgroundColor(settings_, true, true, 0xFF112233), 0xFF112233u) << "the landscape takes the fog colour";
  EXPECT_EQ(BackgroundColor(settings_, true, false, 0xFF112233), 0xFF000000u);
  EXPECT_EQ(BackgroundColor(settings_, false, true, 0xFF112233), 0u);

  ASSERT_NE(AnyMap(), nullptr);
  ApplySettings();
  settings_.bg_color = 0xFF8040C0;
  settings_.light_factor = 0.5f;
  const test_support::Picture picture = Frame();
  EXPECT_EQ(Pixel(picture, 5, 5), 0x402060u) << "cleared without an image in the halved colour";
}

TEST_F(RenderFieldTest, ALandscapeWhoseHorizonIsBelowTheViewportDrawsNothing) {
  ASSERT_NE(AnyMap(), nullptr);
  settings_.bg_image_name = u"sky.bmp";
  settings_.bg_form = 3;
  settings_.landscape = -10.0f;
  settings_.camera.angle = -1.2f;  // looking up steeply: the ground's horizon is far below
  ApplySettings();
  platform::test::RecordDraws(true);
  Frame();
  ASSERT_NE(FieldState().bg_image, nullptr);
  for (const platform::test::RecordedDraw& draw : platform::test::RecordedDraws())
    EXPECT_NE(draw.texture, FieldState().bg_image->texture) << "no landscape strip";
  platform::test::RecordDraws(false);
}

TEST_F(RenderFieldTest, TheFourBackgroundFormsMatchTheirPicture) {
  ASSERT_NE(AnyMap(), nullptr);
  settings_.bg_image_name = u"sky.bmp";
  settings_.bg_image_values = {2.0f, 2.0f};
  settings_.bg_color = 0xFFFFFFFF;
  settings_.camera = {{0.0f, 0.0f, 0.0f}, 0.6f, 0.25f, 80.0f};
  settings_.perspective = {0.8f, 4.0f / 3.0f, 1.0f, 2000.0f};
  settings_.fog = 1;
  settings_.fog_color = 0xFF8090A0;
  settings_.fog_start = 100.0f;
  settings_.fog_end = 600.0f;
  settings_.landscape = -20.0f;
  ApplySettings();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  const LONG w = kWidth / 2, h = kHeight / 2;
  const RECT rectangles[4] = {{0, 0, w, h}, {w, 0, 2 * w, h}, {0, h, w, 2 * h}, {w, h, 2 * w, 2 * h}};
  for (std::int32_t form = 0; form < 4; ++form) {
    settings_.bg_form = form;
    if (form == 3) settings_.bg_image_values = {40.0f, 40.0f};  // one square of the ground: 5 units
    RenderField(nullptr, &settings_, &rectangles[form], LastMap());
  }
  const test_support::Picture picture = EndScene();
  EXPECT_TRUE(test_support::MatchesGolden(picture, "field_backgrounds.png", 8, 0.01));
}

}  // namespace
