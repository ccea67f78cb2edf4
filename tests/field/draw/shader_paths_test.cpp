// The scene draw's shader paths with raised shader versions and a recording effect: which
// subsets cast and receive shadows and when, the techniques of normal-mapped and water
// subsets, and the shadow map and field shader the preparation makes or refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_effect.h"
#include "device/d3d/texture.h"
#include "field/draw/pass_flags.h"
#include "field/recording_effect.h"
#include "field/render/render_fixture.h"
#include "field/shader/field_shader.h"
#include "field/shader/shadow_map.h"
#include "field/model/model_info.h"

namespace shader_paths_test {

using namespace tovrane;

namespace {

using field_test::RecordingEffect;

// Draws small fields with raised shader versions and a recording effect, then reads back the
// techniques, passes and values that the shadow map and the field shader sent to it. SetUp writes
// the effect files and pictures, installs the factory before anything is loaded and sets one
// directional light and a shadow density, so a test only has to load models, call ApplySettings
// and draw a Frame. ShadowEffect and ShaderEffect then find the recorder in use, or null if there
// is none. Settings, format support and the factory outlast a test, so TearDown puts them back.
std::uint32_t Colour(int, int) { return 0x808080; }

class ShaderPathsTest : public field_test::RenderFieldTest {
 protected:
  void SetUp() override {
    RenderFieldTest::SetUp();
    // Taken before any test changes the settings, as TearDown writes this copy back.
    saved_settings_ = Settings();
    platform::test::SetEffectFactory(RecordingEffect::Make);
    // Cleared so that a null later on proves that no effect was made during this test.
    RecordingEffect::Last() = nullptr;
    std::filesystem::create_directories(program() / "shader");
    // The files need to exist but their content does not matter, since the factory supplies a
    // RecordingEffect in place of a compiled one.
    for (const char* name : {"NormalMap.fxo", "ShadowMap.fxo"}) std::ofstream(program() / "shader" / name) << "compiled";
    for (const char* name : {"red.bmp", "green.bmp", "blue.bmp", "white.bmp", "normal.bmp"})
      test_support::WriteBytes(program() / "mesh" / name, test_support::MakeBmp(16, 16, Colour));
    RaiseShaders(true);
    settings_.camera = {{1.0f, 0.0f, 0.5f}, 0.6f, 0.0f, 6.0f};
    settings_.perspective = {0.9f, 4.0f / 3.0f, 1.0f, 100.0f};
    settings_.light_enabled[0] = 1;
    settings_.lights[0].Type = D3DLIGHT_DIRECTIONAL;
    settings_.lights[0].Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    settings_.lights[0].Direction = {0.3f, -1.0f, 0.2f};
    settings_.shadow_map_density = 0.5f;
    settings_.shadow_map_bias = 0.02f;
  }
  void TearDown() override {
    Settings() = saved_settings_;
    // Done here and not in the test that refuses the formats, so that a failed ASSERT there cannot
    // leave them refused for the tests that follow.
    for (const D3DFORMAT format : {D3DFMT_R16F, D3DFMT_R32F}) platform::test::SetFormatUnsupported(format, false);
    FieldState().render_hook = nullptr;
    RenderFieldTest::TearDown();  // the maps and with them the effects go
    platform::test::SetEffectFactory(nullptr);
  }
  // The cast holds only because the factory set in SetUp makes the effects while a test runs.
  static RecordingEffect* Recording(D3DEffect* effect) {
    return effect ? static_cast<RecordingEffect*>(effect->effect) : nullptr;
  }
  static RecordingEffect* ShadowEffect() {
    CShadowMap* const shadow = ShadowMapInUse();
    return shadow ? Recording(shadow->shadow_effect) : nullptr;
  }
  static RecordingEffect* ShaderEffect() {
    CFieldShader* const shader = FieldShaderInUse();
    return shader ? Recording(shader->effect()) : nullptr;
  }
  // The textures set as "SceneTex" in each shadow pass (0 casters, 1 receivers) in order.
  static std::vector<std::pair<int, IDirect3DBaseTexture9*>> SceneTextures(const RecordingEffect& fx) {
    std::vector<std::pair<int, IDirect3DBaseTexture9*>> seen;
    for (const RecordingEffect::Set& set : fx.sets) {
      if (set.name != "SceneTex") continue;
      // A recorded value knows only how many calls came before it, so the calls up to there are
      // replayed and the last "pass n" wins. After "technique", "begin", "pass 0" and "commit" the
      // pass is 0; before any pass it stays -1.
      int pass = -1;
      for (std::size_t i = 0; i < set.after_calls; ++i)
        if (fx.calls[i].rfind("pass ", 0) == 0) pass = fx.calls[i][5] - '0';
      IDirect3DBaseTexture9* texture = nullptr;
      // The recorded bytes are the texture pointer itself. It is only compared, so no reference is
      // taken.
      std::memcpy(&texture, set.bytes.data(), sizeof texture);
      seen.emplace_back(pass, texture);
    }
    return seen;
  }
  static IDirect3DBaseTexture9* TextureOf(CModel* model, std::size_t i) {
    // Goes from the subset to its material index and from there to the texture, so the
    // expectations hold whatever order the subsets are in. A model without data gives null.
    return Data(model) ? FirstContainer(model->object())->textures.at(Subset(model, i).index)->texture : nullptr;
  }

  SettingsRecord saved_settings_;
};

TEST_F(ShaderPathsTest, CastersAndReceiversAreTheMarkedSubsets) {
  // Both has no text of its own, which shows that a subset casts and receives unless told
  // otherwise; Cast and Recv each switch one half off, None both.
  CModel* const model = Load(Write("shadow.x",
                                   field_test::QuadsModel({{"Cast", "red.bmp"}, {"Recv", "green.bmp"},
                                                           {"Both", "blue.bmp"}, {"None", "white.bmp"}}),
                                   "@material Cast\n@receiver 0\n@material Recv\n@caster 0\n"
                                   "@material None\n@caster 0\n@receiver 0\n"));
  ASSERT_NE(model, nullptr);
  ApplySettings();
  Frame();
  ASSERT_NE(ShadowMapInUse(), nullptr);
  EXPECT_EQ(ShadowMapInUse()->density, 0.5f);
  RecordingEffect* const fx = ShadowEffect();
  ASSERT_NE(fx, nullptr);
  // Pairs of pass and texture: Cast and Both in the caster pass, Recv and Both in the receiver
  // pass, and None in neither.
  const std::vector<std::pair<int, IDirect3DBaseTexture9*>> expected = {
      {0, TextureOf(model, 0)}, {0, TextureOf(model, 2)}, {1, TextureOf(model, 1)}, {1, TextureOf(model, 2)}};
  EXPECT_EQ(SceneTextures(*fx), expected);
  float ambient = 0.0f;
  ASSERT_TRUE(fx->Value("LightAmbient", &ambient));
  EXPECT_EQ(ambient, 0.5f) << "1 - opacity 1 x density 0.5";
  // One commit per subset drawn, two in each pass, all within a single begin and end.
  EXPECT_EQ(fx->calls, (std::vector<std::string>{"technique RenderShadowScene", "begin", "pass 0", "commit", "commit",
                                                 "end pass", "pass 1", "commit", "commit", "end pass", "end"}));
  EXPECT_EQ(GetCurrentEffect(), nullptr);
}

TEST_F(ShaderPathsTest, FadingSubsetsCastAndReceiveAfterTheTranslucentLists) {
  CModel* const model = Load(Write("fade.x", field_test::QuadsModel({{"Floor", "green.bmp"}, {"Fade", "red.bmp"}}),
                                   "@material Floor\n@caster 0\n@material Fade\n@trans\n"));
  ASSERT_NE(model, nullptr);
  // Opacity and blend list are changed after the load, so UpdateLayerMaxima has to follow before
  // the frame is drawn.
  FieldSubset& fading = Subset(model, 1);
  fading.extension->opacity = 0.6f;
  fading.blend = 9;
  UpdateLayerMaxima();
  ApplySettings();
  Frame();
  RecordingEffect* const fx = ShadowEffect();
  ASSERT_NE(fx, nullptr);
  // The floor is no caster, so Fade alone casts. The floor receives first and Fade last, in the
  // second scene.
  const std::vector<std::pair<int, IDirect3DBaseTexture9*>> expected = {
      {0, TextureOf(model, 1)}, {1, TextureOf(model, 0)}, {1, TextureOf(model, 1)}};
  EXPECT_EQ(SceneTextures(*fx), expected);
  EXPECT_EQ(std::count(fx->calls.begin(), fx->calls.end(), "technique RenderShadowScene"), 2)
      << "a second scene for the fading receivers";
  EXPECT_EQ(fx->calls.back(), "end");
  float ambient = 0.0f;
  ASSERT_TRUE(fx->Value("LightAmbient", &ambient));
  // The last value set belongs to the fading subset: 1 - 0.6 × 0.5 = 0.7, a lighter shadow than
  // the 0.5 of an opaque one.
  EXPECT_FLOAT_EQ(ambient, 1.0f - 0.6f * 0.5f);
}

TEST_F(ShaderPathsTest, TheWaterImagesDrawNoShadowSubPass) {
  ASSERT_NE(Load(Write("scene.x", field_test::QuadsModel({{"Ground", "green.bmp"}, {"Water", "blue.bmp"}}),
                       "@material Water\n@water\n@reflect\n")),
            nullptr);
  FieldState().feature_flags |= FIELD_FEATURE_UNDER;
  // Static because the hook is a plain function pointer, so its lambda cannot capture anything. It
  // keeps its content between runs and is therefore cleared first.
  static std::vector<std::uint32_t> stage_one;
  stage_one.clear();
  FieldState().render_hook = [](std::int32_t stage, std::uint32_t flags, CFieldMap*, void*) {
    if (stage == 1) stage_one.push_back(flags);
    return true;
  };
  ApplySettings();
  Frame();
  ASSERT_NE(FieldState().reflect_target, nullptr);
  ASSERT_NE(FieldState().under_target, nullptr);
  // The two water images come first, then the main picture with flags 0, and the shadow passes
  // only after that. A shadow pass within an image would add entries before the 0.
  EXPECT_EQ(stage_one, (std::vector<std::uint32_t>{FIELD_PASS_REFLECT, FIELD_PASS_UNDER, 0, FIELD_PASS_SHADOW_CAST,
                                                   FIELD_PASS_SHADOW_RECEIVE}));
}

TEST_F(ShaderPathsTest, NormalMappedSubsetsTakeTheirTechniques) {
  // Without shadows only the field shader's effect is in play.
  settings_.shadow_map_density = 0.0f;
  // The 3 after the picture's name is all that sets Parallax apart from Normal in the text.
  ASSERT_NE(Load(Write("maps.x",
                       field_test::QuadsModel({{"Normal", "red.bmp"}, {"Parallax", "green.bmp"}, {"Water", "blue.bmp"},
                                               {"Plain", "white.bmp"}}),
                       "@material Normal\n@normalmap normal.bmp\n@material Parallax\n@normalmap normal.bmp 3\n"
                       "@material Water\n@water 0.06 0.02\n@normalmap normal.bmp\n@reflect\n")),
            nullptr);
  ApplySettings();
  Frame();
  EXPECT_EQ(ShadowMapInUse(), nullptr);
  RecordingEffect* const fx = ShaderEffect();
  ASSERT_NE(fx, nullptr);
  std::vector<std::string> techniques;
  // "technique " is 10 characters long, so the cut leaves the bare name.
  for (const std::string& call : fx->calls)
    if (call.rfind("technique ", 0) == 0) techniques.push_back(call.substr(10));
  // A set, as neither the order of the techniques nor how often each is begun matters here.
  const std::set<std::string> used(techniques.begin(), techniques.end());
  EXPECT_EQ(used, (std::set<std::string>{"NormalMap", "ParallaxMap", "WaterUnderMap", "DefaultMap"}));
  float height = 0.0f;
  ASSERT_TRUE(fx->Value("HeightScale", &height));
  EXPECT_EQ(GetCurrentEffect(), nullptr) << "every technique ended after its subset";
  D3DXMATRIX projection;
  EXPECT_TRUE(fx->Value("mP", &projection));
}

TEST_F(ShaderPathsTest, TheShadowMapNeedsItsSettingItsFileAndAFloatFormat) {
  ASSERT_NE(Load(Write("cast.x", field_test::QuadsModel({{"Cast", "red.bmp"}}))), nullptr);
  ApplySettings();
  constexpr std::uint32_t shadow_bits = FIELD_FEATURE_SHADOW_CAST | FIELD_FEATURE_SHADOW_RECEIVE;

  settings_.shadow_map_density = 0.0f;  // no "@shadowmap"
  Frame();
  EXPECT_EQ(ShadowMapInUse(), nullptr);
  EXPECT_EQ(RecordingEffect::Last(), nullptr) << "no effect is read";

  settings_.shadow_map_density = 0.5f;
  platform::test::SetFormatUnsupported(D3DFMT_R16F, true);
  platform::test::SetFormatUnsupported(D3DFMT_R32F, true);
  Frame();
  EXPECT_EQ(ShadowMapInUse(), nullptr);
  // The refusal also clears the feature bits, so later frames do not ask again until something
  // sets them.
  EXPECT_EQ(FieldState().feature_flags & shadow_bits, 0u);

  FieldState().feature_flags |= shadow_bits;  // a new load asks again
  // Only R32F comes back while R16F stays refused, so the map has to fall back on the second
  // format.
  platform::test::SetFormatUnsupported(D3DFMT_R32F, false);
  Frame();
  ASSERT_NE(ShadowMapInUse(), nullptr);
  EXPECT_EQ(ShadowMapInUse()->shadow_texture->format, D3DFMT_R32F);
  EXPECT_EQ(ShadowMapInUse()->shadow_texture->surface_width, 256u) << "the base size of 320 x 240";

  // Dropping the map made above forces the next frame to make a new one, which then needs the file
  // removed below.
  FieldState().shadow_map.reset();
  FieldState().normal_map_shader.reset();
  FieldState().feature_flags |= shadow_bits;
  std::filesystem::remove(program() / "shader" / "ShadowMap.fxo");
  Frame();
  EXPECT_EQ(ShadowMapInUse(), nullptr);
  EXPECT_EQ(FieldState().feature_flags & shadow_bits, 0u) << "a missing effect file turns shadows off";
}

TEST_F(ShaderPathsTest, WithHonestShaderVersionsNoEffectIsMade) {
  // Takes back what SetUp raised. The materials still ask for shadows, a normal map and reflecting
  // water, so only the shader versions can be what holds the effects back.
  RaiseShaders(false);
  ASSERT_NE(Load(Write("all.x", field_test::QuadsModel({{"Cast", "red.bmp"}, {"Water", "blue.bmp"}}),
                       "@material Cast\n@normalmap normal.bmp\n@material Water\n@water\n@reflect\n")),
            nullptr);
  ApplySettings();
  Frame();
  EXPECT_EQ(ShadowMapInUse(), nullptr);
  EXPECT_EQ(FieldShaderInUse(), nullptr);
  // The reflection is given up along with the shaders: no target is made for it although the water
  // asks for one.
  EXPECT_EQ(FieldState().reflect_target, nullptr);
  EXPECT_EQ(RecordingEffect::Last(), nullptr);
}

}  // namespace

}  // namespace shader_paths_test
