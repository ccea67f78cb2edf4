// A texture across a device reset: the system-memory backup taken before it, the re-creation
// and restore after it (opaque black without a backup), and the colour fill that restore uses.
#include <algorithm>

#include "device/d3d/texture.h"
#include "platform/d3dx/d3dx9.h"

namespace tovrane {
namespace {

// The same index selects the face in source and target, so the order is free, but the array must
// hold all six faces that CopyLevel0 counts.
constexpr D3DCUBEMAP_FACES kFaces[] = {D3DCUBEMAP_FACE_POSITIVE_X, D3DCUBEMAP_FACE_NEGATIVE_X,
                                       D3DCUBEMAP_FACE_POSITIVE_Y, D3DCUBEMAP_FACE_NEGATIVE_Y,
                                       D3DCUBEMAP_FACE_POSITIVE_Z, D3DCUBEMAP_FACE_NEGATIVE_Z};

HRESULT CopySurface(IDirect3DSurface9* to, IDirect3DSurface9* from) {
  // Null rectangles mean the whole surfaces. D3DX can copy in both directions between DEFAULT and
  // SYSTEMMEM, so this one call serves the backup as well as the restore.
  return D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0);
}

// Level 0 (every face of a cube) of one texture into another of the same kind.
HRESULT CopyLevel0(IDirect3DBaseTexture9* to, IDirect3DBaseTexture9* from, bool cube) {
  HRESULT hr = S_OK;
  const int faces = cube ? 6 : 1;
  for (int i = 0; i < faces && SUCCEEDED(hr); ++i) {
    // Both pointers start null for each face, so the releases below are right even when only the
    // first surface was obtained.
    IDirect3DSurface9 *target = nullptr, *source = nullptr;
    if (cube) {
      hr = static_cast<IDirect3DCubeTexture9*>(to)->GetCubeMapSurface(kFaces[i], 0, &target);
      if (SUCCEEDED(hr)) hr = static_cast<IDirect3DCubeTexture9*>(from)->GetCubeMapSurface(kFaces[i], 0, &source);
    } else {
      hr = static_cast<IDirect3DTexture9*>(to)->GetSurfaceLevel(0, &target);
      if (SUCCEEDED(hr)) hr = static_cast<IDirect3DTexture9*>(from)->GetSurfaceLevel(0, &source);
    }
    if (SUCCEEDED(hr)) hr = CopySurface(target, source);
    if (target) target->Release();
    if (source) source->Release();
  }
  return hr;
}

// Makes a single level, matching CopyLevel0, which copies only level 0. A cube takes width as its
// edge and ignores height. Without a device *out is left untouched.
HRESULT MakeTexture(bool cube, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                    IDirect3DBaseTexture9** out) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return E_FAIL;
  if (cube) {
    IDirect3DCubeTexture9* made = nullptr;
    const HRESULT hr = D3DXCreateCubeTexture(device, width, 1, usage, format, pool, &made);
    *out = made;
    return hr;
  }
  IDirect3DTexture9* made = nullptr;
  const HRESULT hr = D3DXCreateTexture(device, width, height, 1, usage, format, pool, &made);
  *out = made;
  return hr;
}

}  // namespace

// Having no texture counts as success, as there is nothing to save. The original texture is not
// released here.
HRESULT D3DTexture::BackupForReset() {
  if (!texture) return S_OK;
  const bool cube = (flags & D3DTextureCube) != 0;
  HRESULT hr = S_OK;
  // A backup from an earlier reset is reused and merely refilled. It is created with the surface
  // size, not the image size, so the unscaled copy matches, and with usage 0 because special
  // usages such as render target are not possible in SYSTEMMEM.
  if (!backup) hr = MakeTexture(cube, surface_width, surface_height, 0, format, D3DPOOL_SYSTEMMEM, &backup);
  if (SUCCEEDED(hr)) hr = CopyLevel0(backup, texture, cube);
  if (FAILED(hr)) LogObjectFailure(hr, NameOrNoName());
  return hr;
}

HRESULT D3DTexture::RestoreAfterReset() {
  const bool cube = (flags & D3DTextureCube) != 0;
  HRESULT hr = S_OK;
  // Creates a texture only if the old one is gone, using the recorded size, usage, format and
  // pool. A texture that is still there just has its contents refilled.
  if (!texture) hr = MakeTexture(cube, surface_width, surface_height, usage, format, pool, &texture);
  if (SUCCEEDED(hr)) {
    // The backup is kept after the copy for the next reset. A cube without one gets no fill, since
    // ColorFill works through Plain() and level 0 of a plain texture.
    if (backup)
      hr = CopyLevel0(texture, backup, cube);
    else if (!cube)
      hr = ColorFill(nullptr, 0xFF000000);
  }
  if (FAILED(hr)) LogObjectFailure(hr, NameOrNoName());
  return hr;
}

// Null fills the whole surface. A given rectangle is clipped to it first: -10,5,300,50 on a
// 256x256 surface becomes 0,5,256,50.
HRESULT D3DTexture::ColorFill(const RECT* rect, D3DCOLOR color) {
  IDirect3DTexture9* const plain = Plain();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // Starting with E_FAIL means that a missing plain texture or device is logged and returned like
  // a failed fill.
  HRESULT hr = E_FAIL;
  if (plain && device) {
    RECT r{0, 0, static_cast<LONG>(surface_width), static_cast<LONG>(surface_height)};
    if (rect) {
      r.left = std::max<LONG>(rect->left, 0);
      r.top = std::max<LONG>(rect->top, 0);
      r.right = std::min<LONG>(rect->right, r.right);
      r.bottom = std::min<LONG>(rect->bottom, r.bottom);
    }
    IDirect3DSurface9* surface = nullptr;
    hr = plain->GetSurfaceLevel(0, &surface);
    if (SUCCEEDED(hr)) {
      hr = device->ColorFill(surface, &r, color);
      surface->Release();
    }
  }
  if (FAILED(hr)) LogObjectFailure(hr, NameOrNoName());
  return hr;
}

}  // namespace tovrane
