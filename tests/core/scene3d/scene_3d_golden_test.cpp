// A whole scene with a 3D part drawn by its core at 320 x 180: a fake field that draws its
// ground and calls the pass hook for passes 1 to 15, render nodes in LAYER 1 (two opaque
// actors) and LAYER 4 (a translucent pane), the round shadows of the two actors, and the
// debug overlay with the 3D part's two lines.
#include <gtest/gtest.h>

#include <array>

#include "app/typed_text.h"
#include "core/debugdraw/debug_overlay.h"
#include "core/scene/scene_fixture.h"
#include "core/scene3d/shadows.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "scene3d_fakes.h"
#include "support/golden_picture.h"

namespace {

using tovrane::core::has_3d_t;

class golden_scene_3d_t : public has_3d_t {};

struct lit_vertex_t {
  float x, y, z;
  D3DCOLOR color;
};
// The flags must match lit_vertex_t byte for byte: three floats of position, then the diffuse
// colour, 16 bytes a vertex.
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Draws the corners as a fan, so they must run round the quad's edge: triangles 0-1-2 and 0-2-3
// share the diagonal from the first corner. The texture is unbound to leave the vertex colours as
// the source. Lighting is not touched here; the field's on_render hook switches it off beforehand.
void DrawQuad(const std::array<lit_vertex_t, 4>& corners) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  device->SetFVF(kLitFvf);
  device->SetTexture(0, nullptr);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, corners.data(), sizeof(lit_vertex_t));
}

// An upright quad facing -z, centred on x, standing on the ground.
std::array<lit_vertex_t, 4> Upright(const float x, const float z, const float half_width, const float height,
                                    const D3DCOLOR color) {
  // The order is bottom left, top left, top right, bottom right, which runs round the edge as
  // DrawQuad needs. For x = -5, half_width = 1.2 and height = 6 the quad spans x from -6.2 to -3.8
  // and y from 0 to 6.
  return {{{x - half_width, 0.0f, z, color},
           {x - half_width, height, z, color},
           {x + half_width, height, z, color},
           {x + half_width, 0.0f, z, color}}};
}

// Draws its quads in one layer only.
std::shared_ptr<layer_node_t> LayerNode(const std::int32_t layer, std::vector<std::array<lit_vertex_t, 4>> quads) {
  // The quads are captured by value because the drawing runs long after this call has returned.
  return std::make_shared<layer_node_t>([layer, quads](const tovrane::render::state_t& state) {
    if (state.layer != layer) return;
    for (const auto& quad : quads) DrawQuad(quad);
  });
}

// A soft disc on the ground under an actor.
void AddShadowQuad(tovrane::core::ROUND_SHADOW::shadow_t& shadow, const float x, const float z, const float r) {
  // Indices count from the vertices already in the shadow, so several quads can share one list:
  // the second quad starts at 4 and gets 4, 5, 6, 4, 6, 7. The height of 0.05 lifts the disc off
  // the ground at y = 0, where equal depths would make the two flicker into each other.
  const auto base = static_cast<unsigned short>(shadow.vertices.size());
  const std::uint32_t color = 0xE0FFFFFF;
  shadow.vertices.push_back({{x - r, 0.05f, z - r, color}, 0.0f, 1.0f});
  shadow.vertices.push_back({{x - r, 0.05f, z + r, color}, 0.0f, 0.0f});
  shadow.vertices.push_back({{x + r, 0.05f, z + r, color}, 1.0f, 0.0f});
  shadow.vertices.push_back({{x + r, 0.05f, z - r, color}, 1.0f, 1.0f});
  for (const unsigned short i : {0, 1, 2, 0, 2, 3}) shadow.indices.push_back(static_cast<unsigned short>(base + i));
}

class Scene3dGoldenTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_TRUE(GdiplusStartupShared());
  }
  // Undoes the set-up in reverse: the fonts go while GDI+ is still running, and the base fixture
  // comes last. Clearing the typed text keeps the overlay's code word out of later tests.
  void TearDown() override {
    tovrane::ClearTypedText();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    SceneTest::TearDown();
  }

  // Copies the render target row by row through its view. Alpha is forced to opaque, so what
  // blending left in that channel cannot affect the comparison. GetRenderTarget adds a reference,
  // hence the Release once the pixels are copied.
  test_support::Picture Frame(const UINT width, const UINT height) {
    IDirect3DSurface9* target = nullptr;
    Device()->GetRenderTarget(0, &target);
    const platform::d3d9::SurfaceView view = platform::d3d9::ViewOf(target);
    test_support::Picture frame;
    frame.width = static_cast<int>(width);
    frame.height = static_cast<int>(height);
    for (UINT y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(view.Row(y));
      for (UINT x = 0; x < width; ++x) frame.pixels.push_back(row[x] | 0xFF000000u);
    }
    target->Release();
    return frame;
  }
};

TEST_F(Scene3dGoldenTest, FieldLayersShadowsAndOverlay) {
  CreateScreen(320, 180);
  // Both fakes install themselves globally when built and uninstall when destroyed. Declared
  // before the scene and the core, they are in place for loading and outlive both, since locals
  // are destroyed in reverse order.
  fake_field_scene_t field;
  field.on_render = [] {
    // Direct3D lights vertices by default, and these have no normals; with lighting on, their
    // colours would not come through.
    tovrane::GetD3DDevice()->SetRenderState(D3DRS_LIGHTING, FALSE);
    DrawQuad({{{-20.0f, 0.0f, -20.0f, 0xFF6A7A58},
               {-20.0f, 0.0f, 20.0f, 0xFF8A9A70},
               {20.0f, 0.0f, 20.0f, 0xFF8A9A70},
               {20.0f, 0.0f, -20.0f, 0xFF6A7A58}}});
  };
  fake_effect_runtime_t effects;
  golden_scene_3d_t scene;
  ASSERT_TRUE(scene.part().load_field([](has_3d_t::context_t& context, auto&, auto&) {
    context.loaded.camera = {{0.0f, 2.0f, 0.0f}, 0.5f, 0.55f, 34.0f};
    context.loaded.perspective = {0.8f, 16.0f / 9.0f, 1.0f, 200.0f};
    return true;
  }));
  const auto actors = LayerNode(1, {Upright(-5.0f, 0.0f, 1.2f, 6.0f, 0xFF3050C0), Upright(5.0f, 3.0f, 1.2f, 5.0f, 0xFFC0A030)});
  const auto pane = LayerNode(4, {Upright(0.0f, -6.0f, 6.0f, 4.0f, 0x80E02020)});
  scene.part().render_nodes().add(actors);
  scene.part().render_nodes().add(pane);
  const auto shadow = std::make_shared<tovrane::core::ROUND_SHADOW::shadow_t>(std::make_shared<disc_texture_t>());
  AddShadowQuad(*shadow, -5.0f, 0.0f, 3.0f);
  AddShadowQuad(*shadow, 5.0f, 3.0f, 3.0f);
  scene.part().shadows().push_back(shadow);

  // The core gets a plain pointer to the scene on the stack, so the scene has to be declared first
  // to outlive it.
  const auto core = tovrane::pre_shared::make<tovrane::core::core_t>(static_cast<has_3d_t*>(&scene), nullptr);
  core->refresh_input();
  tovrane::DIApplication::Instance()->keys[VK_APPS] = 0x80;
  for (const char c : std::string("debugdraw")) tovrane::AppendTypedText(c);
  tovrane::inputter::state_t active;
  active.active = true;
  core->debug_overlay()->implement()->input(active);
  ASSERT_TRUE(core->debug_overlay()->is_text_shown());

  test_process_t battle("Battle");
  ASSERT_EQ(Device()->BeginScene(), D3D_OK);
  core->draw(&battle);  // false: nothing keeps this scene alive
  Device()->EndScene();
  EXPECT_EQ(field.renders, 1);
  // Empty indices show that the shadow pass reached this shadow and used up its lists.
  EXPECT_TRUE(shadow->indices.empty());
  EXPECT_EQ(core->debug_overlay()->implement()->text->lines().size(), 2u);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(320, 180), "scene_3d_layers.png", 8, 1.0 / 200));
}

}  // namespace
