// One frame of particles drawn through the layer passes on a 256 x 144 software device:
// a grid of ring billboards under linear fog, a flat 3D quad, a triangle, a quad in screen
// pixels on layer 7, a premultiplied billboard and a sprite on frame 2 of a 2 x 2 sheet.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "effect/golden_fixture.h"
#include "effect/particles/particle_kinds.h"

namespace {
class ParticlesGoldenTest : public EffectGoldenTest {
 protected:
  void SetUp() override {
    EffectGoldenTest::SetUp();
    const D3DXVECTOR3 eye(0.0f, 4.0f, -12.0f), at(0.0f, 0.0f, 2.0f), up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4.0f, 16.0f / 9.0f, 1.0f, 60.0f);
  }

  // A 16 x 16 texture filled by `color(x, y)`, owned by the test.
  tovrane::D3DTexture* Painted(std::uint32_t (*color)(int x, int y)) {
    tovrane::D3DTexture* texture = MakeTexture16();
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->Plain()->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = color(x, y);
    texture->Plain()->UnlockRect(0);
    return texture;
  }

  static tovrane::D3DTexture* MakeTexture16() {
    tovrane::D3DTexture* texture = nullptr;
    EXPECT_EQ(tovrane::D3D_CreateTexture(&texture, 16, 16, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), D3D_OK);
    return texture;
  }
};

std::uint32_t Ring(const int x, const int y) {
  const float d = std::hypot(static_cast<float>(x) - 7.5f, static_cast<float>(y) - 7.5f);
  return d > 4.5f && d < 7.5f ? 0xFFFFFFFFu : 0x00000000u;
}

std::uint32_t Quadrants(const int x, const int y) {
  static constexpr std::uint32_t colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  return colors[(y / 8) * 2 + x / 8];
}

TEST_F(ParticlesGoldenTest, LayersFiveAndSix) {
  tovrane::D3DTexture* ring = Painted(Ring);
  tovrane::D3DTexture* sheet_texture = Painted(Quadrants);
  for (int row = 0; row < 15; ++row)
    for (int column = 0; column < 20; ++column) {
      const D3DCOLOR color = 0xFF000000u | static_cast<D3DCOLOR>(column * 12) << 16 | 0x8000u |
                             static_cast<D3DCOLOR>(255 - row * 16);
      Use(Held(5, 9.0, Desc({column - 9.5f, 0.0f, row * 1.5f}, color, {0.4f, 0.4f})), ring);
    }
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  auto* floor = new tovrane::CPrimitive(Desc({-4.0f, -1.0f, -4.0f}, 0xFF30C070u, {1.5f, 1.0f}), 5, 0, &up, 0, 9.0);
  tovrane::CVertexMgr::Add(floor);
  auto* triangle = new tovrane::CTriangle(Desc({4.0f, 1.0f, -4.0f}, 0xFFFFFFFFu), 5, 9.0);
  triangle->corners[0] = {0.0f, 1.5f, 0.0f};
  triangle->corners[1] = {1.2f, -0.8f, 0.0f};
  triangle->corners[2] = {-1.2f, -0.8f, 0.0f};
  triangle->colors[0] = 0xFFFF3030u;
  triangle->colors[1] = 0xFF30FF30u;
  triangle->colors[2] = 0xFF3030FFu;
  tovrane::CVertexMgr::Add(triangle);
  auto* plane = new tovrane::C2DPlane(Desc({36.0f, 20.0f, 0.0f}, 0xFFFFC000u, {28.0f, 10.0f}), 7, 9.0);
  plane->depth_test = 0;
  tovrane::CVertexMgr::Add(plane);
  auto* sprite = new tovrane::CBBSprite(Desc({0.0f, 2.5f, -5.0f}, 0xFFFFFFFFu, {0.8f, 0.8f}), 5, 9.0);
  sprite->sheet = {2, 1.0, 0.5f, 0.5f, 2, 2, 4, 0, nullptr};
  sprite->clock = 0.5;  // frame 2: the lower left cell
  Use(tovrane::CVertexMgr::Add(sprite), sheet_texture);
  Held(6, 9.0, Desc({-1.5f, 2.5f, -5.0f}, 0x80FF4020u, {0.8f, 0.8f}));

  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  // Vertex fog, so that the pre-transformed particles are fogged by their specular alpha.
  device_->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF202838u);
  device_->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(10.0f));
  device_->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(36.0f));
  tovrane::EffectView::Update();
  tovrane::UpdateAllEffects(0.0);

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202838u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // The blending a scene sets around the passes: alpha blending, then premultiplied colours.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  tovrane::DrawEffectLayer(5, 0xFFFFFFFFu);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  tovrane::DrawEffectLayer(6, 0xFFFFFFFFu);
  // Screen quads carry no fog term; layer 7's pass draws without fog.
  tovrane::DrawEffectLayer(7, 0xFFFFFFFFu);
  device_->EndScene();
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effect_particles.png", 4, 1.0 / 500));

  tovrane::ClearAllEffects();
  ring->Release();
  sheet_texture->Release();
}
}  // namespace
