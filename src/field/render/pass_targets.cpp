/*
 * Makes, keeps and drops the render targets held in the callers' slots, and clears the bound
 * target for a pass. Each filled slot owns one reference, which is released before a replacement
 * is made, so the old and new targets never exist together.
 */
#include "field/render/pass_targets.h"

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "field/map/field_state.h"

namespace tovrane {

bool KeepOrMakeTarget(D3DTexture*& slot, const UINT width, const UINT height, const char16_t* const name) {
  if (slot && slot->surface_width == width && slot->surface_height == height) return true;
  ReleaseTarget(slot);
  const D3DApplication* const app = GetD3DApplication();
  if (!app || width == 0 || height == 0) return false;
  D3DTexture* made = nullptr;
  if (FAILED(D3D_CreateTexture(&made, width, height, D3DUSAGE_RENDERTARGET, app->present_parameters.BackBufferFormat,
                               D3DPOOL_DEFAULT)) ||
      !made)
    return false;
  made->SetFileName(name);
  slot = made;
  return true;
}

void ReleaseTarget(D3DTexture*& slot) {
  if (slot) slot->Release();
  slot = nullptr;
}

void ClearFieldTarget(const bool target, const D3DCOLOR color) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  DWORD flags = D3DCLEAR_ZBUFFER | (target ? D3DCLEAR_TARGET : 0);
  // Direct3D's Clear fails when asked for a stencil the depth buffer lacks, so the flag is added
  // only when there is one.
  if (DepthFormatHasStencil()) flags |= D3DCLEAR_STENCIL;
  device->Clear(0, nullptr, flags, color, 1.0f, 0);
}

}  // namespace tovrane
