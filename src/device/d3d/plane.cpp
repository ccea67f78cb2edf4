// Planes: life in the plane set, the loaders that give a plane its texture quad or its pair
// of off-screen surfaces, and what a device reset does to them.
#include "device/d3d/plane.h"

#include <cstring>

#include "device/d3d/device_lock.h"
#include "platform/files/paths.h"
#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {

// Gives a plane either a texture with a four-vertex quad or off-screen surfaces holding a picture,
// and carries the surfaces over a device reset. The loaders drop the earlier content of their own
// kind, create the new one and set the matching flag. For pool DEFAULT, surfaces come as a pair: a
// video copy and a system-memory copy. OnLostDevice releases the video copy and OnResetDevice
// refills it from the other. Planes are in the live set from constructor to destructor.
D3DPlane::D3DPlane() { LiveSetAdd(D3DLiveKind::Plane, this); }

D3DPlane::~D3DPlane() {
  // Held over the whole teardown, so a thread walking the plane set under the lock doesn't meet a
  // half-released plane. LiveSetRemove enters it again.
  const DeviceLockScope lock;
  ReleaseSurfaces();
  DropTexture();
  ReleaseVertices();
  delete[] name;
  name = nullptr;
  LiveSetRemove(D3DLiveKind::Plane, this);
}

int D3DPlane::Release() {
  const int left = --reference_count;
  if (left == 0) delete this;
  return left;
}

HRESULT D3DPlane::SetName(const WCHAR* text) {
  if (!text) return E_OUTOFMEMORY;
  const std::size_t length = platform::Length(text);
  // The copy is made before the old name is deleted, so passing the plane's own name works. A null
  // text returns an error and keeps the old name.
  auto* copy = new WCHAR[length + 1];
  std::memcpy(copy, text, (length + 1) * sizeof(WCHAR));
  delete[] name;
  name = copy;
  return S_OK;
}

void D3DPlane::SetAlpha(const BYTE alpha) {
  // Alpha is the top byte: color 0xFF102030 with alpha 0x80 becomes 0x80102030.
  color = (color & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(alpha) << 24);
  flags |= PlaneAlphaChanged;
}

void D3DPlane::LogFailure(HRESULT hr) const { LogObjectFailure(hr, name ? name : u"no name"); }

void D3DPlane::DropTexture() {
  if (texture) texture->Release();
  texture = nullptr;
  flags &= ~PlaneHasTexture;
}

void D3DPlane::ReleaseSurfaces() {
  if (video_surface) video_surface->Release();
  if (system_surface) system_surface->Release();
  video_surface = system_surface = nullptr;
  flags &= ~PlaneHasSurfaces;
}

// Builds the quad at the origin as a strip: top left, top right, bottom left, bottom right.
// Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up with
// pixels; a width of 256 runs from -0.5 to 255.5. Mirroring swaps the left and right u.
HRESULT D3DPlane::MakeQuad(float w, float h, float u_max, float v_max, bool mirrored, D3DPOOL pool) {
  const float left_u = mirrored ? u_max : 0.0f, right_u = mirrored ? 0.0f : u_max;
  const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, left_u, 0},
                                {w - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, right_u, 0},
                                {-0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, left_u, v_max},
                                {w - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, right_u, v_max}};
  return CreateVB(D3DPT_TRIANGLESTRIP, PlaneFvfTex1, quad, 4, 0, pool);
}

HRESULT D3DPlane::LoadTexture(const WCHAR* path, DWORD load_flags, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  // The old texture and quad go first, so after a failed load the plane has neither.
  DropTexture();
  ReleaseVertices();
  HRESULT hr = D3D_LoadTexture(path, &texture, load_flags, usage, format, pool);
  if (FAILED(hr)) {
    LogObjectFailure(hr, path ? path : u"(NILL)");
    return hr;
  }
  flags |= PlaneHasTexture;
  // A name set earlier is kept; otherwise the file name without its folder is used.
  if (!name && path) SetName(PathFindFileNameW(path));
  const bool mirrored = (load_flags & PlaneLoadMirrorU) != 0;
  flags = mirrored ? flags | PlaneMirroredU : flags & ~PlaneMirroredU;
  const float w = static_cast<float>(texture->used_width), h = static_cast<float>(texture->used_height);
  // The picture may fill just part of its surface: 300 used of 512 gives a u_max of about 0.586,
  // which keeps the unused part out of the quad. A zero surface size gives 0 instead of a division
  // by zero.
  const float u_max = texture->surface_width ? w / static_cast<float>(texture->surface_width) : 0.0f;
  const float v_max = texture->surface_height ? h / static_cast<float>(texture->surface_height) : 0.0f;
  hr = MakeQuad(w, h, u_max, v_max, mirrored, D3DPOOL_SYSTEMMEM);
  // Content size and pool change once both texture and quad exist, so a failure leaves the earlier
  // values.
  if (SUCCEEDED(hr)) {
    content_width = static_cast<std::int32_t>(texture->used_width);
    content_height = static_cast<std::int32_t>(texture->used_height);
    surface_pool = pool;
  }
  return hr;
}

HRESULT D3DPlane::CreateTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format, bool size_from_texture) {
  DropTexture();
  ReleaseVertices();
  HRESULT hr = D3D_CreateTexture(&texture, width, height, usage, format, D3DPOOL_DEFAULT);
  if (SUCCEEDED(hr)) {
    flags |= PlaneHasTexture;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The mirror flag is read, not changed, so a plane last loaded mirrored gets a mirrored quad
    // here too.
    hr = MakeQuad(w, h, w / static_cast<float>(texture->surface_width), h / static_cast<float>(texture->surface_height),
                  (flags & PlaneMirroredU) != 0, D3DPOOL_SYSTEMMEM);
  }
  if (FAILED(hr)) {
    LogPrintfA("%s: %s", "D3DPlane::CreateTexture", GetHResultText(hr));
    return hr;
  }
  flags |= PlaneQuadOfCreateTexture;
  // Without size_from_texture, the content size and pool keep their earlier values.
  if (size_from_texture) {
    content_width = static_cast<std::int32_t>(texture->used_width);
    content_height = static_cast<std::int32_t>(texture->used_height);
    surface_pool = D3DPOOL_DEFAULT;
  }
  return hr;
}

HRESULT D3DPlane::CreateForTexture(D3DTexture* texture, D3DPlane** out, const RECT* source) {
  *out = nullptr;
  // Zero sizes are refused because the coordinates below divide by them.
  if (!texture || !texture->surface_width || !texture->surface_height) return E_INVALIDARG;
  const RECT s = source ? *source
                        : RECT{0, 0, static_cast<LONG>(texture->surface_width),
                               static_cast<LONG>(texture->surface_height)};
  const float sw = static_cast<float>(texture->surface_width), sh = static_cast<float>(texture->surface_height);
  const float w = static_cast<float>(s.right - s.left), h = static_cast<float>(s.bottom - s.top);
  // A source from x 128 to 384 on a surface 512 wide gives u from 0.25 to 0.75 and a quad 256
  // wide. Without a source, the whole surface is covered.
  const float u0 = s.left / sw, u1 = s.right / sw, v0 = s.top / sh, v1 = s.bottom / sh;
  const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, u0, v0},
                                {w - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, u1, v0},
                                {-0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, u0, v1},
                                {w - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, u1, v1}};
  auto* plane = new (std::nothrow) D3DPlane();
  if (!plane) return E_OUTOFMEMORY;
  const HRESULT hr = plane->CreateVB(D3DPT_TRIANGLESTRIP, PlaneFvfTex1, quad, 4, 0, D3DPOOL_DEFAULT);
  if (FAILED(hr)) {
    plane->Release();
    return hr;
  }
  // The plane takes its share of the caller's texture after the quad has succeeded, so the failure
  // path above has none to give back. DropTexture releases it later.
  ++texture->reference_count;
  plane->texture = texture;
  plane->flags |= PlaneHasTexture;
  *out = plane;
  return hr;
}

HRESULT D3DPlane::CreateFromFile(const WCHAR* path, D3DPlane** out, bool textured, DWORD load_flags,
                                 D3DFORMAT format, D3DPOOL pool) {
  *out = nullptr;
  auto* plane = new (std::nothrow) D3DPlane();
  if (!plane) return E_OUTOFMEMORY;
  const HRESULT hr =
      textured ? plane->LoadTexture(path, load_flags, 0, format, pool) : plane->LoadImage(path, format, pool);
  if (FAILED(hr)) {
    plane->Release();
    return hr;
  }
  *out = plane;
  return hr;
}

HRESULT D3DPlane::CreateSurfaces(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, const WCHAR* label) {
  ReleaseSurfaces();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // Pool DEFAULT memory is lost in a reset, so that pool also gets a system-memory twin below. In
  // other pools video_surface stands alone and system_surface stays null.
  HRESULT hr = device ? device->CreateOffscreenPlainSurface(width, height, format, pool, &video_surface, nullptr)
                      : E_FAIL;
  if (SUCCEEDED(hr) && pool == D3DPOOL_DEFAULT)
    hr = device->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM, &system_surface, nullptr);
  if (FAILED(hr)) {
    // Also drops the first surface when creating the second one failed, so no half pair is left.
    ReleaseSurfaces();
    LogObjectFailure(hr, label ? label : u"(NILL)");
    return hr;
  }
  flags |= PlaneHasSurfaces;
  content_width = static_cast<std::int32_t>(width);
  content_height = static_cast<std::int32_t>(height);
  surface_pool = pool;
  return hr;
}

HRESULT D3DPlane::LoadImage(const WCHAR* path, D3DFORMAT format, D3DPOOL pool) {
  DWORD size = 0;
  BYTE* const data = LoadDataFile(path, &size, 0);
  if (!data) return E_FAIL;
  HRESULT hr = S_OK;
  // An existing surface is reused with its size and format; the picture's own are read when there
  // is none.
  if (!video_surface) {
    D3DXIMAGE_INFO info{};
    hr = D3DXGetImageInfoFromFileInMemory(data, size, &info);
    // An explicit format wins over the file's, and either may still be replaced by one the device
    // supports.
    D3DFORMAT chosen = format != D3DFMT_UNKNOWN ? format : info.Format;
    if (SUCCEEDED(hr)) hr = ChooseSupportedFormat(D3DRTYPE_SURFACE, &chosen);
    // Direct3D 9 doesn't allow off-screen plain surfaces in the managed pool, so pool DEFAULT with
    // its system-memory twin takes its place.
    if (SUCCEEDED(hr))
      hr = CreateSurfaces(info.Width, info.Height, chosen, pool == D3DPOOL_MANAGED ? D3DPOOL_DEFAULT : pool, path);
  }
  // With a pair, the picture is decoded into the system-memory copy and then uploaded, because
  // UpdateSurface copies from system memory to pool DEFAULT. That also leaves the copy
  // OnResetDevice needs.
  IDirect3DSurface9* const target = system_surface ? system_surface : video_surface;
  if (SUCCEEDED(hr))
    hr = D3DXLoadSurfaceFromFileInMemory(target, palette, nullptr, data, size, nullptr, D3DX_FILTER_NONE, 0, nullptr);
  if (SUCCEEDED(hr) && system_surface) hr = GetD3DDevice()->UpdateSurface(system_surface, nullptr, video_surface, nullptr);
  LocalFree(data);
  if (SUCCEEDED(hr) && !name && path) SetName(PathFindFileNameW(path));
  if (FAILED(hr)) {
    // A failure also drops surfaces that existed before the call.
    ReleaseSurfaces();
    LogObjectFailure(hr, path ? path : u"(NILL)");
  }
  return hr;
}

void D3DPlane::OnLostDevice() {
  // Without a system-memory copy there is nothing to refill from, so such a surface is left alone.
  // Textured planes without surfaces also return here.
  if (!system_surface || !video_surface) return;
  video_surface->Release();
  video_surface = nullptr;
}

HRESULT D3DPlane::OnResetDevice() {
  // Acts just on planes whose video copy is gone while the system copy remains, so a second call
  // changes nothing.
  if (!system_surface || video_surface) return S_OK;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  D3DSURFACE_DESC desc{};
  // Size and format come from the surviving copy, which was created with the same values as the
  // lost one.
  system_surface->GetDesc(&desc);
  HRESULT hr = device ? device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_DEFAULT,
                                                            &video_surface, nullptr)
                      : E_FAIL;
  if (SUCCEEDED(hr)) hr = device->UpdateSurface(system_surface, nullptr, video_surface, nullptr);
  return hr;  // the reset names the plane in its log
}

}  // namespace tovrane
