// D3DX texture creation: requirements (size, levels, format fallback), empty textures and
// cube textures, textures and cube textures loaded from image files in memory with their mip
// chains, and D3DXFilterTexture.
#include <algorithm>
#include <vector>

#include "platform/d3d9/access.h"
#include "platform/d3d9/format.h"
#include "platform/d3dx/image_file.h"
#include "platform/d3dx/surface_load.h"

namespace {

using platform::d3d9::SurfaceView;
// Creation settles size, level count and format first, then asks the device for the texture.
// Loading from a file decodes the image, replaces default arguments with values from it, creates
// the texture through the plain creators and runs FillChain on each face. FillChain uses the
// image's own mips while they match the texture, and FilterChain computes the rest. If filling
// fails, the new texture is released and the output set back to null, so the caller gets no
// half-filled texture.
constexpr UINT kDefaultSize = 256;
constexpr UINT kMaxSize = 8192;

// Halves the larger side down to 1, counting both ends: 256x64 takes 8 halvings, so 9 levels.
UINT FullChain(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

// Rounds up and leaves exact powers alone: 300 gives 512, 256 stays 256. It stops at kMaxSize, so
// a larger input gives 8192.
UINT NextPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < kMaxSize) p <<= 1;
  return p;
}

// Asks about the default adapter in its current display mode. If the device can't hand over its
// IDirect3D9, the format counts as unsupported.
bool Supported(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) {
  IDirect3D9* d3d = nullptr;
  if (FAILED(device->GetDirect3D(&d3d))) return false;
  D3DDISPLAYMODE mode{};
  d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  const HRESULT hr = d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, usage, type, format);
  // GetDirect3D added a reference, which has to be given back on each query.
  d3d->Release();
  return SUCCEEDED(hr);
}

// The closest supported format: the same one, else one of the same kind of channels.
D3DFORMAT ClosestFormat(IDirect3DDevice9* device, D3DFORMAT wanted, DWORD usage, D3DRESOURCETYPE type) {
  if (Supported(device, wanted, usage, type)) return wanted;
  // Each list is in order of preference, and the first supported entry wins. The opaque and
  // luminance lists end in A8R8G8B8, so a format without alpha can come back as one that has it.
  static constexpr D3DFORMAT kWithAlpha[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8B8G8R8};
  static constexpr D3DFORMAT kOpaque[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8};
  static constexpr D3DFORMAT kLuminance[] = {D3DFMT_L8, D3DFMT_A8L8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  // Luminance is tested before alpha. A8L8 isn't counted here, so it goes by HasAlpha to one of
  // the other two lists.
  const bool luminance = wanted == D3DFMT_L8 || wanted == D3DFMT_L16;
  const D3DFORMAT* list = luminance ? kLuminance : platform::d3d9::HasAlpha(wanted) ? kWithAlpha : kOpaque;
  // The bound is shared by all three lists, so each must keep exactly four entries.
  for (int i = 0; i < 4; ++i)
    if (Supported(device, list[i], usage, type)) return list[i];
  return wanted;  // nothing fits: creation will say why
}

// The index in the result is the mip level, largest first, which is the order FilterChain relies
// on. A level that gives an empty view stays in the list, and LoadView refuses it later.
std::vector<SurfaceView> Chain(IDirect3DBaseTexture9* texture, UINT face) {
  std::vector<SurfaceView> views;
  for (UINT level = 0; level < texture->GetLevelCount(); ++level)
    views.push_back(platform::d3d9::ViewOf(texture, level, face));
  return views;
}

// Loads the image (its own mips where they fit) into one face's chain and fills the rest.
HRESULT FillChain(IDirect3DBaseTexture9* texture, UINT face, platform::d3dx::DecodedImage& image, UINT image_face,
                  DWORD filter, DWORD mip_filter, D3DCOLOR key) {
  const std::vector<SurfaceView> chain = Chain(texture, face);
  UINT filled = 0;
  for (UINT level = 0; level < chain.size() && level < image.mips; ++level) {
    const SurfaceView src = image.View(image_face, level);
    const SurfaceView& dst = chain[level];
    // Level 0 is scaled to whatever size the texture has, but later mips are taken just when they
    // match exactly. A 256x256 image loaded into a 128x128 texture scales level 0, then stops at
    // level 1, where 128 meets 64.
    if (level > 0 && (src.width != dst.width || src.height != dst.height)) break;
    const HRESULT hr =
        platform::d3dx::LoadView(dst, {0, 0, static_cast<LONG>(dst.width), static_cast<LONG>(dst.height)}, src,
                                 {0, 0, static_cast<LONG>(src.width), static_cast<LONG>(src.height)}, filter, key);
    if (FAILED(hr)) return hr;
    filled = level + 1;
  }
  // filled - 1 is the last level loaded from the file, and filtering carries on from there. If the
  // file supplied every level, nothing is left to do.
  return platform::d3dx::FilterChain(chain, filled - 1, mip_filter);
}

bool IsDefault(UINT v) { return v == 0 || v == D3DX_DEFAULT; }

}  // namespace

// Each pointer is optional and is rewritten in place with the adjusted value. A null width or
// height still counts as 256 when the levels are worked out.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels, DWORD usage,
                                     D3DFORMAT* format, D3DPOOL) {
  if (!device) return D3DERR_INVALIDCALL;
  UINT w = width ? *width : kDefaultSize;
  UINT h = height ? *height : kDefaultSize;
  // An explicit size isn't rounded to a power of two: 300 stays 300.
  if (IsDefault(w) || w == D3DX_DEFAULT_NONPOW2) w = kDefaultSize;
  if (IsDefault(h) || h == D3DX_DEFAULT_NONPOW2) h = kDefaultSize;
  // Clamping has to come before the chain length is computed: a width of 10000 becomes 8192, whose
  // full chain is 14 levels.
  w = std::min(w, kMaxSize);
  h = std::min(h, kMaxSize);
  if (width) *width = w;
  if (height) *height = h;
  if (levels) {
    const UINT full = FullChain(w, h);
    *levels = (IsDefault(*levels) || *levels > full) ? full : *levels;
    // With automatic mipmaps the texture exposes a single level, so this overrides any requested
    // count.
    if (usage & D3DUSAGE_AUTOGENMIPMAP) *levels = 1;
  }
  if (format) {
    if (*format == D3DFMT_UNKNOWN || static_cast<UINT>(*format) == D3DX_DEFAULT) *format = D3DFMT_A8R8G8B8;
    *format = ClosestFormat(device, *format, usage, D3DRTYPE_TEXTURE);
  }
  return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // The parameters are local copies, so the check can adjust them without the caller seeing it.
  const HRESULT hr = D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
  if (FAILED(hr)) return hr;
  return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // The check takes two sides while a cube has one, so the edge is passed twice. Equal inputs are
  // adjusted alike and come back equal.
  UINT height = edge;
  HRESULT hr = D3DXCheckTextureRequirements(device, &edge, &height, &levels, usage, &format, pool);
  if (FAILED(hr)) return hr;
  // The check above asked about plain textures. A format that passes there may still be
  // unsupported for cubes, so it is asked again with the cube type.
  if (!Supported(device, format, usage, D3DRTYPE_CUBETEXTURE)) format = ClosestFormat(device, format, usage, D3DRTYPE_CUBETEXTURE);
  return device->CreateCubeTexture(std::max(edge, height), levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mip_filter, D3DCOLOR color_key, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY*, IDirect3DTexture9** texture) {
  if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  platform::d3dx::DecodedImage image;
  HRESULT hr = platform::d3dx::DecodeImage(data, size, image);
  if (FAILED(hr)) return hr;
  const D3DXIMAGE_INFO& file = image.info;
  // Defaults are resolved here because the requirements check would turn them into 256. For a file
  // 300 wide, D3DX_FROM_FILE keeps 300, while 0 or D3DX_DEFAULT gives 512.
  if (width == D3DX_FROM_FILE || width == D3DX_DEFAULT_NONPOW2) width = file.Width;
  else if (IsDefault(width)) width = NextPowerOfTwo(file.Width);
  if (height == D3DX_FROM_FILE || height == D3DX_DEFAULT_NONPOW2) height = file.Height;
  else if (IsDefault(height)) height = NextPowerOfTwo(file.Height);
  // Other values pass through; 0 or D3DX_DEFAULT later becomes a full chain, even if the file
  // holds a single level.
  if (levels == D3DX_FROM_FILE) levels = file.MipLevels;
  if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE || static_cast<UINT>(format) == D3DX_DEFAULT)
    format = file.Format;
  hr = D3DXCreateTexture(device, width, height, levels, usage, format, pool, texture);
  if (FAILED(hr)) return hr;
  hr = FillChain(*texture, 0, image, 0, filter, mip_filter, color_key);
  if (FAILED(hr)) {
    (*texture)->Release();
    *texture = nullptr;
    return hr;
  }
  (*texture)->AddDirtyRect(nullptr);
  // Written on success alone, unlike in D3DXLoadSurfaceFromFileInMemory, which fills it before
  // loading.
  if (info) *info = file;
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                          IDirect3DTexture9** texture) {
  // These defaults mean sides rounded up to powers of two, a full mip chain, the file's own format
  // and no colour key.
  return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                             nullptr, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT edge,
                                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                                DWORD mip_filter, D3DCOLOR color_key, D3DXIMAGE_INFO* info,
                                                PALETTEENTRY*, IDirect3DCubeTexture9** texture) {
  if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  platform::d3dx::DecodedImage image;
  HRESULT hr = platform::d3dx::DecodeImage(data, size, image);
  if (FAILED(hr)) return hr;
  const D3DXIMAGE_INFO& file = image.info;
  // The edge comes from the width alone. A picture that isn't square is stretched to fit: 300x200
  // with a default edge fills 512x512 faces.
  if (edge == D3DX_FROM_FILE || edge == D3DX_DEFAULT_NONPOW2) edge = file.Width;
  else if (IsDefault(edge)) edge = NextPowerOfTwo(file.Width);
  if (levels == D3DX_FROM_FILE) levels = file.MipLevels;
  if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE || static_cast<UINT>(format) == D3DX_DEFAULT)
    format = file.Format;
  hr = D3DXCreateCubeTexture(device, edge, levels, usage, format, pool, texture);
  if (FAILED(hr)) return hr;
  // The loop condition stops at the first face that fails, leaving its hr for the cleanup below.
  for (UINT face = 0; face < 6 && SUCCEEDED(hr); ++face) {
    // A flat picture goes onto every face; a cube map gives each face its own.
    hr = FillChain(*texture, face, image, image.faces == 6 ? face : 0, filter, mip_filter, color_key);
    (*texture)->AddDirtyRect(static_cast<D3DCUBEMAP_FACES>(face), nullptr);
  }
  if (FAILED(hr)) {
    (*texture)->Release();
    *texture = nullptr;
    return hr;
  }
  if (info) *info = file;
  return D3D_OK;
}

HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                              IDirect3DCubeTexture9** texture) {
  return D3DXCreateCubeTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                 D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                 texture);
}

HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const PALETTEENTRY*, UINT source_level, DWORD filter) {
  if (!texture) return D3DERR_INVALIDCALL;
  // D3DX_DEFAULT means the top level. It must be replaced before the range check, which would
  // refuse it as too large.
  if (source_level == D3DX_DEFAULT) source_level = 0;
  if (source_level >= texture->GetLevelCount()) return D3DERR_INVALIDCALL;
  const UINT faces = texture->GetType() == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  for (UINT face = 0; face < faces; ++face) {
    // Each face is filtered from its own source level. An error ends the call, but faces already
    // done keep their new mips.
    const HRESULT hr = platform::d3dx::FilterChain(Chain(texture, face), source_level, filter);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}
