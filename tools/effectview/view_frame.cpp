// The effect viewer's frame picture.
#include "effectview/view_frame.h"

#include "effect/runtime/effect_table.h"
#include "platform/d3dx/d3dx9.h"

namespace effectview {

void DrawEffectFrame(IDirect3DDevice9* device) {
  constexpr std::int32_t kLastLayer = 16;
  // Depth is cleared to the far plane, and with depth writes off below it stays there unless a
  // layer's pass changes that state.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  device->BeginScene();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // The bound is inclusive, giving 17 passes. Layers go in rising order, so with alpha blending a
  // higher layer lands over the lower ones.
  for (std::int32_t layer = 0; layer <= kLastLayer; ++layer) tovrane::DrawEffectLayer(layer, 0xFFFFFFFFu);
  device->EndScene();
}

bool SaveFrame(IDirect3DDevice9* device, const std::string& path) {
  IDirect3DSurface9* target = nullptr;
  // GetRenderTarget adds a reference, which is released below whether or not the save succeeds.
  if (FAILED(device->GetRenderTarget(0, &target)) || target == nullptr) return false;
  const HRESULT saved = D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, target, nullptr, nullptr);
  target->Release();
  return SUCCEEDED(saved);
}

}  // namespace effectview
