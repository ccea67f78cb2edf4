// The scene draw on the software device: a process beneath the script as the background, the
// visual area cleared to the background colour, invisible sprites passed over, the curtain bars
// over the margins, and the operation-guide step once per draw.
#include "script/scene/draw/scene_draw.h"
#include "script/scene/draw/scene_captures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/process/process.h"
#include "core/scene3d/effect_runtime.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/d3d_effect.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "script/model/lapp_model_manager.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/layer_commands.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/script_test_fixture.h"
#include "support/app_device.h"
#include "support/golden_picture.h"

namespace scene_draw_test {

using namespace tovrane::script;

namespace {

// The gradients and rules below use 4 levels a column, so 64 columns end at 63 x 4 = 252 and still
// fit a byte; a wider target would overflow it.
constexpr UINT kSceneWidth = 64, kSceneHeight = 32;

// A process that fills the whole target with one colour when drawn.
class FillProcess : public tovrane::CProcess {
 public:
  // Constructing the process under its name is all a test does to offer it as a background;
  // nothing passes it to the scene draw.
  FillProcess(const char* name, D3DCOLOR colour) : CProcess(name), colour_(colour) {}
  int draw() override {
    ++draws;
    tovrane::GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, colour_, 1.0f, 0);
    return 1;
  }
  int draws = 0;

 private:
  D3DCOLOR colour_;
};

// A process that draws a horizontal grey gradient, 4 levels a column, over the target.
class GradientProcess : public tovrane::CProcess {
 public:
  GradientProcess() : CProcess("Battle") {}
  int draw() override {
    for (UINT x = 0; x < kSceneWidth; ++x) {
      // Direct3D 9 has pixel centres at whole coordinates, so a column reaches from x - 0.5 to x +
      // 0.5; whole numbers would put the edges on the centres.
      const tovrane::D3DFloatRect column{x - 0.5f, -0.5f, x + 0.5f, kSceneHeight - 0.5f};
      // The multiplication copies one level into red, green and blue: column 10 gives 40, which is
      // 0xFF282828.
      tovrane::D3D_ColorFill(&column, 0xFF000000u | (x * 4u) * 0x010101u);
    }
    return 1;
  }
};

// Opens a 64 x 32 lockable device and draws the scene through scene_capture, then reads the pixels
// straight from the render target. Processes, layers and sprites are put into the global lists by
// the helpers or the test itself, and the resets around each test empty them again.
class SceneDrawTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    test::ResetSceneObjects();
    test::ResetSceneState();
    platform::test::ResetDirect3DControls();
    tovrane::ClearImageBytesCache();
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    // The target has to be lockable, because the helpers below read it with LockRect and no copy
    // in between.
    ASSERT_NE(
        test_support::OpenAppDevice({.width = kSceneWidth, .height = kSceneHeight, .depth = D3DFMT_UNKNOWN, .lockable = true}),
        nullptr);
    VisualArea({0, 0, static_cast<LONG>(kSceneWidth), static_cast<LONG>(kSceneHeight)});
  }

  void TearDown() override {
    // The scene's objects hold textures, so they are released while the device still exists;
    // Destroy comes after them.
    test::ResetSceneObjects();
    test::ResetSceneState();
    set_operation_guide_step(nullptr);
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    tovrane::ShellGlobals().MainWindow = nullptr;
    ScriptTest::TearDown();
  }

  static void VisualArea(const RECT& area) { tovrane::GetD3DApplication()->view_rect = area; }

  // Draws one frame and returns the pixel at x, y. Drawing has side effects of its own, such as
  // counters and model steps, so two calls are two frames.
  static std::uint32_t DrawAndRead(int x, int y) {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    device->BeginScene();
    scene_capture(1.0);
    device->EndScene();
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    D3DLOCKED_RECT locked{};
    // A fatal assertion can't be used in a function that returns a value, so the code goes on
    // after a failed lock and the null check below protects the read.
    EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::uint32_t pixel = 0;
    if (locked.pBits)
      pixel = static_cast<const std::uint32_t*>(
                  static_cast<const void*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch))[x];
    target->UnlockRect();
    target->Release();
    // The alpha byte of the target is forced to opaque, so the comparisons are about the colour
    // alone.
    return pixel | 0xFF000000u;
  }

  // Like DrawAndRead but for the whole picture. It copies 64 x 32 pixels whatever the target's
  // height, so on a 48-line target it holds the top 32 rows.
  static test_support::Picture Frame() {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    device->BeginScene();
    scene_capture(1.0);
    device->EndScene();
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    test_support::Picture picture{static_cast<int>(kSceneWidth), static_cast<int>(kSceneHeight),
                                  std::vector<std::uint32_t>(kSceneWidth * kSceneHeight)};
    for (UINT y = 0; y < kSceneHeight && locked.pBits; ++y)
      for (UINT x = 0; x < kSceneWidth; ++x)
        picture.pixels[y * kSceneWidth + x] =
            static_cast<const std::uint32_t*>(
                static_cast<const void*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch))[x] |
            0xFF000000u;
    target->UnlockRect();
    target->Release();
    return picture;
  }

  // A white layer over the whole target with a rule whose alpha rises from 0 at the left by 4 a
  // column; the entry holds the rule.
  static SceneObject& RuleLayer(std::uint8_t alpha, float smoothness) {
    // At a scale of 1 the layer's size in units equals its size in pixels, which the column
    // numbers in the tests rely on.
    tovrane::GetD3DApplication()->Draw2DScale = 1.0;
    // The colour is white with the given alpha: 255 makes 0xFFFFFFFF, 0 makes 0x00FFFFFF.
    CLayer* const layer = create_color_layer(u"L", (std::uint32_t{alpha} << 24) | 0xFFFFFFu, 1, kSceneWidth, kSceneHeight);
    EXPECT_NE(layer, nullptr);
    SceneObject& entry = *find_layer(u"L");
    tovrane::D3DTexture* rule = nullptr;
    // A texture in the default pool can be locked just when it is dynamic.
    EXPECT_EQ(tovrane::D3D_CreateTexture(&rule, kSceneWidth, kSceneHeight, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(rule->Plain()->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < kSceneHeight; ++y)
      for (UINT x = 0; x < kSceneWidth; ++x)
        static_cast<std::uint32_t*>(static_cast<void*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch))[x] =
            (x * 4u) << 24 | 0xFFFFFFu;
    rule->Plain()->UnlockRect(0);
    // The rule is not released here; the reference made above stays with the entry.
    entry.mask = rule;
    entry.smoothness = smoothness;
    return entry;
  }

  static CSprite* AddSprite(std::uint32_t flags, std::int32_t priority) {
    SceneObject entry;
    entry.kind = OBJECT_KIND_SPRITE;
    entry.priority = priority;
    entry.sprite = new CSprite();
    entry.sprite->flags = flags;
    // The list gets a copy of the entry, but the copy points to the same sprite, so the returned
    // pointer sees what the draw does to it.
    scene_object_list().push_back(entry);
    return entry.sprite;
  }
};

TEST_F(SceneDrawTest, ABattleProcessBeneathTheScriptIsTheBackground) {
  background_color() = 0xFFFF0000;
  const auto battle = std::make_unique<FillProcess>("Battle", 0xFF00FF00);
  // A second process that must not be taken for the background: its blue would show and its
  // counter would rise.
  const auto script = std::make_unique<FillProcess>("Script", 0xFF0000FF);
  VisualArea({8, 0, 56, 32});
  EXPECT_EQ(DrawAndRead(20, 10), 0xFF00FF00u);
  EXPECT_EQ(battle->draws, 1);
  EXPECT_EQ(script->draws, 0);
}

TEST_F(SceneDrawTest, WithoutABackgroundProcessTheVisualAreaTakesTheBackgroundColour) {
  background_color() = 0xFFFF0000;
  const auto hidden = std::make_unique<FillProcess>("Battle", 0xFF00FF00);
  hidden->draw_flag = 0;
  VisualArea({8, 0, 56, 32});
  EXPECT_EQ(DrawAndRead(20, 10), 0xFFFF0000u);
  // Column 2 lies left of the visual area, which starts at 8, and so does not take the background
  // colour.
  EXPECT_EQ(DrawAndRead(2, 10), 0xFF000000u);
  EXPECT_EQ(hidden->draws, 0);
}

TEST_F(SceneDrawTest, AnInvisibleSpriteIsPassedOverAndItsNeighboursDraw) {
  CSprite* const first = AddSprite(1, 0);
  CSprite* const hidden = AddSprite(0, 1);
  CSprite* const last = AddSprite(1, 2);
  DrawAndRead(0, 0);
  EXPECT_EQ(first->drawn, 1);
  EXPECT_EQ(hidden->drawn, 0);
  // The last sprite shows that the draw goes on after the invisible one and does not stop there.
  EXPECT_EQ(last->drawn, 1);
}

TEST_F(SceneDrawTest, TheOperationGuideStepsOncePerDraw) {
  // Static because a lambda passed as a plain callback can't capture a local; set to 0 separately
  // since it outlives a single run of the test.
  static int steps;
  steps = 0;
  set_operation_guide_step([] { ++steps; });
  DrawAndRead(0, 0);
  EXPECT_EQ(steps, 1);
  DrawAndRead(0, 0);
  EXPECT_EQ(steps, 2);
}

TEST_F(SceneDrawTest, ARuleWithoutAnEffectRevealsInTheOrderOfItsAlpha) {
  SceneObject& entry = RuleLayer(0, 0.5f);
  const test_support::Picture none = Frame();
  // With a layer alpha of 0 even column 63, whose rule alpha of 252 is the highest, stays hidden.
  EXPECT_EQ(none.pixels[10 * kSceneWidth + 63], 0xFF000000u);
  EXPECT_EQ(entry.layer->color, 0x00FFFFFFu);  // the colour comes back
  entry.layer->color = 0x80FFFFFF;
  // The colour is written straight into the field, which raises no flag, so the test sets the
  // change flag itself.
  entry.layer->flags |= tovrane::PlaneAlphaChanged;
  const test_support::Picture half = Frame();
  EXPECT_EQ(half.pixels[10 * kSceneWidth + 31], 0xFF000000u);  // rule alpha 124 < reference 127
  EXPECT_EQ(half.pixels[10 * kSceneWidth + 32], 0xFFFFFFFFu);  // 128 passes, drawn opaque
  EXPECT_TRUE(test_support::MatchesGolden(half, "scene_rule_half.png", 2, 0.002));
  entry.layer->color = 0xFFFFFFFF;
  entry.layer->flags |= tovrane::PlaneAlphaChanged;
  const test_support::Picture all = Frame();
  // At full alpha column 0 shows too, although its rule alpha is 0.
  EXPECT_EQ(all.pixels[10 * kSceneWidth], 0xFFFFFFFFu);
  EXPECT_EQ(all.pixels[10 * kSceneWidth + 63], 0xFFFFFFFFu);
}

TEST_F(SceneDrawTest, ANegativeSmoothnessMultipliesByTheRule) {
  RuleLayer(255, -1.0f);
  const test_support::Picture drawn = Frame();
  // Rule alpha 0 times white gives black.
  EXPECT_EQ(drawn.pixels[10 * kSceneWidth], 0xFF000000u);
  // Column 32 has a rule alpha of 128, so white becomes about 128; the tolerance of 2 allows for
  // rounding.
  EXPECT_NEAR(static_cast<int>(drawn.pixels[10 * kSceneWidth + 32] & 0xFF), 128, 2);
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "scene_rule_multiply.png", 2, 0.002));
}

TEST_F(SceneDrawTest, AFourByThreeTargetCorrectsTheRuleAlongV) {
  D3DPRESENT_PARAMETERS p = tovrane::GetD3DApplication()->present_parameters;
  // 64 x 48 is a 4:3 target; the default 64 x 32 is not.
  p.BackBufferHeight = 48;
  ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
  SceneObject& entry = RuleLayer(255, 0.5f);
  // Set to 1 beforehand so that the change to 0xFF below can be seen to come from the draw.
  entry.layer->rule_flag = 1;
  Frame();
  ASSERT_EQ(entry.layer->fvf, tovrane::PlaneFvfTex2);
  EXPECT_EQ(entry.layer->rule_flag, 0xFF);
  const auto second = [&](int vertex, int k) {
    float value;
    // The second pair of texture coordinates begins 28 bytes into a vertex; k is 0 for u and 1 for
    // v. memcpy reads the float without assuming how the bytes are aligned.
    std::memcpy(&value, entry.layer->vertex_copy.data() + vertex * entry.layer->vertex_stride + 28 + 4 * k, 4);
    return value;
  };
  // (1 - 0.75) x 0.5 / 1.3333 = 0.09375, so v runs from -0.09375 to 1.09375 while u keeps its
  // range from 0 to 1.
  const float d = static_cast<float>(((1.0 - 0.75) * 0.5) / (4.0 / 3.0));
  EXPECT_FLOAT_EQ(second(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(second(0, 1), -d);
  EXPECT_FLOAT_EQ(second(3, 0), 1.0f);
  EXPECT_FLOAT_EQ(second(3, 1), 1.0f + d);
}

TEST_F(SceneDrawTest, AModeEightMosaicShowsEightPixelBlocks) {
  // The process has to live until the frame is drawn, as it supplies the picture that the mosaic
  // breaks up.
  const auto gradient = std::make_unique<GradientProcess>();
  tovrane::GetD3DApplication()->Draw2DScale = 1.0;
  CLayer* const layer = create_color_layer(u"M", 0xFFFFFFFF, 1, kSceneWidth, kSceneHeight);
  ASSERT_NE(layer, nullptr);
  layer->draw_mode = 8;
  const test_support::Picture drawn = Frame();
  ASSERT_NE(layer->texture, nullptr);
  // 64 / 8 = 8 texels across, one for each block.
  EXPECT_EQ(layer->texture->used_width, kSceneWidth / 8);
  EXPECT_EQ(drawn.pixels[5 * kSceneWidth + 0], drawn.pixels[5 * kSceneWidth + 7]);
  // Columns 7 and 8 lie on both sides of a block edge, so the gradient gives them different greys.
  EXPECT_NE(drawn.pixels[5 * kSceneWidth + 7], drawn.pixels[5 * kSceneWidth + 8]);
  // Columns 8 and 15 share the second block, and the gradient does not change from row to row, so
  // rows 5 and 30 match.
  EXPECT_EQ(drawn.pixels[5 * kSceneWidth + 8], drawn.pixels[30 * kSceneWidth + 15]);
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "scene_mosaic_8.png", 2, 0.002));
}

// Records the calls the scene draw makes of the effect runtime.
class RecordingEffects : public tovrane::core::effect_runtime_t {
 public:
  void update_view() override { calls += "view "; }
  void apply_lights() override { calls += "lights "; }
  // Noted so that an update made during the draw would appear in the string; the expected text has
  // none, since drawing must not advance the effects.
  void update_all(double) override { calls += "update "; }
  void draw_layer(std::int32_t layer, std::uint32_t mask) override {
    // The blend states are read at the moment of the call, because the draw may change them again
    // afterwards.
    DWORD source = 0, destination = 0;
    tovrane::GetD3DDevice()->GetRenderState(D3DRS_SRCBLEND, &source);
    tovrane::GetD3DDevice()->GetRenderState(D3DRS_DESTBLEND, &destination);
    calls += "layer " + std::to_string(layer) + " " + std::to_string(mask) + " " + std::to_string(source) + "," +
             std::to_string(destination) + " ";
  }
  std::string calls;
};

TEST_F(SceneDrawTest, EffectLayerFiveDrawsAdditivelyAndTheViewFlagsClear) {
  RecordingEffects effects;
  tovrane::core::install_effect_runtime(&effects);
  tovrane::core::effect_table_state().view_changed[0] = 1;
  tovrane::core::effect_table_state().view_changed[1] = 1;
  DrawAndRead(0, 0);
  // The recorder is a local object, so it is taken out before the checks and before it goes out of
  // scope.
  tovrane::core::install_effect_runtime(nullptr);
  // The mask 2147483648 is 0x80000000, the top bit alone.
  EXPECT_EQ(effects.calls, "view lights layer 5 2147483648 5,2 ");  // SRCALPHA, ONE
  EXPECT_EQ(tovrane::core::effect_table_state().view_changed[0], 0);
  EXPECT_EQ(tovrane::core::effect_table_state().view_changed[1], 0);
}

struct CurtainCase {
  std::string name;
  RECT visual;
  // One pixel in the near bar, one inside the visual area and one in the far bar, chosen right at
  // the edges so that a bar one pixel too wide or too narrow fails.
  int bar_x, bar_y, inner_x, inner_y, far_bar_x, far_bar_y;
};

class CurtainTest : public SceneDrawTest, public testing::WithParamInterface<CurtainCase> {};

TEST_P(CurtainTest, AQuarterSecondGivesHalfAlphaBarsOverTheWholeMargins) {
  const CurtainCase& c = GetParam();
  // White over the whole target, margins included, gives the bars something to darken.
  const auto battle = std::make_unique<FillProcess>("Battle", 0xFFFFFFFF);
  VisualArea(c.visual);
  scene_waits().curtain_time = 0.25;  // s 0.5: alpha 127, m 1
  // Black at alpha 127 over white leaves 255 - 127 = 128, which is 0x80.
  EXPECT_EQ(DrawAndRead(c.bar_x, c.bar_y), 0xFF808080u);
  EXPECT_EQ(DrawAndRead(c.inner_x, c.inner_y), 0xFFFFFFFFu);
  EXPECT_EQ(DrawAndRead(c.far_bar_x, c.far_bar_y), 0xFF808080u);
  scene_waits().curtain_time = 0.0;
  // At time 0 no bar is drawn, so the white background reaches into the margin.
  EXPECT_EQ(DrawAndRead(c.bar_x, c.bar_y), 0xFFFFFFFFu);
}

// A RECT's right and bottom are exclusive: for {8, 0, 56, 32} column 7 is the last of the left
// bar, 8 the first of the view and 56 the first of the right bar. The letterboxed case does the
// same with rows 3, 4 and 28.
INSTANTIATE_TEST_SUITE_P(Margins, CurtainTest,
                         testing::Values(CurtainCase{"Pillarboxed", {8, 0, 56, 32}, 7, 5, 8, 5, 56, 31},
                                         CurtainCase{"Letterboxed", {0, 4, 64, 28}, 63, 3, 63, 4, 0, 28}),
                         [](const testing::TestParamInfo<CurtainCase>& info) { return info.param.name; });

// A compiled transition effect that writes down its calls in order.
class RecordingEffect final : public ID3DXEffect {
 public:
  // Static, so the test can read the calls without a pointer to the object the factory made.
  static inline std::string calls;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    // The count is copied before the object deletes itself, since no member may be read after
    // that.
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }
  // The handle is the name's own pointer, which lets SetTechnique and SetFloat write it out as
  // text; the string passed in must stay alive as long as the handle is used.
  D3DXHANDLE GetTechniqueByName(LPCSTR name) override { return name; }
  HRESULT SetTechnique(D3DXHANDLE technique) override { return Note(std::string("technique ") + technique); }
  HRESULT SetFloat(D3DXHANDLE name, FLOAT value) override {
    // Cut to four characters, so 0.25 is noted as "0.25" and not as "0.250000".
    return Note(std::string(name) + " " + std::to_string(value).substr(0, 4));
  }
  HRESULT SetBool(D3DXHANDLE, BOOL) override { return D3D_OK; }
  HRESULT SetMatrix(D3DXHANDLE, const D3DXMATRIX*) override { return D3D_OK; }
  HRESULT SetVector(D3DXHANDLE, const D3DXVECTOR4*) override { return D3D_OK; }
  HRESULT SetTexture(D3DXHANDLE, IDirect3DBaseTexture9*) override { return D3D_OK; }
  HRESULT SetValue(D3DXHANDLE, LPCVOID, UINT) override { return D3D_OK; }
  HRESULT Begin(UINT*, DWORD) override {
    // Notes whether the effect was already the current one when it began, since the order of those
    // two steps is part of what is tested.
    return Note(tovrane::GetCurrentEffect() ? "begin(current)" : "begin");
  }
  HRESULT BeginPass(UINT pass) override { return Note("pass " + std::to_string(pass)); }
  HRESULT CommitChanges() override { return Note("commit"); }
  HRESULT EndPass() override { return Note("end pass"); }
  HRESULT End() override { return Note("end"); }
  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  static HRESULT Note(const std::string& call) {
    calls += call + "; ";
    return D3D_OK;
  }
  ULONG count_ = 1;
};

TEST_F(SceneDrawTest, ARuleWithAnEffectRunsItsTechniqueAroundTheDraw) {
  platform::test::SetEffectFactory([](ID3DXEffect** effect) -> HRESULT {
    *effect = new RecordingEffect();
    return D3D_OK;
  });
  WriteLoose("universal.fx", "technique universal { pass p { } }\n");
  const std::string path = (program() / "universal.fx").string();
  tovrane::D3DEffect* effect = nullptr;
  ASSERT_EQ(tovrane::D3DEffect::Make(&effect, std::u16string(path.begin(), path.end()).c_str()), D3D_OK);
  // The factory is needed for this one effect, so it is removed before anything else is made.
  platform::test::SetEffectFactory(nullptr);
  SceneObject& entry = RuleLayer(255, 0.25f);
  entry.effect = effect;  // the entry's reference, released with it
  entry.technique = effect->effect->GetTechniqueByName("universal");
  // The list is shared and may hold calls from making the effect; what follows has to come from
  // the frame alone.
  RecordingEffect::calls.clear();
  platform::test::RecordDraws(true);
  Frame();
  // The number is read before the recording is switched off.
  const std::size_t draws = platform::test::RecordedDraws().size();
  platform::test::RecordDraws(false);
  EXPECT_EQ(RecordingEffect::calls,
            "technique universal; begin(current); pass 0; Smooth 0.25; commit; end pass; end; ");
  EXPECT_EQ(tovrane::GetCurrentEffect(), nullptr);
  EXPECT_GE(draws, 1u);
  // Starts as TRUE, so a query that fails to write the value can't pass the check.
  DWORD alpha_test = TRUE;
  tovrane::GetD3DDevice()->GetRenderState(D3DRS_ALPHATESTENABLE, &alpha_test);
  EXPECT_EQ(alpha_test, static_cast<DWORD>(FALSE));  // the fixed-function path stayed out
  IDirect3DBaseTexture9* stage1 = nullptr;
  tovrane::GetD3DDevice()->GetTexture(1, &stage1);
  // The rule's texture must not stay bound to stage 1 after the draw.
  EXPECT_EQ(stage1, nullptr);
}

// A model that counts its draws, under a model timer at half speed.
class ModelDouble : public CL2DModel {
 public:
  void draw() override { ++draws; }
  int draws = 0;
};

class SceneModelTest : public SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    create_model_timer();
    model_timer()->speed = 0.5;
    model_timer()->accumulated = 0.001;  // a step takes it; without one it stays
    LAppModelManager::GetInstance();
    SceneObject entry;
    entry.kind = OBJECT_KIND_L2D_STAND;
    // The model is a member of the fixture and not a heap object, unlike the sprites and layers
    // above.
    entry.model = &model_;
    scene_object_list().push_back(entry);
  }
  void TearDown() override {
    // The list is emptied before the base class resets the scene's objects, because the fixture
    // and not the list owns the model.
    scene_object_list().clear();
    LAppModelManager::ReleaseInstance();
    release_model_timer();
    SceneDrawTest::TearDown();
  }
  ModelDouble model_;
};

TEST_F(SceneModelTest, UnderSkipAFreshMotionStepsOneSecondAtSpeedOne) {
  scene_state().flags.MsgSkipFlag = 1;
  DrawAndRead(0, 0);
  // One second at speed 1 plus the 0.001 already gathered; at the timer's own speed of 0.5 the
  // result would be smaller.
  EXPECT_DOUBLE_EQ(model_step(), 1.001);
  EXPECT_EQ(model_timer()->accumulated, 0.0);
  EXPECT_EQ(model_timer()->speed, 0.5);  // its speed comes back
  EXPECT_EQ(model_.draws, 1);
  EXPECT_EQ(model_.drawn, 1);
  // Filled again to see whether a step takes it; the model is already marked as drawn, so the
  // value stays.
  model_timer()->accumulated = 0.001;
  DrawAndRead(0, 0);  // drawn since its motion changed: no step
  EXPECT_EQ(model_timer()->accumulated, 0.001);
}

TEST_F(SceneModelTest, WithoutSkipNoModelSteps) {
  DrawAndRead(0, 0);
  EXPECT_EQ(model_timer()->accumulated, 0.001);
}

TEST_F(SceneModelTest, ReleasedModelsGoAtTheSecondDraw) {
  LAppModelManager* manager = LAppModelManager::GetInstance();
  // The manager takes the new model; the test keeps no pointer and does not delete it.
  manager->Add(new CL2DModel());
  manager->ScheduleReleaseAll();
  DrawAndRead(0, 0);
  // The first draw leaves the model in the release list, and just the second one removes it.
  EXPECT_EQ(manager->release_list().size(), 1u);
  DrawAndRead(0, 0);
  EXPECT_TRUE(manager->release_list().empty());
}

TEST_F(SceneDrawTest, TheCaptureCommandDrawsTheSceneFirst) {
  static int steps;
  steps = 0;
  set_operation_guide_step([] { ++steps; });
  capture_command(u"CAP", u"", 1, 1.0f, 0.0);
  // The guide step runs once in each scene draw, so a count of 1 shows that the command drew the
  // scene by itself.
  EXPECT_EQ(steps, 1);
}

}  // namespace

}  // namespace scene_draw_test
