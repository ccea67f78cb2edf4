// Stand-alone surfaces: reference counting, and their release and re-creation across resets.
#include "device/d3d/d3d_surface.h"

#include <cstring>

#include "device/d3d/d3d_application.h"
#include "device/d3d/device_lock.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {

// Keeps a Direct3D surface together with what is needed to build it again. The constructor enters
// the object in the live set with a count of one, and the destructor takes it out.
// CreateDepthStencilSurface records the description and the discard flag; OnLostDevice then drops
// a pool DEFAULT surface and OnResetDevice rebuilds it from that record. An object ends either
// through Release reaching zero or through DestroyForShutdown, which ignores the count.
D3DSurface::D3DSurface() { LiveSetAdd(D3DLiveKind::Surface, this); }

// Both callers hold the device lock here, so releasing the surface and leaving the live set are
// one step to other holders of the lock.
D3DSurface::~D3DSurface() {
  if (surface) surface->Release();
  delete[] name;
  LiveSetRemove(D3DLiveKind::Surface, this);
}

int D3DSurface::Release() {
  const int count = --reference_count;
  if (count == 0) {
    // LiveSetRemove enters the same lock again inside the delete, which works because a critical
    // section is recursive.
    const DeviceLockScope lock;
    delete this;
  }
  return count;
}

void D3DSurface::SetName(const WCHAR* const text) {
  delete[] name;
  name = nullptr;
  if (!text) return;
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  name = new WCHAR[length + 1];
  std::memcpy(name, text, (length + 1) * sizeof(WCHAR));
}

HRESULT D3DSurface::CreateDepthStencilSurface(const UINT width, const UINT height, const D3DFORMAT format,
                                              const D3DMULTISAMPLE_TYPE multisample, const BOOL discard_contents) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return E_FAIL;
  if (surface) surface->Release();
  surface = nullptr;
  const HRESULT hr =
      device->CreateDepthStencilSurface(width, height, format, multisample, 0, discard_contents, &surface, nullptr);
  if (FAILED(hr)) {
    LogPrintfA("%s: %s", "D3DSurface::CreateDepthStencilSurface", GetHResultText(hr));
    return hr;
  }
  surface->GetDesc(&description);
  discard = discard_contents;
  // OnResetDevice tests lockable before discard, so this must be -1 for the depth-stencil branch
  // to be reached.
  lockable = -1;
  return hr;
}

void D3DSurface::OnLostDevice() {
  // Surfaces in other pools survive a device reset and stay as they are.
  if (description.Pool != D3DPOOL_DEFAULT || !surface) return;
  surface->Release();
  surface = nullptr;
}

HRESULT D3DSurface::OnResetDevice() {
  if (description.Pool != D3DPOOL_DEFAULT || surface) return D3D_OK;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return E_FAIL;
  const D3DSURFACE_DESC& d = description;
  if (lockable != -1) {
    return device->CreateRenderTarget(d.Width, d.Height, d.Format, d.MultiSampleType, d.MultiSampleQuality,
                                      lockable, &surface, nullptr);
  }
  if (discard != -1) {
    return device->CreateDepthStencilSurface(d.Width, d.Height, d.Format, d.MultiSampleType, d.MultiSampleQuality,
                                             discard, &surface, nullptr);
  }
  // Both markers at -1 leave an off-screen plain surface as the remaining kind.
  return device->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, D3DPOOL_DEFAULT, &surface, nullptr);
}

void D3DSurface::DestroyForShutdown() {
  const DeviceLockScope lock;
  delete this;
}

}  // namespace tovrane
