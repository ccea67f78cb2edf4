// Stand-alone surfaces that must survive a device reset (depth-stencil surfaces of the 3D
// scene, render targets): the reset releases them and re-creates them from their description.
#pragma once

#include <cstdint>

#include "device/d3d/live_set.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane {

class D3DSurface final : public D3DLiveObject {
 public:
  D3DSurface();
  D3DSurface(const D3DSurface&) = delete;
  D3DSurface& operator=(const D3DSurface&) = delete;

  // The new count; at zero the surface is released and the record freed.
  int Release();
  // Sets the owned name (copied; null clears).
  void SetName(const WCHAR* name);
  // Replaces the surface by a new depth-stencil surface and reads its description; a failure
  // is logged and returned. E_FAIL without a device.
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                    BOOL discard_contents);

  void OnLostDevice() override;
  HRESULT OnResetDevice() override;
  void DestroyForShutdown() override;
  const WCHAR* LiveName() const override { return name; }

  std::int32_t reference_count = 1;
  WCHAR* name = nullptr;
  IDirect3DSurface9* surface = nullptr;
  D3DSURFACE_DESC description{};
  std::int32_t lockable = -1;  // -1: not a render target
  std::int32_t discard = -1;   // -1: not a depth-stencil surface

 private:
  ~D3DSurface();
};

}  // namespace tovrane
