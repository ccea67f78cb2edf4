// Textures by name: the shared load through the name map, cube textures, empty textures,
// the reading of image bytes (image-bytes cache or a private read), and images loaded into
// an existing texture now or kept pending for later.
#include "device/d3d/device_lock.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/files/paths.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// The shell's setting and the process-wide bypass are read again for each load, so a change
// affects the next load without a restart.
bool UseImageCache() { return ShellGlobals().EnableImageCache != 0 && !GetImageCacheBypass(); }

using Creation = HRESULT (*)(D3DTexture*, const ImageBytes&, DWORD count, DWORD usage, D3DFORMAT, D3DPOOL,
                             const WCHAR* name);

// Tries the shared map first, then reads the bytes and lets the create callback turn them into a
// plain or cube texture. A missing device, failed allocation, unreadable file or failed key
// returns an error with *out null.
HRESULT LoadShared(const WCHAR* name, D3DTexture** out, DWORD flags, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                   Creation create) {
  *out = nullptr;
  if (!GetD3DApplication() || !GetD3DDevice()) return E_FAIL;
  // D3DLoadFresh skips the lookup, so the caller gets a new object even when a texture of that
  // name is already present.
  if (!(flags & D3DLoadFresh)) {
    const DeviceLockScope lock;
    if (D3DTexture* found = D3D_FindTexture(name, 1, format)) {
      // The caller receives its own reference and must release it. The count is raised while the
      // device lock is still held, before the pointer is handed out.
      ++found->reference_count;
      *out = found;
      return S_OK;
    }
  }
  auto* t = new (std::nothrow) D3DTexture();
  if (!t) return E_OUTOFMEMORY;
  DWORD count = 0;
  // Reading happens after the lookup's lock scope has ended, so other users of the device lock do
  // not wait for the disk.
  ImageBytes bytes = ReadTextureBytes(name, UseImageCache(), &count);
  HRESULT hr = bytes.empty() ? E_FAIL : S_OK;
  if (SUCCEEDED(hr)) {
    if (t->texture) t->texture->Release();
    t->texture = nullptr;
    if (!t->SetKey(name)) hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    LogObjectFailure(hr, name ? name : u"(NILL)");
    t->Release();
    return hr;
  }
  // A picture that cannot be made into a texture still gives a (textureless) shared object.
  if (SUCCEEDED(create(t, bytes, count, usage, format, pool, name)) && !t->display_name)
    t->SetFileName(PathFindFileNameW(name));
  *out = t;
  // Success here does not promise a Direct3D texture, so callers that need one must look at the
  // object's texture pointer. The creation functions have already logged the reason.
  return S_OK;
}

}  // namespace

// Both routes use the same localized path. An empty result with a count of 0 means failure, and
// callers test for it with empty().
ImageBytes ReadTextureBytes(const WCHAR* name, bool use_cache, DWORD* byte_count) {
  *byte_count = 0;
  const LocalizedPath path(name);
  if (use_cache) return ImageBytesCache(path, byte_count);
  DWORD size = 0;
  BYTE* const data = LoadFile(path, &size, 0);
  if (!data) return {};
  *byte_count = size;
  // The loaded buffer is handed to the ImageBytes object and is not freed here.
  return ImageBytes(data, size);
}

HRESULT D3D_LoadTexture(const WCHAR* name, D3DTexture** out, DWORD flags, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool) {
  // The lambda captures nothing, which is what lets it convert to the plain function pointer type
  // Creation. Everything it needs therefore arrives as a parameter.
  return LoadShared(name, out, flags, usage, format, pool,
                    [](D3DTexture* t, const ImageBytes& b, DWORD n, DWORD u, D3DFORMAT f, D3DPOOL p, const WCHAR* nm) {
                      return t->CreateFromFileInMemory(b.data(), n, u, f, p, nm);
                    });
}

HRESULT D3D_LoadCubeTexture(const WCHAR* name, D3DTexture** out) {
  // Flags of 0 mean the name map is always consulted. The usage, format and pool given here do not
  // reach CreateCubeTex, though the unknown format does take part in the lookup.
  return LoadShared(name, out, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                    [](D3DTexture* t, const ImageBytes& b, DWORD n, DWORD, D3DFORMAT, D3DPOOL, const WCHAR*) {
                      return t->CreateCubeTex(b.data(), n);
                    });
}

// Unlike LoadShared, a failed creation releases the object and returns the error, so success means
// that a Direct3D texture exists. No key is set, so the texture is not entered under a name here.
HRESULT D3D_CreateTexture(D3DTexture** out, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  *out = nullptr;
  auto* t = new (std::nothrow) D3DTexture();
  if (!t) return E_OUTOFMEMORY;
  const HRESULT hr = t->Create(width, height, usage, format, pool);
  if (FAILED(hr)) {
    t->Release();
    return hr;
  }
  *out = t;
  return hr;
}

// The data must be a complete image file that D3DX can recognise, not raw pixels, since size and
// format are read from its header. The null name appears as (NILL) in the log.
HRESULT D3D_CreateTextureFromMemory(const void* data, UINT byte_count, D3DTexture** out, D3DFORMAT format) {
  *out = nullptr;
  auto* t = new (std::nothrow) D3DTexture();
  if (!t) return E_OUTOFMEMORY;
  const HRESULT hr = t->CreateFromFileInMemory(data, byte_count, 0, format, D3DPOOL_DEFAULT, nullptr);
  if (FAILED(hr)) {
    t->Release();
    return hr;
  }
  *out = t;
  return hr;
}

// Decodes an image file into level 0 of the existing texture. A null destination means the whole
// surface. No filter is used, so the rectangle should have the image's own size.
HRESULT D3DTexture::Load(const void* data, UINT byte_count, const RECT* destination) {
  IDirect3DTexture9* const plain = Plain();
  if (!GetD3DDevice() || !plain) return E_FAIL;
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = plain->GetSurfaceLevel(0, &surface);
  if (SUCCEEDED(hr)) {
    hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, destination, data, byte_count, nullptr, D3DX_FILTER_NONE,
                                         0, nullptr);
    // GetSurfaceLevel added a reference, which must be given back whether or not the decoding
    // worked.
    surface->Release();
  }
  if (FAILED(hr)) LogPrintfA("%s: %s", "D3DTexture::Load", GetHResultText(hr));
  return hr;
}

namespace {
// Builds a rectangle of exactly the image's size, so Load copies without scaling: a 64x32 image at
// 10,20 gives 10,20,74,52. If the header cannot be read, the zeroed info yields an empty rectangle
// at x,y.
RECT ImageRectAt(const ImageBytes& bytes, DWORD count, int x, int y) {
  D3DXIMAGE_INFO info{};
  D3DXGetImageInfoFromFileInMemory(bytes.data(), count, &info);
  return RECT{x, y, x + static_cast<LONG>(info.Width), y + static_cast<LONG>(info.Height)};
}
}  // namespace

HRESULT D3DTexture::LoadImageAt(const WCHAR* image_path, int x, int y) {
  DWORD count = 0;
  const ImageBytes bytes = ReadTextureBytes(image_path, UseImageCache(), &count);
  if (bytes.empty()) return E_FAIL;
  const RECT rect = ImageRectAt(bytes, count, x, y);
  return Load(bytes.data(), count, &rect);
}

HRESULT D3DTexture::AddPendingImage(const WCHAR* image_path, int x, int y) {
  DWORD count = 0;
  ImageBytes bytes = ReadTextureBytes(image_path, UseImageCache(), &count);
  if (bytes.empty()) return E_FAIL;
  // Worked out before the bytes are moved into the list, because the move leaves the local object
  // without them.
  const RECT rect = ImageRectAt(bytes, count, x, y);
  // Taken after the file has been read, so the lock covers just the change to the list.
  const DeviceLockScope lock;
  pending_images.push_back(PendingImage{std::move(bytes), count, rect});
  return S_OK;
}

}  // namespace tovrane
