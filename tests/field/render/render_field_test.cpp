// The field renderer's frame: the target base size, the background colour and clear, the four
// background forms in one frame, the landscape's horizon rule, and the fixture field of every
// list under fog.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "device/d3d/texture.h"
#include "field/draw/pass_flags.h"
#include "field/render/render_fixture.h"
#include "field/render/render_field.h"
#include "fieldbase/field_camera.h"
#include "support/picture_files.h"

namespace render_field_test {

using namespace tovrane;

namespace {

using field_test::RenderFieldTest;
using field_test::Sky;

// Checks the field renderer from single colour and size rules up to whole pictures. The small
// functions here are pixel patterns that become bitmaps on disk, which the models loaded later
// name as textures. Most tests fill settings_, apply it and call Frame, then look at a pixel, the
// recorded draws or a stored picture; the background test calls RenderField itself to fit several
// views into one scene. A map has to be loaded before drawing, which is why AnyMap or a Load comes
// first.
std::uint32_t Red(int, int) { return 0xD02020; }
std::uint32_t Green(int, int) { return 0x20C040; }
std::uint32_t Blue(int, int) { return 0x3050E0; }
std::uint32_t White(int, int) { return 0xFFFFFF; }
std::uint32_t Frame0(int x, int) { return x < 8 ? 0xFF0000 : 0x000000; }
std::uint32_t Frame1(int x, int) { return x < 8 ? 0x00FF00 : 0x000000; }
std::uint32_t Frame2(int x, int) { return x < 8 ? 0xFFFF00 : 0x0000FF; }
std::uint32_t Frame3(int x, int) { return x < 8 ? 0xFF00FF : 0x000000; }

// A disc of 16 x 16 pixels: opaque inside, half transparent in a ring, clear outside.
std::vector<std::uint8_t> DiscPng() {
  test_support::PngLayout layout;
  layout.width = layout.height = 16;
  // Colour type 6 is RGB with alpha, so each pixel takes four samples.
  layout.color_type = 6;
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // 7.5 is the middle of the pixel indices 0..15, which keeps the disc symmetrical.
      const float r = std::hypot(x - 7.5f, y - 7.5f);
      // The ring's alpha is 64 of 255, about a quarter. A pixel at the middle of an edge is 7.5
      // from the centre and falls in the ring, while a corner at 10.6 is clear. The colour stays
      // the same where alpha is 0, so filtering at the rim brings in no foreign colour.
      samples.insert(samples.end(), {255, 220, 60, static_cast<std::uint16_t>(r < 5 ? 255 : r < 8 ? 64 : 0)});
    }
  return test_support::MakePng(layout, samples);
}

// The size is the first power of two not below the smaller side: 720 gives 1024 and 1080 gives
// 2048, while 1024 is kept and not doubled.
TEST_F(RenderFieldTest, TheBaseSizeIsThePowerOfTwoAboveTheSmallerSide) {
  EXPECT_EQ(RenderTargetBaseSize(1280, 720), 1024u);
  EXPECT_EQ(RenderTargetBaseSize(320, 240), 256u);
  EXPECT_EQ(RenderTargetBaseSize(1920, 1080), 2048u);
  EXPECT_EQ(RenderTargetBaseSize(1024, 1024), 1024u);
}

TEST_F(RenderFieldTest, TheLightFactorScalesTheBackgroundColour) {
  settings_.bg_color = 0xFF8040C0;
  settings_.light_factor = 0.5f;
  // All four channels are scaled, alpha included: FF, 80, 40, C0 become 80, 40, 20, 60.
  EXPECT_EQ(BackgroundColor(settings_, false, false, 0), 0x80402060u);
  settings_.bg_color = 0;
  settings_.light_factor = 1.0f;
  // With no background colour set, the fog colour is used when both flags are true. With just the
  // first the result is opaque black, and with just the second it stays 0.
  EXPECT_EQ(BackgroundColor(settings_, true, true, 0xFF112233), 0xFF112233u) << "the landscape takes the fog colour";
  EXPECT_EQ(BackgroundColor(settings_, true, false, 0xFF112233), 0xFF000000u);
  EXPECT_EQ(BackgroundColor(settings_, false, true, 0xFF112233), 0u);

  ASSERT_NE(AnyMap(), nullptr);
  ApplySettings();
  // Set again because the checks above left the colour at 0 and the factor at 1. The frame must
  // pick up values changed after ApplySettings.
  settings_.bg_color = 0xFF8040C0;
  settings_.light_factor = 0.5f;
  const test_support::Picture picture = Frame();
  EXPECT_EQ(Pixel(picture, 5, 5), 0x402060u) << "cleared without an image in the halved colour";
}

// The image is drawn nowhere else in this frame, so a rule that skips the strip shows as no
// recorded draw with its texture.
TEST_F(RenderFieldTest, ALandscapeWhoseHorizonIsBelowTheViewportDrawsNothing) {
  ASSERT_NE(AnyMap(), nullptr);
  settings_.bg_image_name = u"sky.bmp";
  settings_.bg_form = 3;
  settings_.landscape = -10.0f;
  settings_.camera.angle = -1.2f;  // looking up steeply: the ground's horizon is far below
  ApplySettings();
  // Recording starts after the settings are applied, so the list holds the draws of the frame.
  platform::test::RecordDraws(true);
  Frame();
  // Without a loaded image the loop below would have no texture to look for and would prove
  // nothing.
  ASSERT_NE(FieldState().bg_image, nullptr);
  for (const platform::test::RecordedDraw& draw : platform::test::RecordedDraws())
    EXPECT_NE(draw.texture, FieldState().bg_image->texture) << "no landscape strip";
  platform::test::RecordDraws(false);
}

// Here the camera is turned the other way, 1.4 radians or about 80 degrees, so the horizon fails
// by lying behind the viewer rather than outside the viewport.
TEST_F(RenderFieldTest, ALandscapeWhoseHorizonIsBehindTheCameraDrawsNothing) {
  ASSERT_NE(AnyMap(), nullptr);
  settings_.bg_image_name = u"sky.bmp";
  settings_.bg_form = 3;
  settings_.landscape = 1000.0f;  // a plane high above a camera that looks down
  settings_.camera.angle = 1.4f;
  settings_.fog = 1;
  settings_.fog_end = 10.0f;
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
  // One clear of colour, depth and stencil serves the four views. Frame is not used because each
  // view needs its own RenderField call inside the same scene.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  const LONG w = kWidth / 2, h = kHeight / 2;
  // Quarters in reading order, left and right above, then left and right below; form n is drawn in
  // rectangle n.
  const RECT rectangles[4] = {{0, 0, w, h}, {w, 0, 2 * w, h}, {0, h, w, 2 * h}, {w, h, 2 * w, 2 * h}};
  for (std::int32_t form = 0; form < 4; ++form) {
    settings_.bg_form = form;
    // Form 3 needs other image values than the first three. The change stays in settings_, so this
    // form has to come last.
    if (form == 3) settings_.bg_image_values = {40.0f, 40.0f};  // one square of the ground: 5 units
    RenderField(nullptr, &settings_, &rectangles[form], LastMap());
  }
  const test_support::Picture picture = EndScene();
  EXPECT_TRUE(test_support::MatchesGolden(picture, "field_backgrounds.png", 8, 0.01));
}

TEST_F(RenderFieldTest, AFieldOfEveryKindOfListMatchesItsPicture) {
  const std::filesystem::path mesh = program() / "mesh";
  const std::pair<const char*, test_support::PixelPattern> pictures[] = {
      {"red.bmp", Red},       {"green.bmp", Green},   {"blue.bmp", Blue},     {"white.bmp", White},
      {"frame0.bmp", Frame0}, {"frame1.bmp", Frame1}, {"frame2.bmp", Frame2}, {"frame3.bmp", Frame3}};
  // The pictures must be on disk before row loads a model that names them.
  for (const auto& [name, pattern] : pictures) test_support::WriteBytes(mesh / name, test_support::MakeBmp(16, 16, pattern));
  test_support::WriteBytes(mesh / "wall.bmp", test_support::MakeBmp(32, 32, test_support::Gradient));
  test_support::WriteBytes(mesh / "disc.png", DiscPng());
  // Writes a model with its material text, loads it and returns the result, which is null on
  // failure. Scaling, turning and moving are applied in that order, so the position is neither
  // scaled nor turned.
  const auto row = [&](const std::string& file, const std::vector<field_test::QuadMaterial>& materials,
                       const std::string& text, float x, float y, float z, float scale = 1.0f) {
    D3DXMATRIX size, turn, place, m;
    D3DXMatrixScaling(&size, scale, scale, scale);
    D3DXMatrixRotationX(&turn, -D3DX_PI / 2);  // upright, facing the camera
    D3DXMatrixTranslation(&place, x, y, z);
    D3DXMatrixMultiply(&m, &size, &turn);
    D3DXMatrixMultiply(&m, &m, &place);
    return Load(Write(file, field_test::QuadsModel(materials), text), &m);
  };
  // Twelve times as large and placed at z = 2, behind the rows at z = 0, so the blended materials
  // have a varied picture to mix with.
  ASSERT_NE(row("wall.x", {{"Wall", "wall.bmp"}}, "@material Wall\n", -6.0f, -5.5f, 2.0f, 12.0f), nullptr);
  ASSERT_NE(row("a.x", {{"Copy", "red.bmp"}, {"CopyA", "green.bmp", "0.5"}, {"Add", "blue.bmp"}, {"Multi", "red.bmp"},
                        {"Sub", "green.bmp"}},
                "@material CopyA\n@blend copya\n@material Add\n@blend add\n@material Multi\n@blend multi\n"
                "@material Sub\n@blend sub\n",
                -4.5f, 1.5f, 0.0f),
            nullptr);
  ASSERT_NE(row("b.x", {{"Anti", "disc.png"}, {"Mask", "disc.png"}, {"Alpha", "white.bmp", "0.5"},
                        {"Alpha2", "blue.bmp", "0.5"}, {"Add0", "red.bmp"}},
                "@material Anti\n@blend anti\n@material Mask\n@blend mask\n@material Alpha\n@blend alpha\n"
                "@material Alpha2\n@blend alpha2\n@material Add0\n@blend add0\n",
                -4.5f, 0.0f, 0.0f),
            nullptr);
  // The pointer is kept because the model's clock is set below. The Anime material names just
  // frame0.bmp; the other three frames written above are not named by a material.
  CModel* const moving = row("c.x", {{"Scroll", "wall.bmp"}, {"Anime", "frame0.bmp"}, {"Clip", "white.bmp"},
                                     {"Scroll2", "wall.bmp"}},
                             "@material Scroll\n@scroll 1 0.3 0.1\n@material Anime\n@anime 4 2.0\n"
                             "@material Clip\n@clip\n@material Scroll2\n@scroll 2 0.2 0.4\n",
                             -4.5f, -1.5f, 0.0f);
  ASSERT_NE(moving, nullptr);
  // Set by hand so that the moving materials stand at a known point: with "@anime 4 2.0" a time of
  // 1.3 comes to 2.6, which is cut to frame 2. At time 0 the scrolls would not show that they
  // move.
  moving->time = 1.3;  // animation frame 2, the scrolls moved on
  // Placed at z = -0.5, in front of the other rows.
  ASSERT_NE(row("poket.x", {{"Poket", "blue.bmp"}}, "@material Poket\n@poket\n", 0.0f, -1.5f, -0.5f), nullptr);

  settings_.camera = {{0.0f, 0.5f, 0.0f}, 0.0f, 0.0f, 8.0f};
  settings_.perspective = {0.8f, 4.0f / 3.0f, 1.0f, 100.0f};
  settings_.light_enabled[0] = 1;
  // A single directional light shining mostly along +z, from the viewer's side into the scene, so
  // the upright quads are lit from the front.
  settings_.lights[0].Type = D3DLIGHT_DIRECTIONAL;
  settings_.lights[0].Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  settings_.lights[0].Direction = {0.3f, -0.3f, 1.0f};
  settings_.ambient = 0xFF404040;
  settings_.fog = 1;
  settings_.fog_color = 0xFF607080;
  settings_.fog_start = 6.0f;
  settings_.fog_end = 20.0f;
  settings_.bg_color = 0xFF202020;
  ApplySettings();
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "field_lists.png", 8, 0.01));
}

}  // namespace

}  // namespace render_field_test
