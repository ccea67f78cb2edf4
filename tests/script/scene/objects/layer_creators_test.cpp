// The creators of layers, captures, sprites and models on the software device: `_layer` and
// `_capture` through their bindings, "#" copies, tiling (a golden picture), stand pictures at
// a display scale, the fallback to a direct load, the cross-fade, and the texture scroll.
#include "script/scene/objects/layer_creators.h"
#include "script/scene/draw/scene_captures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/sprite/sprite_data.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "script/scene/objects/layer_commands.h"
#include "script/scene/objects/object_list.h"
#include "script/state/scene_state.h"
#include "script/scene/objects/tween_runner.h"
#include "script/script_test_fixture.h"
#include "sprite_pack/sprite_writer.h"
#include "support/app_device.h"
#include "support/golden_picture.h"
#include "support/picture_files.h"

namespace layer_creators_test {

using namespace tovrane::script;

namespace {

using tovrane::D3DApplication;

// Each test starts with an empty scene and a small device of its own. Objects are made through the
// creators or the script commands, then judged by their fields, their vertices or the pixels read
// back from the render target.
class LayerCreatorsTest : public script_test::ScriptTest {
 protected:
  // The size of the device's picture, not of the logical screen, which stays 1280 x 720 in the
  // layer sizes checked below.
  static constexpr UINT kWidth = 64, kHeight = 32;

  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    platform::test::ResetDirect3DControls();
    tovrane::ClearImageBytesCache();
    // A made-up handle, with no window behind it; it must be in place before the device is opened
    // and is taken back in TearDown.
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::ShellGlobals().EnableImageCache = 0;
    ASSERT_NE(
        test_support::OpenAppDevice({.width = kWidth, .height = kHeight, .depth = D3DFMT_UNKNOWN, .lockable = true}),
        nullptr);
    // Scale 1 is the starting point of every test; those that need another call SetDisplay again
    // before they create objects.
    SetDisplay(1.0, {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)});
  }

  // The order matters: the scene objects go first because they hold textures, then the count must
  // be zero, and only then is the device destroyed. A layer still alive at the count would look
  // like a leaked reference.
  void TearDown() override {
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    EXPECT_EQ(tovrane::TextureNameMapSize(), 0u) << "a test left a texture referenced";
    D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    tovrane::ShellGlobals().MainWindow = nullptr;
    ScriptTest::TearDown();
  }

  // Writes straight into the application object, so the device must have been opened before.
  static void SetDisplay(const double scale, const RECT& area) {
    D3DApplication* const app = tovrane::GetD3DApplication();
    app->Draw2DScale = scale;
    app->view_rect = area;
  }

  // An 8 x 4 RGB picture "bmp/visual/<name>.png": a red left half and a blue right half.
  void WritePicture(const std::string& name) const {
    test_support::PngLayout layout;
    layout.width = 8;
    layout.height = 4;
    // Colour type 2 is RGB in a PNG, three samples for a pixel and no alpha: 8 x 4 x 3 = 96
    // samples in all.
    layout.color_type = 2;
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        samples.push_back(x < 4 ? 255 : 0);
        samples.push_back(0);
        samples.push_back(x < 4 ? 0 : 255);
      }
    const std::vector<std::uint8_t> png = test_support::MakePng(layout, samples);
    WriteLoose("bmp/visual/" + name + ".png", std::string(png.begin(), png.end()));
  }

  // The quad's corner (x, y) or texture coordinate (u, v) of vertex i, before the transform.
  static float Vertex(const CLayer& layer, const int i, const std::size_t field) {
    // The vertices are kept as raw bytes, so the value is copied out instead of read through a
    // cast pointer. Its byte offset is i times the stride plus four for each field before it.
    float value;
    std::memcpy(&value, layer.vertex_copy.data() + i * layer.vertex_stride + field * 4, sizeof value);
    return value;
  }
  // Counted in four-byte fields: u begins 20 bytes into a vertex and v 24.
  static constexpr std::size_t kX = 0, kU = 5, kV = 6;

  // What the scene draw does first with a picture layer: the staging picture uploaded.
  static void Upload(CLayer& layer) {
    ASSERT_NE(layer.staging, nullptr);
    // UpdateTexture copies from a system memory texture into one in the default pool, which is why
    // the layer has a staging picture besides its own texture.
    ASSERT_EQ(tovrane::GetD3DDevice()->UpdateTexture(layer.staging->Plain(), layer.texture->Plain()), D3D_OK);
    layer.staging_pending = 0;
  }

  // Reads the render target back. GetRenderTargetData needs a system memory surface of the same
  // size and format as the target, so the copy uses the device's 64 x 32 and X8R8G8B8.
  // GetRenderTarget adds a reference, so both surfaces are released before the return.
  static test_support::Picture Frame() {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    IDirect3DSurface9 *target = nullptr, *copy = nullptr;
    EXPECT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    EXPECT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    test_support::Picture frame{static_cast<int>(kWidth), static_cast<int>(kHeight), {}};
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    for (UINT y = 0; y < kHeight; ++y) {
      // Rows are found through Pitch, a distance in bytes that may be larger than four times the
      // width.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      // The top byte of X8R8G8B8 has no meaning, so it is set to 0xFF; pixels then compare equal
      // to opaque colours such as 0xFFFF0000.
      for (UINT x = 0; x < kWidth; ++x) frame.pixels.push_back(row[x] | 0xFF000000u);
    }
    copy->UnlockRect();
    copy->Release();
    target->Release();
    return frame;
  }
};

// An empty object name stands for "BG", and -1 asks for a default: priority 0 for the background,
// and the logical screen's 1280 x 720 as the size.
TEST_F(LayerCreatorsTest, EmptyLayerCommandMakesAnOpaqueBlackBackground) {
  StartEngine();
  ASSERT_TRUE(Run("_layer('', '', 255, 0, 0, 0, -1, -1, -1)"));
  ASSERT_EQ(scene_object_list().size(), 1u);
  const SceneObject* const bg = find_layer(u"BG");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->priority, 0);
  EXPECT_EQ(bg->layer->color, 0xFF000000u);
  EXPECT_FLOAT_EQ(bg->layer->fill_width, 1280.0f);
  EXPECT_FLOAT_EQ(bg->layer->fill_height, 720.0f);
  // Direct3D 9 puts pixel centres on whole coordinates, so the quad is shifted by half a pixel and
  // its right edge is 1280 - 0.5.
  EXPECT_FLOAT_EQ(Vertex(*bg->layer, 3, kX), 1279.5f);
  EXPECT_EQ(current_object_name(), u"BG");
  ASSERT_TRUE(Run("_layer('', 'BG', 255, 0, 0, 0, -1, -1, -1)"));
  ASSERT_EQ(scene_object_list().size(), 1u) << "the background named by its own name replaces it";
  EXPECT_EQ(find_layer(u"BG")->priority, 0);
  EXPECT_FLOAT_EQ(find_layer(u"BG")->layer->fill_width, 1280.0f);
  // 300 is 0x12C and keeps only 0x2C as its alpha. A negative priority gives 1 here, not the 0 of
  // the background.
  ASSERT_TRUE(Run("_layer('', 'named', 300, 1, 2, 3, -5, 10, 20)"));  // parts cut to bytes
  EXPECT_EQ(find_layer(u"named")->layer->color, 0x2C010203u);
  EXPECT_EQ(find_layer(u"named")->priority, 1);
  // The width is finite but far beyond a float, the height is NaN; the command still has to make
  // the layer.
  ASSERT_TRUE(Run("_layer('', 'huge', 255, 0, 0, 0, -1, 1e300, 0/0)")) << "sizes held at the float range";
  EXPECT_FLOAT_EQ(find_layer(u"huge")->layer->fill_height, 720.0f) << "no size: the screen's";
}

// A bare "#" copies the layer "BG". The copy shares the texture and takes over plain values such
// as position and shake, but starts with no tween items.
TEST_F(LayerCreatorsTest, HashCopiesTheBackgroundWithoutItsItems) {
  WritePicture("bg");
  layer_command(u"bg", u"", 255, 255, 255, 255, -1, -1, -1);
  CLayer* const bg = find_layer(u"BG")->layer;
  ASSERT_NE(bg->texture, nullptr);
  // An item is attached so that the copy has something to leave behind; the empty list checked
  // below would otherwise prove nothing.
  std::vector<TweenItem> items{tween_make_int(TWEEN_ALPHA, 0, 1.0)};
  attach_tween_items(*bg, items, 0);
  bg->shake_x = 2.0f;
  layer_command(u"#", u"copy", 255, 255, 255, 255, -1, -1, -1);
  const SceneObject* const copy = find_layer(u"copy");
  ASSERT_NE(copy, nullptr);
  // The same texture object, not a second load of the picture. The count in TearDown then shows
  // that both layers gave their references back.
  EXPECT_EQ(copy->layer->texture, bg->texture);
  EXPECT_TRUE(copy->layer->tweens.empty());
  EXPECT_EQ(copy->layer->shake_x, 2.0f);
  EXPECT_EQ(copy->layer->position[0], bg->position[0]);
  EXPECT_EQ(copy->layer->vertex_count, 4);
  // A name behind "#" that matches no layer fails with an error code and must not leave a
  // half-made entry.
  EXPECT_EQ(create_picture_layer(u"#missing", 0, 1, 1, false, 0, u"none"), E_FAIL);
  EXPECT_EQ(find_layer(u"none"), nullptr);
}

// The quad grows to 2 x 8 = 16 pixels and its texture coordinates run across two picture widths,
// so wrapping draws the second copy.
TEST_F(LayerCreatorsTest, TileFactorTwoShowsThePictureTwiceSideBySide) {
  WritePicture("tile");
  layer_command(u"tile", u"T", 255, 255, 255, 255, 0, 2, 1);
  CLayer* const layer = find_layer(u"T")->layer;
  ASSERT_NE(layer, nullptr);
  // A new picture layer waits in its staging texture; without the upload below, Draw would find no
  // picture in the layer's own texture.
  EXPECT_EQ(layer->staging_pending, 1);
  EXPECT_NE(std::u16string(layer->staging->display_name).find(u"(Tmp)"), std::u16string::npos);
  EXPECT_FLOAT_EQ(Vertex(*layer, 3, kX), 15.5f);
  // The coordinate is relative to the surface, which may be wider than the picture. For a surface
  // 8 wide it is 2.0.
  EXPECT_FLOAT_EQ(Vertex(*layer, 3, kU), 2.0f * 8.0f / static_cast<float>(layer->texture->surface_width));
  Upload(*layer);
  // A step of zero seconds changes no time but sets the filter. Point filtering keeps the edges
  // between red and blue sharp, which the exact pixel values need.
  run_layer_items(*layer, 0.0);  // at rest: point filter
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  // Cleared to black first, so that pixels outside the quad have a known colour.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->BeginScene();
  EXPECT_EQ(layer->Draw(true), D3D_OK);
  device->EndScene();
  const test_support::Picture frame = Frame();
  const auto at = [&frame](const int x, const int y) { return frame.pixels[y * frame.width + x]; };
  // The halves are four pixels wide, so x = 1, 5, 9 and 13 fall into one each. x = 17 lies right
  // of the 16 pixels and y = 5 below the 4 rows.
  EXPECT_EQ(at(1, 1), 0xFFFF0000u);  // red, blue, red, blue halves, then the cleared screen
  EXPECT_EQ(at(5, 1), 0xFF0000FFu);
  EXPECT_EQ(at(9, 2), 0xFFFF0000u);
  EXPECT_EQ(at(13, 3), 0xFF0000FFu);
  EXPECT_EQ(at(17, 1), 0xFF000000u);
  EXPECT_EQ(at(1, 5), 0xFF000000u);
  EXPECT_TRUE(test_support::MatchesGolden(frame, "scene_layer_tiled.png", 0, 0.0));
}

// At scale 1.5 an ordinary layer widens to 8 x 1.5 - 0.5 = 11.5, while a stand made by the same
// call stays at 8 - 0.5 = 7.5.
TEST_F(LayerCreatorsTest, StandPictureKeepsItsPixelSizeAtDisplayScale) {
  WritePicture("stand");
  SetDisplay(1.5, {0, 0, 64, 32});
  ASSERT_EQ(create_picture_layer(u"visual\\stand", 3, 1, 1, true, OBJECT_KIND_STAND, u"st"), S_OK);
  ASSERT_EQ(create_picture_layer(u"visual\\stand", 3, 1, 1, true, OBJECT_KIND_LAYER, u"bg"), S_OK);
  EXPECT_FLOAT_EQ(Vertex(*find_layer(u"st")->layer, 3, kX), 7.5f);
  EXPECT_FLOAT_EQ(Vertex(*find_layer(u"bg")->layer, 3, kX), 11.5f);
  EXPECT_EQ(find_layer(u"st")->kind, OBJECT_KIND_STAND);
  // Half of the 8 unscaled pixels.
  EXPECT_FLOAT_EQ(find_layer(u"st")->layer->position[0], 4.0f);
}

TEST_F(LayerCreatorsTest, PictureFallsBackToADirectLoadWithoutItsOwnTexture) {
  WritePicture("direct");
  // Exactly one creation fails. It is used up by the layer's own texture, so the direct load that
  // follows can create its texture normally.
  platform::test::FailDefaultPoolCreations(1);  // the layer's own texture
  layer_command(u"direct", u"D", 255, 255, 255, 255, 0, -1, -1);
  const SceneObject* const entry = find_layer(u"D");
  ASSERT_NE(entry, nullptr);
  // No staging picture is the sign that the layer came from the direct load.
  EXPECT_EQ(entry->layer->staging, nullptr);
  ASSERT_NE(entry->layer->texture, nullptr);
  EXPECT_EQ(entry->layer->texture->used_width, 8u);
  EXPECT_FALSE(tovrane::GetImageCacheBypass());  // put back after the creation
}

// Empty names capture the whole screen into "BG" and remove the two layers. Half of 64 x 32 gives
// 32 x 16, and the position of 32 is the middle of the screen's width.
TEST_F(LayerCreatorsTest, CaptureReplacesEverythingWithAHalfSizeBackground) {
  create_color_layer(u"one", 0xFF00FF00u, 0, 10, 10);
  create_color_layer(u"two", 0xFF0000FFu, 0, 10, 10);
  StartEngine();
  ASSERT_TRUE(Run("_capture('', '', -1, 0.5, 0)"));
  ASSERT_EQ(scene_object_list().size(), 1u);
  const SceneObject& bg = scene_object_list().front();
  EXPECT_EQ(bg.name, u"BG");
  EXPECT_EQ(bg.priority, 1);
  EXPECT_EQ(bg.layer->content_width, 32);
  EXPECT_EQ(bg.layer->content_height, 16);
  EXPECT_EQ(bg.layer->captured, 1);
  EXPECT_FLOAT_EQ(bg.layer->position[0], 32.0f);
  // An interval of 0 takes a single picture, so no live capture is left running.
  EXPECT_FALSE(live_capture().running);
  const std::u16string name = u"cap", missing = u"nosuch";
  // An unknown source gives 1, a positive value that is no HRESULT error, so a caller cannot find
  // this case by testing for failure. The existing background stays untouched.
  EXPECT_EQ(create_capture_layer(&name, &missing, 1.0f, 0), 1);
  EXPECT_EQ(find_layer(u"cap"), nullptr);
  EXPECT_EQ(scene_object_list().size(), 1u);
  ASSERT_TRUE(Run("_capture('huge', '', -1, 1e300, 0)")) << "a scale beyond the float range makes no layer";
  EXPECT_EQ(find_layer(u"huge"), nullptr);
}

// Time and refresh are separate steps: update_scene_objects only adds up the time, and
// refresh_live_capture acts on it once the interval has passed.
TEST_F(LayerCreatorsTest, LiveCaptureRefreshesAtItsIntervalAndEndsWithItsLayer) {
  capture_command(u"live", u"", 0, 1.0f, 0.5);
  ASSERT_TRUE(live_capture().running);
  update_scene_objects(0.7);
  EXPECT_DOUBLE_EQ(live_capture().elapsed, 0.7);
  refresh_live_capture();
  // The interval is subtracted rather than the time set to zero: 0.7 - 0.5 leaves 0.2, so late
  // frames do not slow the rhythm. The difference is not exact in binary, hence the tolerance.
  EXPECT_NEAR(live_capture().elapsed, 0.2, 1e-12);
  const std::u16string name = u"live";
  clear_objects(&name);
  // The capture ends here, at the first refresh that no longer finds its layer.
  refresh_live_capture();
  EXPECT_FALSE(live_capture().running);
}

TEST_F(LayerCreatorsTest, HostileCaptureScalesCreateNothing) {
  const std::u16string name = u"x";
  // Zero, negative, not a number, and finite but far too large for a surface: each must give a
  // negative code and no entry, unlike the 1 for an unknown source.
  for (const float scale : {0.0f, -1.0f, NAN, 1e30f}) {
    EXPECT_LT(create_capture_layer(&name, nullptr, scale, 0), 0) << scale;
    EXPECT_EQ(find_layer(u"x"), nullptr);
  }
}

TEST_F(LayerCreatorsTest, CrossFadeRemovesItselfAfterItsDuration) {
  create_color_layer(u"bg", 0xFF00FF00u, 0, 10, 10);
  EXPECT_EQ(cross_fade(0.5), 1);
  const SceneObject* const fade = find_layer(u"FADE");
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->priority, 199);
  ASSERT_NE(find_layer(u"bg"), nullptr);
  update_scene_objects(0.0);
  update_scene_objects(0.3);
  EXPECT_NE(find_layer(u"FADE"), nullptr);
  update_scene_objects(0.3);
  EXPECT_EQ(find_layer(u"FADE"), nullptr);
}

// Both ends of an edge lose the same whole number: 1.5 and 2.5 become 0.5 and 1.5. Wrapped one by
// one, both would be 0.5 and the texture would shrink to a single column.
TEST_F(LayerCreatorsTest, ScrollWrapsCoordinatesAndFiltersLinearly) {
  CLayer* const layer = create_color_layer(u"s", 0xFFFFFFFFu, 0, 8, 8);
  ASSERT_NE(layer, nullptr);
  layer->scroll_u = 1.5f;
  layer->scroll_v = -0.25f;
  run_layer_items(*layer, 1.0);
  EXPECT_FLOAT_EQ(Vertex(*layer, 0, kU), 0.5f);  // 1.5 and 2.5 lose their whole 1
  EXPECT_FLOAT_EQ(Vertex(*layer, 1, kU), 1.5f);
  EXPECT_FLOAT_EQ(Vertex(*layer, 2, kV), 0.75f);  // 0.75 and -0.25 keep theirs
  EXPECT_EQ(layer->texture_filter, D3DTEXF_LINEAR);
  // With no scroll left the layer goes back to the sharp point filter.
  layer->scroll_u = layer->scroll_v = 0.0f;
  run_layer_items(*layer, 0.1);
  EXPECT_EQ(layer->texture_filter, D3DTEXF_POINT);
}

// The fixture starts no model runtime, so creation has to return null and leave the list as it
// was.
TEST_F(LayerCreatorsTest, ModelObjectIsNullWithoutTheModelRuntime) {
  EXPECT_EQ(create_model_object(u"m", OBJECT_KIND_L2D_LAYER, u"model", 0), nullptr);
  EXPECT_EQ(find_l2d_model(u"BG"), nullptr);
  EXPECT_TRUE(scene_object_list().empty());
}

TEST_F(LayerCreatorsTest, SpriteCopySharesItsDataAndTakesTheNextSerial) {
  sprite_pack::SpriteFile file;
  file.textures = {{"a.png", 0}};
  file.parts.push_back({0, 1, 0, 0, 2, 2, -1, -1});
  file.animations = {{"a", "p1"}};
  const std::vector<std::uint8_t> bytes = sprite_pack::WriteSpriteFile(file);
  WriteLoose("sprite/spr.spr", std::string(bytes.begin(), bytes.end()));
  test_support::PngLayout layout;
  layout.width = layout.height = 2;
  layout.color_type = 6;
  // Colour type 6 is RGBA: 2 x 2 pixels of four samples are the 16 values, opaque white.
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, std::vector<std::uint16_t>(16, 0xFF));
  WriteLoose("sprite/a.png", std::string(png.begin(), png.end()));
  SetDisplay(1.5, {0, 0, 64, 32});
  CSprite* const source = create_sprite_object(u"one", u"spr");
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(find_sprite(u"one")->priority, 110);
  EXPECT_FLOAT_EQ(source->scale.x, 1.5f);
  // 1 is Direct3D's point filter and 2 its linear one, which is used only when the sprite is
  // transformed.
  EXPECT_EQ(source->filter, source->is_transformed() ? 2 : 1);
  // Read before the copy is made, so that the rise by exactly one can be checked afterwards.
  const int references = source->data->ref_count;
  CSprite* const copy = create_sprite_object(u"two", u"#one");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->data, source->data);
  EXPECT_EQ(source->data->ref_count, references + 1);
  // With n as the source's number, the new sprite first gets n + 1 and the copy then gives it n +
  // 2.
  EXPECT_EQ(copy->id, source->id + 2);  // its own construction took a number before the copy
  EXPECT_EQ(create_sprite_object(u"three", u"#nosuch"), nullptr);
  EXPECT_EQ(find_sprite(u"three"), nullptr);
}

// NaN and huge values go to every number except the blue one. The layer must still be created,
// with a usable priority.
TEST_F(LayerCreatorsTest, HostileLayerNumbersMakeALayerThatDraws) {
  StartEngine();
  ASSERT_TRUE(Run("_layer('', 'x', 0/0, 1e300, -1e300, 0, 1e300, 1e300, 0/0)"));
  const SceneObject* const entry = find_layer(u"x");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->priority, 1);  // an out-of-range priority reads as negative: the default
  ASSERT_TRUE(Run("_capture('y', 'x', 1e300, 1e300, 0/0)"));  // the layer has no texture to capture
  EXPECT_EQ(find_layer(u"y"), nullptr);
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->BeginScene();
  // The result is left unchecked on purpose: what counts is that drawing with such sizes comes
  // back at all.
  entry->layer->Draw(true);
  device->EndScene();
}

}  // namespace

}  // namespace layer_creators_test
