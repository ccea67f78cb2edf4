// Character models on the software device: the project model's blink as a player sees it, the
// render modes and the opacity factor, the offscreen size and its fallback, the textures shared
// through the device layer's cache, hit-area rectangles, the device reset, the release list and
// the states a draw leaves behind, and each drawable's blend.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

#include "device/d3d/texture.h"
#include "platform/kernel/debug_output.h"
#include "script/model/lapp_allocator.h"
#include "script/model/lapp_model_fixture.h"
#include "script/model/lapp_texture_manager.h"
#include "script/model/model_draw_fixture.h"
#include "tlib/sys/log.h"

namespace tovrane::script::test {
namespace {

int ModelPixelChannel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// The project model on a 1280 x 720 device.
class ProjectModelDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartModelsOnDevice()); }
  void TearDown() override { StopModelsOnDevice(); }

  // Steps the models by `seconds` in one update.
  static void Step(double seconds) { LAppModelManager::GetInstance()->UpdateAllModels(seconds); }
};

// Four frames of one blink (open, closing at half, closed, opening at half), side by side: the
// face of the model at its fixed place, at the times the seeded blink gives.
TEST_F(ProjectModelDrawTest, ABlinkShowsOpenClosingClosedAndOpening) {
  LAppModel* model = LoadProjectModel();
  ASSERT_NE(model, nullptr);
  EyeBlinkEx* blink = model->eye_blink();
  ASSERT_NE(blink, nullptr);
  // Frames of 1/60 s until the eyes start to close.
  for (int frame = 0; frame < 60 * 30 && blink->state != EyeBlinkEx::kClosing; ++frame) Step(1.0 / 60.0);
  ASSERT_EQ(blink->state, EyeBlinkEx::kClosing);
  const auto eye = [&] { return model->model()->parameter_value(charmodel::get_id("ParamEyeLOpen")); };
  std::array<test_support::Picture, 4> frames;
  const auto face = [&] { return Crop(DrawModels(), 480, 120, 320, 240); };
  frames[0] = face();
  EXPECT_NEAR(eye(), 1.0f, 0.01f);
  Step(blink->closing_time / 2.0f);
  frames[1] = face();
  EXPECT_NEAR(eye(), 0.5f, 0.01f);
  Step(blink->closing_time / 2.0f);
  frames[2] = face();
  EXPECT_NEAR(eye(), 0.0f, 0.01f);
  Step(blink->closed_time * 1.01f);  // the eyes start to open
  Step(blink->opening_time / 2.0f);
  frames[3] = face();
  EXPECT_NEAR(eye(), 0.5f, 0.01f);
  test_support::Picture strip{4 * 320, 240, std::vector<std::uint32_t>(4 * 320 * 240)};
  for (int i = 0; i < 4; ++i)
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) strip.pixels[y * strip.width + i * 320 + x] = PixelAt(frames[i], x, y);
  EXPECT_TRUE(test_support::MatchesGolden(strip, "model_blink_sequence.png", 2, 0.002));
}

// The opacity factor composes the picture: half of it over the background at 0.5, none at 0.
TEST_F(ProjectModelDrawTest, TheOpacityFactorComposesThePictureThatTransparent) {
  LAppModel* model = LoadProjectModel();
  ASSERT_NE(model, nullptr);
  Step(0.1);
  constexpr D3DCOLOR kBackground = 0xFF000000u;
  const test_support::Picture whole = DrawModels(kBackground);
  // A pixel of the face, well inside it.
  const std::uint32_t face = PixelAt(whole, 640, 250);
  ASSERT_NE(face & 0xFFFFFFu, 0u);
  model->opacity_factor = 0.5f;
  const std::uint32_t half = PixelAt(DrawModels(kBackground), 640, 250);
  for (const int shift : {0, 8, 16}) EXPECT_NEAR(ModelPixelChannel(half, shift), ModelPixelChannel(face, shift) / 2, 2) << shift;
  model->opacity_factor = 0.0f;
  const test_support::Picture none = DrawModels(kBackground);
  for (const std::uint32_t pixel : none.pixels) ASSERT_EQ(pixel, 0xFF000000u);
}

// Every render mode gives the same picture: straight, through its own frame, through the shared one.
TEST_F(ProjectModelDrawTest, EveryRenderModeGivesTheSamePicture) {
  LAppModel* model = LoadProjectModel();
  ASSERT_NE(model, nullptr);
  Step(0.1);
  LAppView& view = *GetLAppAllocator().view;
  const test_support::Picture shared = DrawModels();
  EXPECT_TRUE(view.shared_frame.valid());
  view.render_mode = kRenderModeOwn;
  const test_support::Picture own = DrawModels();
  EXPECT_TRUE(model->own_frame().valid());
  view.render_mode = kRenderModeDirect;
  const test_support::Picture direct = DrawModels();
  view.render_mode = kRenderModeShared;
  EXPECT_EQ(own.pixels, shared.pixels);
  // The model lands in its offscreen picture one pixel for one pixel of the screen; only the
  // rounding of blending twice (into the picture, then onto the screen) sets them apart.
  EXPECT_EQ(view.shared_frame.used_width(), 1280u);
  EXPECT_EQ(view.shared_frame.used_height(), 720u);
  int differing = 0;
  for (std::size_t i = 0; i < shared.pixels.size(); ++i)
    for (const int shift : {0, 8, 16})
      if (std::abs(ModelPixelChannel(shared.pixels[i], shift) - ModelPixelChannel(direct.pixels[i], shift)) > 2) ++differing;
  EXPECT_LT(differing, static_cast<int>(shared.pixels.size() / 1000));
}

// Released models are deleted by the second tick of the release list and never drawn before.
TEST_F(ProjectModelDrawTest, ReleasedModelsAreNotDrawnAndGoAtTheSecondTick) {
  LAppModel* model = LoadProjectModel();
  ASSERT_NE(model, nullptr);
  Step(0.1);
  LAppModelManager* manager = LAppModelManager::GetInstance();
  manager->ScheduleReleaseAll();
  const auto background_only = [&] {
    DrawModels(0xFF000000u);
    model->DrawFrame();  // the released model itself
    IDirect3DSurface9* target = nullptr;
    GetD3DDevice()->GetRenderTarget(0, &target);
    const test_support::Picture picture = test_support::RenderTargetPicture(GetD3DDevice(), target);
    target->Release();
    for (const std::uint32_t pixel : picture.pixels)
      if (pixel != 0xFF000000u) return false;
    return true;
  };
  EXPECT_TRUE(background_only());
  manager->TickReleaseList();
  ASSERT_EQ(manager->release_list().size(), 1u);
  EXPECT_TRUE(background_only());
  manager->TickReleaseList();
  EXPECT_TRUE(manager->release_list().empty());
}

// A device reset rebuilds textures, renderers and frames; the models keep their state, motions
// and expressions, and draw the same picture.
TEST_F(ProjectModelDrawTest, AfterADeviceResetTheModelsDrawTheSamePicture) {
  LAppModel* model = LoadProjectModel();
  ASSERT_NE(model, nullptr);
  model->SetExpressionByName("blush");
  Step(0.3);
  const test_support::Picture before = DrawModels();
  const std::string group = model->last_group();
  const float time = model->user_time();
  const std::size_t playing = model->motion_manager().entries().size();
  ASSERT_EQ(D3DApplication::Reset(nullptr), D3D_OK);
  EXPECT_EQ(GetLAppTextureManager().size(), 1u);
  ASSERT_NE(model->renderer(), nullptr);
  EXPECT_NE(model->renderer()->bound_texture(0), nullptr);
  EXPECT_NE(GetLAppAllocator().view->sprite, nullptr);
  EXPECT_EQ(model->last_group(), group);
  EXPECT_EQ(model->user_time(), time);
  EXPECT_EQ(model->motion_manager().entries().size(), playing);
  EXPECT_EQ(model->part_expressions().size(), 2u);
  const test_support::Picture after = DrawModels();
  EXPECT_EQ(before.pixels, after.pixels);
  // The handler runs once per phase: a second reset gives the same again.
  ASSERT_EQ(D3DApplication::Reset(nullptr), D3D_OK);
  EXPECT_EQ(GetLAppTextureManager().size(), 1u);
  EXPECT_EQ(DrawModels().pixels, before.pixels);
}

// The offscreen side: a power of two of at least 2048 covering the screen's larger side.
TEST_F(ProjectModelDrawTest, TheOffscreenSizeCoversTheScreen) {
  EXPECT_EQ(ModelOffscreenSize().width, 2048u);
  EndModelView();
  InitializeModelView(1280.0f, 720.0f, 2560.0f, 1440.0f);
  EXPECT_EQ(ModelOffscreenSize().width, 4096u);
  EXPECT_EQ(ModelOffscreenSize().height, 4096u);
  InitializeModelView(1280.0f, 720.0f, 1280.0f, 720.0f);
  EXPECT_EQ(ModelOffscreenSize().width, 4096u);  // computed once
}

// A frame that cannot be made at the offscreen size is made at the screen's, which is kept.
TEST_F(ProjectModelDrawTest, AFailedFrameFallsBackToTheScreenSize) {
  LAppModel* model = LoadProjectModel();
  ASSERT_NE(model, nullptr);
  Step(0.1);
  const test_support::Picture expected = DrawModels();
  LAppView& view = *GetLAppAllocator().view;
  view.shared_frame.destroy();
  platform::test::FailDefaultPoolCreations(1);
  const test_support::Picture fallback = DrawModels();
  EXPECT_EQ(view.shared_frame.width(), 1280u);
  EXPECT_EQ(view.shared_frame.height(), 720u);
  EXPECT_EQ(ModelOffscreenSize().width, 1280u);
  EXPECT_EQ(ModelOffscreenSize().height, 720u);
  // Drawn one for one either way, the picture is the same.
  EXPECT_EQ(fallback.pixels, expected.pixels);
}

// With no frame at all the model draws straight to the screen rather than into nothing.
TEST_F(ProjectModelDrawTest, WithoutAnyFrameTheModelDrawsStraight) {
  LAppModel* model = LoadProjectModel();
  ASSERT_NE(model, nullptr);
  Step(0.1);
  const test_support::Picture expected = DrawModels();
  GetLAppAllocator().view->shared_frame.destroy();
  platform::test::FailDefaultPoolCreations(2);
  const test_support::Picture straight = DrawModels();
  EXPECT_FALSE(GetLAppAllocator().view->shared_frame.valid());
  const std::uint32_t face = PixelAt(expected, 640, 250), drawn = PixelAt(straight, 640, 250);
  for (const int shift : {0, 8, 16}) EXPECT_NEAR(ModelPixelChannel(drawn, shift), ModelPixelChannel(face, shift), 2);
}

// The draw puts back every sampler and render state it saves, and the target and viewport.
TEST_F(ProjectModelDrawTest, ADrawLeavesTheStatesItFound) {
  LAppModel* model = LoadProjectModel();
  ASSERT_NE(model, nullptr);
  Step(0.1);
  IDirect3DDevice9Ex* device = GetD3DDevice();
  struct Sampler {
    DWORD sampler;
    D3DSAMPLERSTATETYPE type;
    DWORD value;
  };
  const Sampler samplers[] = {{0, D3DSAMP_MINFILTER, D3DTEXF_POINT},  {0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC},
                              {0, D3DSAMP_MIPFILTER, D3DTEXF_POINT},  {0, D3DSAMP_MAXANISOTROPY, 4},
                              {1, D3DSAMP_MINFILTER, D3DTEXF_POINT},  {1, D3DSAMP_MAGFILTER, D3DTEXF_POINT},
                              {1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR}, {1, D3DSAMP_MAXANISOTROPY, 2},
                              {0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR}, {0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER}};
  struct Render {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  const Render renders[] = {{D3DRS_ALPHABLENDENABLE, FALSE},         {D3DRS_SEPARATEALPHABLENDENABLE, TRUE},
                            {D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO},    {D3DRS_DESTBLENDALPHA, D3DBLEND_SRCCOLOR},
                            {D3DRS_SRCBLEND, D3DBLEND_DESTALPHA},    {D3DRS_DESTBLEND, D3DBLEND_INVDESTCOLOR},
                            {D3DRS_CULLMODE, D3DCULL_CCW},           {D3DRS_ZENABLE, D3DZB_TRUE},
                            {D3DRS_ALPHATESTENABLE, TRUE}};
  for (const Sampler& s : samplers) device->SetSamplerState(s.sampler, s.type, s.value);
  for (const Render& r : renders) device->SetRenderState(r.state, r.value);
  const D3DVIEWPORT9 viewport{10, 20, 600, 400, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  IDirect3DSurface9* target = nullptr;
  device->GetRenderTarget(0, &target);
  device->BeginScene();
  model->DrawFrame();
  device->EndScene();
  for (const Sampler& s : samplers) {
    DWORD value = 0;
    device->GetSamplerState(s.sampler, s.type, &value);
    EXPECT_EQ(value, s.value) << "sampler " << s.sampler << " state " << s.type;
  }
  for (const Render& r : renders) {
    DWORD value = 0;
    device->GetRenderState(r.state, &value);
    EXPECT_EQ(value, r.value) << "render state " << r.state;
  }
  D3DVIEWPORT9 after{};
  device->GetViewport(&after);
  EXPECT_EQ(after.X, 10u);
  EXPECT_EQ(after.Width, 600u);
  IDirect3DSurface9* target_after = nullptr;
  device->GetRenderTarget(0, &target_after);
  EXPECT_EQ(target_after, target);
  target_after->Release();
  target->Release();
}

// The test model on the device, with texture and hit-area settings of its own.
class ModelTextureTest : public LAppModelTest {
 protected:
  void SetUp() override {
    LAppModelTest::SetUp();
    ShutdownModelRuntime();  // the base started it without a device
    ASSERT_TRUE(StartModelsOnDevice());
    test_support::Picture red{8, 8, std::vector<std::uint32_t>(64, 0xFFFF0000u)};
    ASSERT_TRUE(test_support::SavePicturePng((program() / "model/t/skin.png").string(), red));
  }
  void TearDown() override {
    StopModelsOnDevice();
    ProgramFolderTest::TearDown();
  }
  void WriteSettings(const std::string& textures, const std::string& hit_areas) {
    WriteLoose("model/t/t.model3.json", R"({"FileReferences": {"Moc": "t.mesh.json", "Textures": [)" + textures +
                                            R"(], "Motions": {"Idle": [{"File": "motions/idle0.anim.json"}]}},
      "HitAreas": [)" + hit_areas + "]}");
  }
};

// A second model of the same file shares the cached texture: a record each, one more reference.
TEST_F(ModelTextureTest, ASecondModelSharesTheCachedTexture) {
  WriteSettings(R"("skin.png")", "");
  LAppModel* first = Load();
  LAppModel* second = Load();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  LAppTextureManager& textures = GetLAppTextureManager();
  ASSERT_EQ(textures.size(), 2u);
  ASSERT_EQ(first->bound_texture_ids().size(), 1u);
  ASSERT_EQ(second->bound_texture_ids().size(), 1u);
  const std::uint64_t first_id = first->bound_texture_ids()[0], second_id = second->bound_texture_ids()[0];
  EXPECT_EQ(second_id, first_id + 1);  // the next id
  IDirect3DTexture9* shared = textures.GetTexture(first_id);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(textures.GetTexture(second_id), shared);
  EXPECT_EQ(first->renderer()->bound_texture(0), shared);
  D3DTexture* cached = D3D_FindTexture(u"model\\t\\skin.png", 1, D3DFMT_UNKNOWN);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->reference_count, 2);
  EXPECT_EQ(textures.GetTextureInfo(first_id)->width, 8u);
  EXPECT_EQ(textures.GetTextureInfo(first_id)->file_name, u"model\\t\\skin.png");
  // Released with its model, the record goes and the texture keeps one reference.
  LAppModelManager::GetInstance()->ScheduleReleaseAll();
  LAppModelManager::GetInstance()->TickReleaseList();
  LAppModelManager::GetInstance()->TickReleaseList();
  EXPECT_EQ(textures.size(), 0u);
  EXPECT_EQ(D3D_FindTexture(u"model\\t\\skin.png", 1, D3DFMT_UNKNOWN), nullptr);
}

// A missing texture logs its line and leaves its slot unbound; the next slot still binds.
TEST_F(ModelTextureTest, AMissingTextureLogsAndLeavesItsSlotUnbound) {
  WriteSettings(R"("missing.png", "skin.png")", "");
  platform::test::DebugOutputCapture output;
  LAppModel* model = Load();
  ASSERT_NE(model, nullptr);
  EXPECT_NE(output.Text().find(u"Texture Load Error : model\\t\\missing.png\r\n"), std::u16string::npos);
  EXPECT_EQ(model->renderer()->bound_texture(0), nullptr);
  EXPECT_NE(model->renderer()->bound_texture(1), nullptr);
  EXPECT_EQ(model->bound_texture_ids().size(), 1u);
}

// The head's rectangle: the square of the head projected onto the screen, moved by the offsets
// (times the display scale) and sized by the scales about its centre.
TEST_F(ModelTextureTest, TheHitAreaRectangleFollowsItsOffsetsAndScales) {
  WriteSettings(R"("skin.png")", R"({"Id": "Head", "Name": "Head", "OffsetX": 10, "OffsetY": -20, "ScaleX": 0.5,
                                     "ScaleY": 2}, {"Id": "Nothing", "Name": "Ghost"})");
  LAppModel* model = Load();
  ASSERT_NE(model, nullptr);
  model->placement.x = 640.0f;
  model->placement.y = 360.0f;
  model->PlayMotionGroup("Idle", kMotionChained);
  Run(0.1);
  float left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(model->GetHitAreaRect("Head", left, top, right, bottom));
  // The 100-unit head of a 200-unit canvas is one view unit: 640 pixels, centred.
  EXPECT_NEAR(left, 650.0f - 160.0f, 0.01f);
  EXPECT_NEAR(right, 650.0f + 160.0f, 0.01f);
  EXPECT_NEAR(top, 340.0f - 640.0f, 0.01f);
  EXPECT_NEAR(bottom, 340.0f + 640.0f, 0.01f);
  GetD3DApplication()->Draw2DScale = 1.5;
  ASSERT_TRUE(model->GetHitAreaRect("Head", left, top, right, bottom));
  EXPECT_NEAR(left, 655.0f - 160.0f, 0.01f);
  EXPECT_NEAR(top, 330.0f - 640.0f, 0.01f);
  EXPECT_NEAR(bottom, 330.0f + 640.0f, 0.01f);
  EXPECT_FALSE(model->GetHitAreaRect("Ghost", left, top, right, bottom));  // no such drawable
  EXPECT_FALSE(model->GetHitAreaRect("Tail", left, top, right, bottom));   // no such area
  model->opacity_factor = 0.5f;
  Run(0.1);
  EXPECT_FALSE(model->GetHitAreaRect("Head", left, top, right, bottom));  // not fully opaque
}

// A client point reaches view coordinates: the screen's centre is the origin, x runs to 1 at
// the right edge and y up to the view's top.
TEST_F(ModelTextureTest, ThePointerReachesViewCoordinates) {
  float x = 0, y = 0;
  ModelViewPoint(640.0f, 360.0f, x, y);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  ModelViewPoint(1280.0f, 0.0f, x, y);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 0.5625f);
}

// Each drawable's blend over a grey screen, drawn straight: the red head normal, added and
// multiplied; with its texture slot empty it draws nothing.
TEST_F(ModelTextureTest, EachDrawableBlendsByItsMode) {
  struct Case {
    const char* blend;
    const char* textures;
    std::uint32_t expected;
  };
  const Case cases[] = {{"Normal", R"("skin.png")", 0xFFFF0000u},
                        {"Additive", R"("skin.png")", 0xFFFF8080u},
                        {"Multiply", R"("skin.png")", 0xFF800000u},
                        {"Normal", "", 0xFF808080u}};
  GetLAppAllocator().view->render_mode = kRenderModeDirect;
  for (const Case& c : cases) {
    std::string mesh = kTestMesh;
    mesh.replace(mesh.find(R"("Id": "Head",)"), 13, std::string(R"("Id": "Head", "Blend": ")") + c.blend + "\",");
    WriteLoose("model/t/t.mesh.json", mesh);
    WriteSettings(c.textures, "");
    LAppModel* model = Load();
    ASSERT_NE(model, nullptr);
    model->placement.x = 640.0f;
    model->placement.y = 360.0f;
    model->PlayMotionGroup("Idle", kMotionChained);
    Run(0.1);
    const std::uint32_t drawn = PixelAt(DrawModels(0xFF808080u), 640, 360);
    for (const int shift : {0, 8, 16})
      EXPECT_NEAR(ModelPixelChannel(drawn, shift), ModelPixelChannel(c.expected, shift), 1) << c.blend << " " << c.textures;
    LAppModelManager::GetInstance()->ScheduleReleaseAll();
    LAppModelManager::GetInstance()->TickReleaseList();
    LAppModelManager::GetInstance()->TickReleaseList();
  }
}

}  // namespace
}  // namespace tovrane::script::test
