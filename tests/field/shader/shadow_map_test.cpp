// The shadow map: ray and polygon clipping as tables, the focused body and the light matrices
// that fit it, the growing scene box, the map's formats, and what the passes save and restore.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "device/d3d/d3d_effect.h"
#include "device/d3d/d3d_surface.h"
#include "device/d3d/texture.h"
#include "field/field_fixture.h"
#include "field/recording_effect.h"
#include "field/shader/shadow_map.h"

namespace shadow_map_test {

using namespace tovrane;

namespace {

using field_test::RecordingEffect;

// Checks the shadow map in two parts: the geometry as plain functions without a device, then the
// map object on a device with a recording effect. In the geometry, the camera's volume is clipped
// to the scene box and extended for the light into a body of points, and the light's view and
// projection are fitted to that body. On the device, CreateSurfaces must come before the caster
// pass. BeginScene and EndScene enclose the caster and receiver passes, and afterwards the
// device's states must be as they were.
DWORD Get(const D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  GetD3DDevice()->GetRenderState(state, &value);
  return value;
}

bool Close(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

TEST(ShadowGeometry, RaysLeaveTheBoxWhereTheyMeetIt) {
  const ShadowBox box{{-1, -1, -1}, {1, 1, 1}};
  struct Case {
    D3DXVECTOR3 start, direction;
    bool meets;
    D3DXVECTOR3 hit;
  };
  // The exit is where the first slab is left. From the centre along (1, 2, 0), y reaches 1 at t =
  // 0.5 and x only at t = 1, so the hit is (0.5, 1, 0).
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, true, {0, 0, 1}},    // from inside: the exit
      {{0, 0, -5}, {0, 0, 1}, true, {0, 0, 1}},   // through the box: the exit
      {{0, 0, 5}, {0, 0, 1}, false, {}},          // pointing away
      {{5, 0, 0}, {0, 1, 0}, false, {}},          // beside the box, parallel to its x slab
      {{0, 0, 0}, {1, 2, 0}, true, {0.5f, 1, 0}}, // leaves through the top
      {{0.5f, 0, 0}, {0, 0, 0}, true, {0.5f, 0, 0}},  // no direction: the start itself
  };
  for (const Case& c : cases) {
    // The direction need not have unit length, as the rows with (1, 2, 0) and (0, 0, 0) show.
    const std::optional<D3DXVECTOR3> hit = IntersectRayBox(c.start, c.direction, box);
    ASSERT_EQ(hit.has_value(), c.meets) << c.start.x << " " << c.start.z;
    if (c.meets) { EXPECT_TRUE(Close(*hit, c.hit)) << hit->x << " " << hit->y << " " << hit->z; }
  }
}

TEST(ShadowGeometry, PolygonsKeepTheirInsideAndTheCrossings) {
  const std::vector<D3DXVECTOR3> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  struct Case {
    ClipPlane plane;
    std::vector<D3DXVECTOR3> inside, crossings;
  };
  // A point is inside when normal · point <= distance. Each edge gives its crossing first and then
  // its end point if that is inside, so the lists start with the edge from corner 0 to corner 1.
  // For x <= 1 that gives (1,0), then (1,2) and (0,2) from the third edge, and (0,0) from the
  // last. The fourth row keeps y >= 1 by negating both sides.
  const Case cases[] = {
      {{{1, 0, 0}, 1.0f}, {{1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 2, 0}}},
      {{{1, 0, 0}, 5.0f}, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {}},
      {{{1, 0, 0}, -1.0f}, {}, {}},
      {{{0, -1, 0}, -1.0f}, {{2, 1, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0}}, {{2, 1, 0}, {0, 1, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<D3DXVECTOR3> inside, crossings;
    ClipPolygonByPlane(square, c.plane, &inside, &crossings);
    // The sizes are asserted before the loops, which would otherwise index past the end of the
    // shorter list.
    ASSERT_EQ(inside.size(), c.inside.size()) << c.plane.distance;
    for (std::size_t i = 0; i < inside.size(); ++i) EXPECT_TRUE(Close(inside[i], c.inside[i])) << i;
    ASSERT_EQ(crossings.size(), c.crossings.size());
    for (std::size_t i = 0; i < crossings.size(); ++i) EXPECT_TRUE(Close(crossings[i], c.crossings[i])) << i;
  }
}

// A camera at (0, 10, -20) looking at the origin over a box of 40 around it.
struct Scene {
  D3DXVECTOR3 eye{0, 10, -20}, at{0, 0, 0};
  D3DXMATRIX view, projection, view_projection;
  ShadowBox box{{-20, -1, -20}, {20, 5, 20}};
  Scene() {
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 4.0f / 3.0f, 1.0f, 100.0f);
    // D3DX transforms row vectors, so the view comes first in the product.
    D3DXMatrixMultiply(&view_projection, &view, &projection);
  }
};

bool Finite(const D3DXMATRIX& m) {
  // i / 4 is the row and i % 4 the column.
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m.m[i / 4][i % 4])) return false;
  return true;
}

TEST(ShadowGeometry, TheFocusedBodyFitsTheUnitVolumeOfTheLight) {
  const Scene scene;
  D3DXVECTOR3 light(0.3f, -1.0f, 0.5f);
  // Must have unit length: the sine further down is taken from a dot product with it.
  D3DXVec3Normalize(&light, &light);
  const std::vector<D3DXVECTOR3> body = ComputeFocusedBody(scene.view_projection, scene.box, light);
  ASSERT_FALSE(body.empty());
  // The body may not leave the scene box. The extra 0.001 allows for rounding in the clipping.
  for (const D3DXVECTOR3& p : body) {
    EXPECT_GE(p.x, -20.001f);
    EXPECT_LE(p.x, 20.001f);
    EXPECT_GE(p.y, -1.001f);
    EXPECT_LE(p.y, 5.001f);
  }
  D3DXMATRIX light_view, light_projection, both;
  ComputeLightMatrices(scene.eye, scene.at, light, body, scene.box, &light_view, &light_projection);
  D3DXMatrixMultiply(&both, &light_view, &light_projection);
  // The bounds start inside out, so the first point replaces both.
  D3DXVECTOR3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
  for (const D3DXVECTOR3& p : body) {
    D3DXVECTOR3 q;
    // TransformCoord divides by w, so the perspective of the warp is part of what is measured.
    D3DXVec3TransformCoord(&q, &p, &both);
    D3DXVec3Minimize(&low, &low, &q);
    D3DXVec3Maximize(&high, &high, &q);
  }
  // The body touches all six sides of Direct3D's clip volume, x and y from -1 to 1 and z from 0 to
  // 1. A looser fit would waste texels of the map, and a tighter one would cut off casters.
  EXPECT_TRUE(Close(low, {-1, -1, 0})) << low.x << " " << low.y << " " << low.z;
  EXPECT_TRUE(Close(high, {1, 1, 1})) << high.x << " " << high.y << " " << high.z;

  // The warp: projected w is the light-space y, the light's eye moved back along the up vector.
  EXPECT_EQ(light_projection._24, 1.0f);
  EXPECT_EQ(light_projection._44, 0.0f);
  D3DXVECTOR3 v = scene.at - scene.eye;
  D3DXVec3Normalize(&v, &v);
  // The sine of the angle between view and light, from sin² + cos² = 1. Here the cosine is about
  // 0.77 and the sine about 0.63, so the bound below is 10 / 0.63 - 10, or roughly 5.7.
  const float sin_gamma = std::sqrt(1.0f - D3DXVec3Dot(&v, &light) * D3DXVec3Dot(&v, &light));
  D3DXMATRIX inverse;
  D3DXMatrixInverse(&inverse, nullptr, &light_view);
  // The last row of an inverted view matrix is the eye's position in the world.
  const D3DXVECTOR3 light_eye(inverse._41, inverse._42, inverse._43);
  const D3DXVECTOR3 back = scene.eye - light_eye;
  EXPECT_GT(D3DXVec3Length(&back), 10.0f / sin_gamma - 10.0f) << "at least z_n - 10 behind the eye";
}

TEST(ShadowGeometry, ALightAlongTheViewOrABodyOutsideTheBoxGiveFiniteMatrices) {
  const Scene scene;
  // With the light along the view the sine is 0 and a division by it has no finite result, so the
  // projection must do without the warp.
  D3DXVECTOR3 along = scene.at - scene.eye;
  D3DXVec3Normalize(&along, &along);
  D3DXMATRIX light_view, light_projection;
  const std::vector<D3DXVECTOR3> body = ComputeFocusedBody(scene.view_projection, scene.box, along);
  ComputeLightMatrices(scene.eye, scene.at, along, body, scene.box, &light_view, &light_projection);
  EXPECT_TRUE(Finite(light_view));
  EXPECT_TRUE(Finite(light_projection));
  EXPECT_EQ(light_projection._24, 0.0f) << "no warp";

  // The camera sees no further than 100, and this box lies wholly beyond that, so there is nothing
  // to fit. The matrices must still hold no infinity or NaN.
  const ShadowBox far_away{{500, 500, 500}, {600, 600, 600}};
  const D3DXVECTOR3 down(0, -1, 0);
  const std::vector<D3DXVECTOR3> none = ComputeFocusedBody(scene.view_projection, far_away, down);
  ComputeLightMatrices(scene.eye, scene.at, down, none, far_away, &light_view, &light_projection);
  EXPECT_TRUE(Finite(light_view));
  EXPECT_TRUE(Finite(light_projection));
}

class ShadowMapTest : public field_test::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    platform::test::SetEffectFactory(RecordingEffect::Make);
    std::filesystem::create_directories(program() / "shader");
    const std::filesystem::path file = program() / "shader" / "ShadowMap.fxo";
    std::ofstream(file) << "compiled";
    const std::string text = file.string();
    // The effect is made straight into the map's own field, so it belongs to the map and goes when
    // owned_ is reset.
    ASSERT_EQ(D3DEffect::Make(&map_->shadow_effect, std::u16string(text.begin(), text.end()).c_str()), D3D_OK);
    recorded_ = RecordingEffect::Last();
    LookAlongZ();
  }
  void TearDown() override {
    owned_.reset();  // its effect and surfaces go before the device
    // These switches lie outside the fixture, so a format left unsupported would carry over into
    // later tests.
    platform::test::SetFormatUnsupported(D3DFMT_R16F, false);
    platform::test::SetFormatUnsupported(D3DFMT_R32F, false);
    platform::test::SetEffectFactory(nullptr);
    FieldTest::TearDown();
  }
  std::unique_ptr<CShadowMap> owned_ = std::make_unique<CShadowMap>();
  // Takes its value from owned_ and so must be declared after it. It dangles once TearDown has
  // reset owned_.
  CShadowMap* map_ = owned_.get();
  RecordingEffect* recorded_ = nullptr;
};

TEST_F(ShadowMapTest, TheMapIsHalfFloatElseFloatElseNone) {
  ASSERT_EQ(map_->CreateSurfaces(256, 256), D3D_OK);
  EXPECT_EQ(map_->shadow_texture->format, D3DFMT_R16F);
  EXPECT_EQ(std::u16string(map_->shadow_texture->display_name), u"SHADOWMAP");
  ASSERT_NE(map_->shadow_depth, nullptr);
  EXPECT_EQ(map_->shadow_depth->description.Format, D3DFMT_D16);
  EXPECT_EQ(std::u16string(map_->shadow_depth->name), u"SHADOWDEPTH");
  platform::test::SetFormatUnsupported(D3DFMT_R16F, true);
  // A second call replaces the surfaces of the first, here with another format and size.
  ASSERT_EQ(map_->CreateSurfaces(128, 128), D3D_OK);
  EXPECT_EQ(map_->shadow_texture->format, D3DFMT_R32F);
  EXPECT_EQ(map_->shadow_texture->surface_width, 128u);
  platform::test::SetFormatUnsupported(D3DFMT_R32F, true);
  EXPECT_TRUE(FAILED(map_->CreateSurfaces(128, 128)));
}

TEST_F(ShadowMapTest, TheSceneBoxOnlyGrows) {
  map_->scene_box = {{-1, -1, -1}, {1, 1, 1}};
  map_->light.Direction = {0, -1, 0};
  const D3DXVECTOR3 far_eye(0, 0, -30), at(0, 0, 0), up(0, 1, 0);
  D3D_SetCamera(&far_eye, &at, &up);
  map_->BeginScene();
  map_->EndScene();
  // The eye at z = -30 is taken into the box, whose near side was at -1.
  EXPECT_EQ(map_->scene_box.min.z, -30.0f);
  // This eye alone would need a near side of just -2.
  const D3DXVECTOR3 near_eye(0, 0, -2);
  D3D_SetCamera(&near_eye, &at, &up);
  map_->BeginScene();
  map_->EndScene();
  EXPECT_EQ(map_->scene_box.min.z, -30.0f) << "kept for the rest of the field's life";
  EXPECT_EQ(recorded_->calls.front(), "technique RenderShadowScene");
}

TEST_F(ShadowMapTest, TheCasterPassClearsTheMapAndPutsTheTargetBack) {
  IDirect3DDevice9* const device = GetD3DDevice();
  // Both failures must leave no trace in the recorded calls, which are compared in full at the
  // end.
  EXPECT_EQ(map_->BeginCasterPass(), E_FAIL) << "no map yet";
  EXPECT_EQ(map_->EndCasterPass(), E_FAIL) << "nothing saved";
  ASSERT_EQ(map_->CreateSurfaces(64, 64), D3D_OK);
  map_->light.Direction = {0.2f, -1, 0.3f};
  // GetRenderTarget and GetDepthStencilSurface add a reference to what they return, hence the
  // releases further down.
  IDirect3DSurface9 *target = nullptr, *depth = nullptr;
  device->GetRenderTarget(0, &target);
  device->GetDepthStencilSurface(&depth);
  D3DVIEWPORT9 before{};
  device->GetViewport(&before);
  // Three states are set to values of the test's own, so that EndScene can be seen to restore them
  // and not some defaults.
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);

  map_->BeginScene();
  ASSERT_EQ(map_->BeginCasterPass(), D3D_OK);
  IDirect3DSurface9* during = nullptr;
  device->GetRenderTarget(0, &during);
  IDirect3DSurface9* level = nullptr;
  map_->shadow_texture->Plain()->GetSurfaceLevel(0, &level);
  EXPECT_EQ(during, level);
  D3DVIEWPORT9 inside{};
  device->GetViewport(&inside);
  EXPECT_EQ(inside.Width, 64u);
  D3DLOCKED_RECT locked{};
  // The pixel is checked only where the target can be locked. If it can't, the test goes on
  // without this check.
  if (SUCCEEDED(level->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    std::uint16_t half = 0;
    std::memcpy(&half, locked.pBits, sizeof half);
    // As a half float, 0x3C00 has the exponent field 15, which is also the bias, and no fraction:
    // 2^0.
    EXPECT_EQ(half, 0x3C00u) << "cleared to 1.0 in the red channel";
    level->UnlockRect();
  }
  during->Release();
  level->Release();
  D3DXMATRIX projection;
  ASSERT_TRUE(recorded_->Value("mP", &projection));
  EXPECT_EQ(projection, map_->light_projection);
  ASSERT_EQ(map_->EndCasterPass(), D3D_OK);

  IDirect3DSurface9 *after_target = nullptr, *after_depth = nullptr;
  device->GetRenderTarget(0, &after_target);
  device->GetDepthStencilSurface(&after_depth);
  EXPECT_EQ(after_target, target);
  EXPECT_EQ(after_depth, depth);
  D3DVIEWPORT9 after{};
  device->GetViewport(&after);
  EXPECT_EQ(after.Width, before.Width);
  // The application keeps its own copy of the viewport, which has to go back along with the
  // device's.
  EXPECT_EQ(GetD3DApplication()->viewport.Width, before.Width);
  // target and after_target are the same surface but hold a reference each, and so do the two
  // depth pointers, so all four are released.
  for (IDirect3DSurface9* s : {target, depth, after_target, after_depth}) s->Release();

  ASSERT_EQ(map_->BeginReceiverPass(), D3D_OK);
  // With this blend the colour already in the frame is multiplied by what the receiver pass draws,
  // so a darker output darkens it.
  EXPECT_EQ(Get(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_SRCCOLOR));
  float size = 0.0f, bias = 0.0f;
  EXPECT_TRUE(recorded_->Value("TexSize", &size));
  EXPECT_EQ(size, 64.0f);
  EXPECT_TRUE(recorded_->Value("Bias", &bias));
  EXPECT_EQ(bias, 0.01f);
  map_->EndReceiverPass();
  map_->EndScene();
  EXPECT_EQ(Get(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
  EXPECT_EQ(Get(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_DESTCOLOR));
  EXPECT_EQ(Get(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(GetCurrentEffect(), nullptr);
  // The whole frame is one Begin of the effect, with the casters as pass 0 and the receivers as
  // pass 1.
  EXPECT_EQ(recorded_->calls,
            (std::vector<std::string>{"technique RenderShadowScene", "begin", "pass 0", "end pass", "pass 1",
                                      "end pass", "end"}));
}

}  // namespace

}  // namespace shadow_map_test
