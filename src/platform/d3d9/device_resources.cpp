// Resource creation: textures, cube textures, surfaces of every kind, buffers and vertex
// declarations, with the documented argument checks and the test controls' failures.
#include <new>

#include "platform/d3d9/controls.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/format.h"

namespace platform::d3d9 {
namespace {

// Limits each side of a texture and the edge of a cube texture; the surface creation calls below
// do not apply it.
constexpr UINT kMaxTextureSize = 8192;

// Turns the result of a non-throwing new into an HRESULT. Callers name the interface as T, so the
// concrete object converts to its interface pointer on the way in. On failure *out is not written
// and keeps the null the caller stored there.
template <class T>
HRESULT Hand(T* object, T** out) {
  if (!object) return E_OUTOFMEMORY;
  *out = object;
  return D3D_OK;
}

bool ValidDeclarationElement(const D3DVERTEXELEMENT9& e) {
  // Offsets must be multiples of four: 12 passes, 14 does not. The enumerations are checked by
  // their upper ends, and D3DDECLTYPE_UNUSED is refused because it belongs to the end marker.
  return e.Stream < kStreams && e.Type < D3DDECLTYPE_UNUSED && e.Method <= D3DDECLMETHOD_LOOKUPPRESAMPLED &&
         e.Usage <= D3DDECLUSAGE_SAMPLE && (e.Offset & 3) == 0;
}

}  // namespace

// The pool, usage and format rules shared by the creation calls for textures, buffers and
// surfaces, which call it with mutex_ held. The order matters: wrong arguments are reported before
// either test control is asked, so a simulated failure meets just those requests that would
// otherwise have passed.
HRESULT Device::CheckCreation(D3DPOOL pool, D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) const {
  if (pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  // A 9Ex device has no managed pool.
  if (pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // Targets the device draws into live in the default pool alone, which is also what StretchRect
  // and ColorFill demand of their surfaces.
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  // A scratch resource need not have a format the device supports for this usage and type; the
  // next line asks merely that it is a known colour or depth format.
  if (pool != D3DPOOL_SCRATCH && !FormatSupported(format, usage, type)) return D3DERR_INVALIDCALL;
  if (pool == D3DPOOL_SCRATCH && !(IsColorFormat(format) || IsDepthFormat(format))) return D3DERR_INVALIDCALL;
  if (pool == D3DPOOL_DEFAULT && VideoMemoryExhausted()) return D3DERR_OUTOFVIDEOMEMORY;
  if (pool == D3DPOOL_DEFAULT && TakeDefaultPoolFailure()) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE* shared) {
  // Without an output pointer there is nowhere to put a result. Once it is known to be there it is
  // cleared, so every later failure leaves the caller with null. The other resource creation calls
  // start the same way.
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Shared handles are not offered: a non-null one is refused here and in the other creation calls
  // that take it.
  if (shared || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
    return D3DERR_INVALIDCALL;
  const UINT full = FullLevelCount(width, height);
  // Automatic mipmaps give one visible level whatever count was asked for; otherwise 0 asks for
  // the full chain down from the top level. An explicit count stays as it is and is compared with
  // the full chain next.
  if ((usage & D3DUSAGE_AUTOGENMIPMAP) || levels == 0) levels = (usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : full;
  if (levels > full) return D3DERR_INVALIDCALL;
  // The checks above need just the arguments, so the lock starts here and is held until the new
  // object has been built on this device.
  const std::lock_guard lock(mutex_);
  const HRESULT hr = CheckCreation(pool, format, usage, D3DRTYPE_TEXTURE);
  if (FAILED(hr)) return hr;
  return Hand<IDirect3DTexture9>(new (std::nothrow) Texture(this, width, height, levels, usage, format, pool),
                                 texture);
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture9** texture, HANDLE* shared) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // A cube texture cannot be a depth-stencil target, so that usage is refused before CheckCreation
  // sees it.
  if (shared || edge == 0 || edge > kMaxTextureSize || (usage & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  const UINT full = FullLevelCount(edge, edge);
  if ((usage & D3DUSAGE_AUTOGENMIPMAP) || levels == 0) levels = (usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : full;
  if (levels > full) return D3DERR_INVALIDCALL;
  const std::lock_guard lock(mutex_);
  const HRESULT hr = CheckCreation(pool, format, usage, D3DRTYPE_CUBETEXTURE);
  if (FAILED(hr)) return hr;
  return Hand<IDirect3DCubeTexture9>(new (std::nothrow) CubeTexture(this, edge, levels, usage, format, pool),
                                     texture);
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // A buffer with an FVF code must hold at least one whole vertex: with a stride of 16, a length
  // of 12 is refused. An fvf of 0 names no layout, so any non-zero length will do.
  if (shared || length == 0 || (fvf != 0 && length < FvfStride(fvf))) return D3DERR_INVALIDCALL;
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  const std::lock_guard lock(mutex_);
  // Vertex buffers have no pixel format; D3DFMT_VERTEXDATA fills that place in the shared check.
  const HRESULT hr = CheckCreation(pool, D3DFMT_VERTEXDATA, usage, D3DRTYPE_VERTEXBUFFER);
  if (FAILED(hr)) return hr;
  return Hand<IDirect3DVertexBuffer9>(new (std::nothrow) VertexBuffer(this, length, usage, fvf, pool), buffer);
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // The format fixes the size of an index, which CheckDrawIndexedPrimitive later reads back
  // through BufferBytes.
  if (shared || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  const std::lock_guard lock(mutex_);
  const HRESULT hr = CheckCreation(pool, format, usage, D3DRTYPE_INDEXBUFFER);
  if (FAILED(hr)) return hr;
  return Hand<IDirect3DIndexBuffer9>(new (std::nothrow) IndexBuffer(this, length, usage, format, pool), buffer);
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                   DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Multisampling is not offered, so past this point samples and quality hold their zero values
  // and go into the description as such.
  if (shared || width == 0 || height == 0 || samples != D3DMULTISAMPLE_NONE || quality != 0)
    return D3DERR_INVALIDCALL;
  const std::lock_guard lock(mutex_);
  const HRESULT hr = CheckCreation(D3DPOOL_DEFAULT, format, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE);
  if (FAILED(hr)) return hr;
  const D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, samples, quality,
                             width, height};
  // BOOL is an integer type: any non-zero value counts as lockable.
  return Hand<IDirect3DSurface9>(new (std::nothrow) Surface(this, desc, lockable != FALSE), surface);
}

// The unnamed BOOL argument is ignored. Whether the surface can be locked follows from its format
// instead.
HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                          DWORD quality, BOOL, IDirect3DSurface9** surface, HANDLE* shared) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (shared || width == 0 || height == 0 || samples != D3DMULTISAMPLE_NONE || quality != 0)
    return D3DERR_INVALIDCALL;
  const std::lock_guard lock(mutex_);
  const HRESULT hr = CheckCreation(D3DPOOL_DEFAULT, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE);
  if (FAILED(hr)) return hr;
  const D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, samples, quality,
                             width, height};
  return Hand<IDirect3DSurface9>(new (std::nothrow) Surface(this, desc, IsLockableDepthFormat(format)), surface);
}

// The pool is the caller's choice here, so this is where the system memory surfaces that
// UpdateSurface reads and GetRenderTargetData writes can be made. Usage is 0, and the surface is
// lockable in every pool.
HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE* shared) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (shared || width == 0 || height == 0 || IsDepthFormat(format)) return D3DERR_INVALIDCALL;
  const std::lock_guard lock(mutex_);
  const HRESULT hr = CheckCreation(pool, format, 0, D3DRTYPE_SURFACE);
  if (FAILED(hr)) return hr;
  const D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
  return Hand<IDirect3DSurface9>(new (std::nothrow) Surface(this, desc, true), surface);
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                        IDirect3DVertexDeclaration9** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = nullptr;
  if (!elements) return D3DERR_INVALIDCALL;
  std::vector<D3DVERTEXELEMENT9> list;
  // The array comes without a count, so the loop has no condition of its own: it ends at the end
  // marker or at the first element refused.
  for (UINT i = 0;; ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    // Tested before the element checks, because the marker's stream and type would fail them.
    if (e.Stream == 0xFF && e.Type == D3DDECLTYPE_UNUSED) break;
    // The length test also bounds the scan of an array that has no end marker.
    if (i + 1 >= MAXD3DDECLLENGTH || !ValidDeclarationElement(e)) return D3DERR_INVALIDCALL;
    // A usage and index pair may appear once in the whole declaration, even across streams:
    // texture coordinates 0 and 1 can stand together, two sets numbered 0 cannot.
    for (const D3DVERTEXELEMENT9& other : list)
      if (other.Usage == e.Usage && other.UsageIndex == e.UsageIndex) return D3DERR_INVALIDCALL;
    list.push_back(e);
  }
  const std::lock_guard lock(mutex_);
  return Hand<IDirect3DVertexDeclaration9>(new (std::nothrow) VertexDeclaration(this, std::move(list)), declaration);
}

// Vertex shaders are not available on this device. The code passed in is not read, and a null
// output pointer gets the same answer as a valid one.
HRESULT Device::CreateVertexShader(const DWORD*, IDirect3DVertexShader9** shader) {
  if (shader) *shader = nullptr;
  return D3DERR_NOTAVAILABLE;
}

// Refused in the same way as vertex shaders, with the output cleared when there is one.
HRESULT Device::CreatePixelShader(const DWORD*, IDirect3DPixelShader9** shader) {
  if (shader) *shader = nullptr;
  return D3DERR_NOTAVAILABLE;
}

}  // namespace platform::d3d9
