// Textures and cube textures: a chain of level surfaces (six chains for a cube) that share
// the texture's reference count, with the dirty region UpdateTexture copies from.
#include <new>

#include "platform/d3d9/device.h"
#include "platform/d3d9/objects.h"

namespace platform::d3d9 {
namespace {

// Builds textures as chains of Surface objects and passes level calls on to the surface concerned.
// The texture owns its levels, while each level points back to it for reference counting and to a
// dirty region held in the texture. A plain texture has one region for the whole chain; a cube has
// one for each face. Locks made through the texture or directly on a level surface therefore feed
// the same region, which AddDirtyRect can also grow.
D3DSURFACE_DESC LevelDesc(UINT width, UINT height, UINT level, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  return {format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0, LevelSize(width, level),
          LevelSize(height, level)};
}

// Gives the rectangle to mark dirty: the whole area for null, the rectangle itself when it fits,
// otherwise its clipped edges.
RECT WholeOrGiven(const RECT* rect, UINT width, UINT height) {
  RECT r;
  if (!ValidRect(rect, width, height, r)) {
    // Documented as clipped to the texture: take what overlaps.
    r = *rect;
    // Null cannot get here because ValidRect accepts it. In a texture 64 wide, a left edge of -4
    // becomes 0 and a right edge of 80 becomes 64.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, static_cast<LONG>(width));
    r.bottom = std::min<LONG>(r.bottom, static_cast<LONG>(height));
  }
  return r;
}

}  // namespace

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : TextureBase(device, pool, usage) {
  // Lockability follows from pool and usage alone, so it is worked out once and holds for the
  // whole chain.
  const bool lockable = TextureLockable(pool, usage);
  for (UINT level = 0; level < levels; ++level) {
    // The level receives raw pointers to this texture and to dirty_, so both must stay at their
    // addresses while the level exists.
    levels_.push_back(std::make_unique<Surface>(device, LevelDesc(width, height, level, usage, format, pool),
                                                lockable, this, &dirty_, level));
  }
  // A new texture starts wholly dirty, so its initial contents count as changed even if no lock
  // ever marks them.
  dirty_.AddAll(width, height);
}

Texture::~Texture() = default;

HRESULT Texture::QueryInterface(REFIID riid, void** object) {
  return AnswerQuery(this, riid, object,
                     {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DBaseTexture9, &IID_IDirect3DTexture9});
}

HRESULT Texture::GetLevelDesc(UINT index, D3DSURFACE_DESC* desc) {
  Surface* surface = level(index);
  return surface ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT Texture::GetSurfaceLevel(UINT index, IDirect3DSurface9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = level(index);
  // The caller's pointer is already null when this fails.
  if (!*out) return D3DERR_INVALIDCALL;
  (*out)->AddRef();
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT index, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  Surface* surface = level(index);
  return surface ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT index) {
  Surface* surface = level(index);
  return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT Texture::AddDirtyRect(const RECT* rect) {
  // Level 0 must exist here. Its size bounds the rectangle because the dirty region is kept in
  // level 0 pixels.
  const D3DSURFACE_DESC& top = levels_[0]->desc();
  dirty_.Add(WholeOrGiven(rect, top.Width, top.Height));
  return D3D_OK;
}

CubeTexture::CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : TextureBase(device, pool, usage), level_count_(levels) {
  const bool lockable = TextureLockable(pool, usage);
  for (UINT face = 0; face < 6; ++face) {
    for (UINT level = 0; level < levels; ++level) {
      // Levels of one face share that face's region, so locking one face leaves the dirty state of
      // the other five alone.
      faces_[face].push_back(std::make_unique<Surface>(device, LevelDesc(edge, edge, level, usage, format, pool),
                                                       lockable, this, &dirty_[face], level));
    }
    dirty_[face].AddAll(edge, edge);
  }
}

CubeTexture::~CubeTexture() = default;

HRESULT CubeTexture::QueryInterface(REFIID riid, void** object) {
  return AnswerQuery(this, riid, object,
                     {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DBaseTexture9, &IID_IDirect3DCubeTexture9});
}

HRESULT CubeTexture::GetLevelDesc(UINT index, D3DSURFACE_DESC* desc) {
  // Face 0 can answer for the whole cube, since the constructor gives the six chains identical
  // descriptions.
  Surface* surface = level(0, index);
  return surface ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT index, IDirect3DSurface9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = level(static_cast<UINT>(face), index);
  if (!*out) return D3DERR_INVALIDCALL;
  (*out)->AddRef();
  return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT index, D3DLOCKED_RECT* locked, const RECT* rect,
                              DWORD flags) {
  Surface* surface = level(static_cast<UINT>(face), index);
  return surface ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT index) {
  Surface* surface = level(static_cast<UINT>(face), index);
  return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) {
  // The cast turns a negative face into a large number, so one comparison guards both ends before
  // the arrays are indexed.
  if (static_cast<UINT>(face) >= 6) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& top = faces_[face][0]->desc();
  dirty_[face].Add(WholeOrGiven(rect, top.Width, top.Height));
  return D3D_OK;
}

}  // namespace platform::d3d9
