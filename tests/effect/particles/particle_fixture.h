// Particles on the small software device of the effect tests: a camera 10 units in front of
// the origin looking down +z, the effect view refreshed from it, and helpers that build
// particles, held textures and counted particles.
#pragma once

#include <gtest/gtest.h>

#include <numbers>

#include "effect/effect_device_fixture.h"
#include "effect/particles/billboard.h"
#include "effect/particles/vertex_manager.h"
#include "effect/view/effect_view.h"

// A plain billboard that counts its instances.
class CountedBillboard : public tovrane::CBillboard {
 public:
  CountedBillboard(const tovrane::BillboardDesc& desc, const std::int32_t layer, const double life)
      : CBillboard(desc, layer, life) {
    ++live;
  }
  ~CountedBillboard() override { --live; }
  static inline int live = 0;
};

class ParticleTest : public EffectDeviceTest {
 protected:
  void SetUp() override {
    EffectDeviceTest::SetUp();
    CountedBillboard::live = 0;
    const D3DXVECTOR3 eye(0.0f, 0.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4.0f, 2.0f, 1.0f, 100.0f);
    tovrane::EffectView::Update();
  }

  void TearDown() override {
    platform::test::ResetDirect3DControls();
    EffectDeviceTest::TearDown();
    EXPECT_EQ(CountedBillboard::live, 0);
  }

  static tovrane::BillboardDesc Desc(const D3DXVECTOR3& position = {0.0f, 0.0f, 0.0f},
                                     const D3DCOLOR color = 0xFFFFFFFFu,
                                     const D3DXVECTOR2& half_size = {1.0f, 1.0f}) {
    tovrane::BillboardDesc desc;
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    tovrane::InitBillboardDesc(&desc, position, half_size, color, uv, 0.0f);
    return desc;
  }

  // A counted billboard handed to the manager of its layer.
  static CountedBillboard* Held(const std::int32_t layer = 5, const double life = 1.0,
                                const tovrane::BillboardDesc& desc = Desc()) {
    auto* particle = new CountedBillboard(desc, layer, life);
    EXPECT_EQ(tovrane::CVertexMgr::Add(particle), particle);
    return particle;
  }

  // An 8 x 8 texture owned by the test (one reference, released at the end).
  tovrane::D3DTexture* MakeTexture() {
    tovrane::D3DTexture* texture = nullptr;
    EXPECT_EQ(tovrane::D3D_CreateTexture(&texture, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
    return texture;
  }

  // Gives the particle one more reference of the texture.
  static void Use(tovrane::CBillboard* particle, tovrane::D3DTexture* texture) {
    ++texture->reference_count;
    particle->texture = texture;
  }

  // The draw-call record of one pass of the layer inside a scene.
  static std::vector<platform::test::RecordedDraw> RecordLayer(const std::int32_t layer) {
    platform::test::RecordDraws(true);
    tovrane::GetD3DDevice()->BeginScene();
    tovrane::DrawEffectLayer(layer, 0xFFFFFFFFu);
    tovrane::GetD3DDevice()->EndScene();
    platform::test::RecordDraws(false);
    return platform::test::RecordedDraws();
  }
};
