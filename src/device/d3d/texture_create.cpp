// Making a texture's Direct3D texture: from an image file in memory (format test and
// fallback chain, size divisor, the SYSTEMMEM retry when video memory runs out), as a cube
// texture, or empty; and the process-wide load options.
#include <atomic>

#include "device/d3d/texture.h"
#include "platform/d3dx/d3dx9.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// Handed to D3DX by both image loaders. D3DTexture::Create does not read it and asks for one
// level. The three options are atomic, so one thread may set them while another loads.
std::atomic<UINT> g_mip_levels{1};
// The value is stored and returned as given. A 0 passes through the setter and getter unchanged,
// and Divisor() is where it is read as 1.
std::atomic<UINT> g_size_divisor{1};
std::atomic<bool> g_cache_bypass{false};

bool IsOutOfMemory(HRESULT hr) { return hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY; }

// A Direct3D 9Ex device rejects D3DPOOL_MANAGED, so such requests go to DEFAULT. That also brings
// them under the memory retry in CreateWithRetry, which tests for DEFAULT.
D3DPOOL Unmanaged(D3DPOOL pool) { return pool == D3DPOOL_MANAGED ? D3DPOOL_DEFAULT : pool; }

UINT Divisor() { return g_size_divisor.load() == 0 ? 1 : g_size_divisor.load(); }

// Runs a creation in `pool`; when DEFAULT memory runs out, once more in SYSTEMMEM.
template <typename Make>
HRESULT CreateWithRetry(D3DPOOL& pool, Make make) {
  HRESULT hr = make(pool);
  // Other failures, such as a bad format or broken data, would fail the same way in SYSTEMMEM, so
  // they are returned at once.
  if (FAILED(hr) && IsOutOfMemory(hr) && pool == D3DPOOL_DEFAULT) {
    hr = make(D3DPOOL_SYSTEMMEM);
    // The caller's pool changes only when the second attempt worked, because the caller stores it
    // in the texture and RestoreAfterReset later creates in that pool.
    if (SUCCEEDED(hr)) pool = D3DPOOL_SYSTEMMEM;
  }
  return hr;
}

}  // namespace

void SetTextureMipLevels(UINT levels) { g_mip_levels = levels; }
UINT GetTextureMipLevels() { return g_mip_levels; }
void SetTextureSizeDivisor(UINT divisor) { g_size_divisor = divisor; }
UINT GetTextureSizeDivisor() { return g_size_divisor; }
void SetImageCacheBypass(bool bypass) { g_cache_bypass = bypass; }
bool GetImageCacheBypass() { return g_cache_bypass; }

// Rewrites *format in place until the adapter accepts it. The chain ends because each path leads
// to R5G6B5, whose refusal is returned. A refused DXT1 becomes X8R8G8B8, then R5G6B5. A refused
// A8R8G8B8 first becomes A4R4G4B4, which keeps some alpha, and after that loses alpha in X8R8G8B8.
// On failure *format has still been changed.
HRESULT ChooseSupportedFormat(D3DRESOURCETYPE type, D3DFORMAT* format) {
  const D3DApplication* app = GetD3DApplication();
  if (!app || !app->Direct3D) return E_FAIL;
  for (;;) {
    // The usage passed is 0, so a positive answer says nothing about special usages such as render
    // targets.
    const HRESULT hr = app->Direct3D->CheckDeviceFormat(app->adapter, D3DDEVTYPE_HAL,
                                                        app->present_parameters.BackBufferFormat, 0, type, *format);
    if (SUCCEEDED(hr)) return D3D_OK;
    switch (*format) {
      case D3DFMT_A8R8G8B8: *format = D3DFMT_A4R4G4B4; break;
      case D3DFMT_X8R8G8B8: *format = D3DFMT_R5G6B5; break;
      case D3DFMT_R5G6B5: return hr;
      default: *format = D3DFMT_X8R8G8B8; break;
    }
  }
}

// Needs texture, the cube flag and the image size to be set already. D3DX may choose a surface
// larger than requested: a 300x200 image in a 512x256 surface gives a used part of 300x200. With
// divisor 2 and a 256x128 surface, the used part is the whole 256x128.
void D3DTexture::RecordLevel0() {
  D3DSURFACE_DESC desc{};
  if (flags & D3DTextureCube)
    static_cast<IDirect3DCubeTexture9*>(texture)->GetLevelDesc(0, &desc);
  else
    static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc);
  surface_width = desc.Width;
  surface_height = desc.Height;
  used_width = std::min(surface_width, image_width);
  used_height = std::min(surface_height, image_height);
}

// Members are written only after the creation has succeeded, so a failed call leaves the object's
// fields as they were. A missing device returns before the logging at the end.
HRESULT D3DTexture::CreateFromFileInMemory(const void* data, UINT byte_count, DWORD new_usage,
                                           D3DFORMAT new_format, D3DPOOL new_pool, const WCHAR* name) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return E_FAIL;
  D3DXIMAGE_INFO info{};
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(data, byte_count, &info);
  D3DFORMAT chosen = new_format != D3DFMT_UNKNOWN ? new_format : info.Format;
  if (SUCCEEDED(hr)) hr = ChooseSupportedFormat(D3DRTYPE_TEXTURE, &chosen);
  if (SUCCEEDED(hr)) {
    const UINT divisor = Divisor();
    // At divisor 1 the pixels are copied unscaled. For a reduced texture D3DX has to scale, since
    // without a filter it would crop the image to the smaller surface.
    const DWORD load_filter = divisor == 1 ? D3DX_FILTER_NONE : D3DX_FILTER_LINEAR;
    D3DPOOL chosen_pool = Unmanaged(new_pool);
    IDirect3DTexture9* made = nullptr;
    hr = CreateWithRetry(chosen_pool, [&](D3DPOOL p) {
      return D3DXCreateTextureFromFileInMemoryEx(device, data, byte_count, info.Width / divisor,
                                                 info.Height / divisor, GetTextureMipLevels(), new_usage, chosen, p,
                                                 load_filter, D3DX_DEFAULT, 0, nullptr, nullptr, &made);
    });
    if (SUCCEEDED(hr)) {
      // Takes over the reference that D3DX returned. The old pointer is overwritten without a
      // Release, so an object already holding a texture must drop it first, as LoadShared does.
      texture = made;
      image_width = info.Width;
      image_height = info.Height;
      RecordLevel0();
      usage = new_usage;
      format = chosen;
      pool = chosen_pool;
      filter = load_filter;
      return hr;
    }
  }
  LogObjectFailure(hr, name ? name : u"(NILL)");
  return hr;
}

HRESULT D3DTexture::CreateCubeTex(const void* data, UINT byte_count) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return E_FAIL;
  D3DXIMAGE_INFO info{};
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(data, byte_count, &info);
  D3DFORMAT chosen = info.Format;
  if (SUCCEEDED(hr)) hr = ChooseSupportedFormat(D3DRTYPE_TEXTURE, &chosen);
  if (SUCCEEDED(hr)) {
    const UINT divisor = Divisor();
    const DWORD load_filter = divisor == 1 ? D3DX_FILTER_NONE : D3DX_FILTER_LINEAR;
    D3DPOOL chosen_pool = D3DPOOL_DEFAULT;
    IDirect3DCubeTexture9* made = nullptr;
    hr = CreateWithRetry(chosen_pool, [&](D3DPOOL p) {
      // A cube face is square, so the edge length comes from the image width alone.
      return D3DXCreateCubeTextureFromFileInMemoryEx(device, data, byte_count, info.Width / divisor,
                                                     GetTextureMipLevels(), 0, chosen, p, load_filter, D3DX_DEFAULT,
                                                     0, nullptr, nullptr, &made);
    });
    if (SUCCEEDED(hr)) {
      texture = made;
      // Must precede RecordLevel0, which chooses its cast by this flag. The backup and restore
      // code also relies on it to walk six faces.
      flags |= D3DTextureCube;
      image_width = info.Width;
      image_height = info.Height;
      RecordLevel0();
      usage = 0;
      format = chosen;
      pool = chosen_pool;
      filter = load_filter;
      return hr;
    }
  }
  LogPrintfA("%s: %s", "D3DTexture::CreateCubeTex(memory)", GetHResultText(hr));
  return hr;
}

HRESULT D3DTexture::Create(UINT width, UINT height, DWORD new_usage, D3DFORMAT new_format, D3DPOOL new_pool) {
  // Assigned rather than added, so an earlier cube flag is cleared and RecordLevel0 treats the
  // result as a plain texture. This happens even if the creation then fails.
  flags = D3DTextureMadeEmpty;
  const D3DApplication* app = GetD3DApplication();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  HRESULT hr = E_FAIL;
  if (app && device) {
    const D3DFORMAT chosen = new_format != D3DFMT_UNKNOWN ? new_format : app->present_parameters.BackBufferFormat;
    D3DPOOL chosen_pool = Unmanaged(new_pool);
    IDirect3DTexture9* made = nullptr;
    hr = CreateWithRetry(chosen_pool, [&](D3DPOOL p) {
      return D3DXCreateTexture(device, width, height, 1, new_usage, chosen, p, &made);
    });
    if (SUCCEEDED(hr)) {
      texture = made;
      image_width = width;
      image_height = height;
      RecordLevel0();
      // Replaces the clipped values from RecordLevel0. With used and image size equal, SourceSpan
      // applies no scaling to an empty texture.
      used_width = width;
      used_height = height;
      usage = new_usage;
      format = chosen;
      pool = chosen_pool;
      return hr;
    }
  }
  LogPrintfA("%s: %s", "D3DTexture::Create", GetHResultText(hr));
  return hr;
}

}  // namespace tovrane
