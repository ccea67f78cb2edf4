// Surfaces: memory with a format and a pitch, locked by rectangle. A surface that is a
// texture level shares the texture's reference count and marks the texture dirty when locked.
#include <algorithm>
#include <new>

#include "platform/d3d9/device.h"
#include "platform/d3d9/format.h"
#include "platform/d3d9/objects.h"

namespace platform::d3d9 {

// Gives surfaces their memory and locking, and supplies the helpers that textures use for
// rectangles, level sizes and interface queries. Construction fixes the pitch and zeroes the bits;
// LockRect then hands out a pointer into them, and UnlockRect must come before the next lock. For
// a texture level, reference counts and container queries go to the container, and write locks
// grow the shared DirtyRegion unless a flag forbids it. Objects with a device register there on
// construction and leave on destruction.
Tracked::Tracked(Device* device) : device_(device) {
  if (device_) device_->Track(this);
}

Tracked::~Tracked() {
  if (device_) device_->Untrack(this);
}

HRESULT Tracked::GetDeviceInterface(IDirect3DDevice9** out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = device_;
  if (!device_) return D3DERR_INVALIDCALL;
  device_->AddRef();
  return D3D_OK;
}

HRESULT AnswerQuery(IUnknown* self, REFIID riid, void** object, std::initializer_list<const IID*> iids) {
  if (!object) return E_POINTER;
  for (const IID* iid : iids) {
    if (*iid == riid) {
      *object = self;
      // The call is virtual, so asking a texture level for an interface raises the texture's
      // count.
      self->AddRef();
      return S_OK;
    }
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// A null rectangle means the whole area. Anything else must be non-empty and lie inside it; out is
// filled even when the answer is false.
bool ValidRect(const RECT* rect, UINT width, UINT height, RECT& out) {
  if (!rect) {
    out = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    return true;
  }
  out = *rect;
  return out.left >= 0 && out.top >= 0 && out.left < out.right && out.top < out.bottom &&
         out.right <= static_cast<LONG>(width) && out.bottom <= static_cast<LONG>(height);
}

void DirtyRegion::Add(const RECT& r) {
  if (!dirty) {
    rect = r;
    dirty = true;
    return;
  }
  // One bounding box is kept, so it can cover untouched pixels: (0,0,4,4) and (8,8,12,12) become
  // (0,0,12,12).
  rect.left = std::min(rect.left, r.left);
  rect.top = std::min(rect.top, r.top);
  rect.right = std::max(rect.right, r.right);
  rect.bottom = std::max(rect.bottom, r.bottom);
}

Surface::Surface(Device* device, const D3DSURFACE_DESC& desc, bool lockable, IUnknown* container,
                 DirtyRegion* dirty, UINT level)
    : Resource(device, desc.Pool), desc_(desc), lockable_(lockable), container_(container), dirty_(dirty),
      level_(level) {
  const UINT bpp = std::max<UINT>(BytesPerPixel(desc.Format), 1);
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 2 bytes take 6, which becomes 8.
  pitch_ = static_cast<INT>((desc.Width * bpp + 3) & ~3u);
  bits_.assign(static_cast<std::size_t>(pitch_) * desc.Height, 0);
}

Surface::~Surface() = default;

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
  return AnswerQuery(this, riid, object, {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DSurface9});
}

ULONG Surface::AddRef() { return container_ ? container_->AddRef() : Resource::AddRef(); }
ULONG Surface::Release() { return container_ ? container_->Release() : Resource::Release(); }

HRESULT Surface::GetContainer(REFIID riid, void** out) {
  if (!out) return D3DERR_INVALIDCALL;
  if (container_) return container_->QueryInterface(riid, out);
  // A stand-alone surface's container is its device.
  if (!device()) return D3DERR_INVALIDCALL;
  return static_cast<IUnknown*>(device())->QueryInterface(riid, out);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked) return D3DERR_INVALIDCALL;
  locked->pBits = nullptr;
  locked->Pitch = 0;
  RECT r;
  // The output was cleared first, so a refused lock leaves a null pointer and a pitch of 0.
  if (locked_ || !lockable_ || !ValidRect(rect, desc_.Width, desc_.Height, r)) return D3DERR_INVALIDCALL;
  // The memory is the application's until unlocked: the draws made so far go into it first.
  if (Device* owner = device()) owner->BeforeMemoryUse(this, !(flags & D3DLOCK_READONLY));
  const UINT bpp = BytesPerPixel(desc_.Format);
  locked->Pitch = pitch_;
  locked->pBits = bits_.data() + static_cast<std::size_t>(r.top) * pitch_ + static_cast<std::size_t>(r.left) * bpp;
  locked_ = true;
  if (dirty_ && !(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE))) {
    // The region is kept in level 0 pixels, so level 2's (1,1,3,2) is recorded as (4,4,12,8).
    dirty_->Add(RECT{r.left << level_, r.top << level_, r.right << level_, r.bottom << level_});
  }
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return D3D_OK;
}

std::size_t Surface::VideoBytes() const { return desc_.Pool == D3DPOOL_DEFAULT ? bits_.size() : 0; }

// Sizes halve, round down and stop at 1: 5 gives 5, 2, 1, 1. Shifting a 32-bit value by 32 or more
// is undefined, hence the test.
UINT LevelSize(UINT size, UINT level) { return std::max<UINT>(1, level >= 32 ? 0 : size >> level); }

UINT FullLevelCount(UINT width, UINT height) {
  UINT levels = 1;
  // The larger side decides: 256 by 64 gives 9 levels.
  for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

bool TextureLockable(D3DPOOL pool, DWORD usage) {
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
  // Outside the default pool any remaining texture can be locked; inside it only a dynamic one.
  return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
}

}  // namespace platform::d3d9
