// One frame of 1,000 billboards of one texture on the 1280 x 720 software device: the layer's
// particle manager updating and drawing them, beside the same frame drawn from vertices built
// once with the same four indexed draws. The manager should stay within 1.5 times of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/app_device.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "effect/channels/channels.h"
#include "effect/particles/vertex_manager.h"
#include "effect/runtime/effect_test_controls.h"
#include "effect/view/effect_view.h"

namespace {

constexpr int kParticles = 1000;

IDirect3DDevice9Ex* StartDevice() {
  IDirect3DDevice9Ex* const device = test_support::OpenAppDevice();
  const D3DXVECTOR3 eye(0.0f, 0.0f, -20.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  tovrane::D3D_SetCamera(&eye, &at, &up);
  tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4.0f, 16.0f / 9.0f, 1.0f, 100.0f);
  tovrane::EffectView::Update();
  return device;
}

// 1,000 particles in a 40 x 25 grid, drifting up with an alpha envelope, one texture.
tovrane::D3DTexture* AddParticles() {
  tovrane::D3DTexture* texture = nullptr;
  tovrane::D3D_CreateTexture(&texture, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int i = 0; i < kParticles; ++i) {
    tovrane::BillboardDesc desc;
    // Columns are 1 unit apart and rows 0.8: particle 0 stands at (-19.5, -10) and particle 999 at
    // (19.5, 9.2).
    const D3DXVECTOR3 position(static_cast<float>(i % 40) - 19.5f, static_cast<float>(i / 40) * 0.8f - 10.0f, 0.0f);
    tovrane::InitBillboardDesc(&desc, position, D3DXVECTOR2(0.3f, 0.3f), 0xFFFFFFFFu, uv, 0.0f);
    // The 5 has to agree with ForLayer(5) in both benchmarks, which fetch the manager from there.
    // The particle is still written to after Add, so the pointer must stay valid until the
    // channels are set.
    auto* particle = new tovrane::CBillboard(desc, 5, 1.0e6);
    tovrane::CVertexMgr::Add(particle);
    // One reference is counted by hand for each particle that points at the texture; the one from
    // its creation stays with the caller, who gives it up with Release.
    ++texture->reference_count;
    particle->texture = texture;
    particle->position_channel.function = tovrane::efEffect::ChannelRate3;
    particle->position_channel.x1[1] = 0.01f;
    particle->alpha_channel.function = tovrane::efEffect::ChannelEnvelope;
    particle->alpha_channel.param = tovrane::EaseLinear;
    particle->alpha_channel.x1[0] = 0.0f;
    particle->alpha_channel.x2[0] = 0.7f;
  }
  return texture;
}

// The source colour is scaled by its alpha and added to the target, so overlapping billboards give
// the same sum in either order, up to saturation.
void SetBlending(IDirect3DDevice9Ex* device) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

void BM_ParticleManagerFrame(benchmark::State& state) {
  IDirect3DDevice9Ex* device = StartDevice();
  tovrane::D3DTexture* texture = AddParticles();
  tovrane::CVertexMgr* manager = tovrane::CVertexMgr::ForLayer(5);
  // A step of zero length before the timing starts, so first-time work in Update stays out of the
  // measured frames.
  manager->Update(0.0);
  SetBlending(device);
  for (auto _ : state) {
    device->BeginScene();
    manager->Update(1.0 / 60.0);
    manager->Draw();
    device->EndScene();
  }
  // The effect table is reset and the texture released before the application is destroyed.
  tovrane::efEffect::test::ResetEffectTable();
  texture->Release();
  tovrane::D3DApplication::Destroy();
}
BENCHMARK(BM_ParticleManagerFrame)->Unit(benchmark::kMicrosecond);

// The manager is used only to produce the vertices, once, after a step of zero length. The loop
// then submits the same data each frame, so it measures drawing without any updating or vertex
// building.
void BM_PrebuiltVerticesFrame(benchmark::State& state) {
  IDirect3DDevice9Ex* device = StartDevice();
  tovrane::D3DTexture* texture = AddParticles();
  tovrane::CVertexMgr* manager = tovrane::CVertexMgr::ForLayer(5);
  manager->Update(0.0);
  std::vector<tovrane::ParticleVertex> vertices(kParticles * 4);
  // Each particle fills four vertices from i * 4 on, so the last one, 999, writes 3996 to 3999.
  for (int i = 0; i < kParticles; ++i) manager->Particles()[static_cast<std::size_t>(i)]->BuildVertices(&vertices[i * 4]);
  // One batch's worth of indices serves every draw, because each draw passes the address of its
  // own first vertex and its indices count from there.
  std::vector<std::uint16_t> indices(tovrane::ParticleBatchVertices / 4 * 6);
  for (std::size_t quad = 0; quad < indices.size() / 6; ++quad) {
    // Two triangles sharing the edge between corners 1 and 2; quad 1 becomes 4, 5, 6 and 6, 5, 7.
    const std::uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    for (int k = 0; k < 6; ++k) indices[quad * 6 + k] = static_cast<std::uint16_t>(quad * 4 + order[k]);
  }
  SetBlending(device);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  for (auto _ : state) {
    device->BeginScene();
    device->SetFVF(tovrane::ParticleFVF);
    device->SetTexture(0, texture->texture);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    for (UINT first = 0; first < vertices.size(); first += tovrane::ParticleBatchVertices) {
      // The last batch may be shorter. Four vertices make two triangles, hence count / 2
      // primitives.
      const UINT count = std::min<UINT>(tovrane::ParticleBatchVertices, static_cast<UINT>(vertices.size()) - first);
      device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, count / 2, indices.data(), D3DFMT_INDEX16,
                                     &vertices[first], sizeof(tovrane::ParticleVertex));
    }
    device->EndScene();
  }
  tovrane::efEffect::test::ResetEffectTable();
  texture->Release();
  tovrane::D3DApplication::Destroy();
}
BENCHMARK(BM_PrebuiltVerticesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
