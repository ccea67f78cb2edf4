// The device's resource objects: surfaces (stand-alone or a level of a texture), textures,
// cube textures, vertex and index buffers and vertex declarations. Surfaces of a texture share
// its reference count; every resource is known to its device until one of them goes.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/surface_view.h"

namespace platform::d3d9 {

class Device;

// Something the device tracks: it learns when the device goes, and counts video memory.
class Tracked {
 public:
  explicit Tracked(Device* device);
  virtual ~Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  Device* device() const { return device_; }
  void DeviceGone() { device_ = nullptr; }
  virtual std::size_t VideoBytes() const { return 0; }

 protected:
  HRESULT GetDeviceInterface(IDirect3DDevice9** out) const;

 private:
  Device* device_;
};

// Reference count and resource bookkeeping for one interface.
template <class Interface>
class Resource : public Interface, public Tracked {
 public:
  Resource(Device* device, D3DPOOL pool) : Tracked(device), pool_(pool) {}
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice9** out) override { return GetDeviceInterface(out); }
  DWORD SetPriority(DWORD priority) override {
    const DWORD old = priority_;
    priority_ = priority;
    return old;
  }
  DWORD GetPriority() override { return priority_; }
  void PreLoad() override {}
  D3DPOOL pool() const { return pool_; }

 protected:
  std::atomic<ULONG> references_{1};
  D3DPOOL pool_;
  DWORD priority_ = 0;
};

// A texture's record of what changed since the last UpdateTexture, in level-0 pixels.
struct DirtyRegion {
  bool dirty = true;
  RECT rect{0, 0, 0, 0};
  void Add(const RECT& r);
  void AddAll(UINT width, UINT height) { Add(RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)}); }
  void Clear() { dirty = false; }
};

class Surface final : public Resource<IDirect3DSurface9> {
 public:
  // container: the texture holding this level (shares its count), or null for a stand-alone.
  Surface(Device* device, const D3DSURFACE_DESC& desc, bool lockable, IUnknown* container = nullptr,
          DirtyRegion* dirty = nullptr, UINT level = 0);
  ~Surface() override;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetContainer(REFIID riid, void** container) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;
  std::size_t VideoBytes() const override;

  const D3DSURFACE_DESC& desc() const { return desc_; }
  SurfaceView view() { return {desc_.Format, desc_.Width, desc_.Height, pitch_, bits_.data()}; }
  bool locked() const { return locked_; }
  bool is_texture_level() const { return container_ != nullptr; }

 private:
  D3DSURFACE_DESC desc_;
  bool lockable_;
  IUnknown* container_;
  DirtyRegion* dirty_;
  UINT level_;
  INT pitch_;
  std::vector<BYTE> bits_;
  bool locked_ = false;
};

// Size of a level: max(1, size >> level).
UINT LevelSize(UINT size, UINT level);
// Full chain length of a size.
UINT FullLevelCount(UINT width, UINT height);
// Whether surfaces of a texture in this pool with this usage can be locked.
bool TextureLockable(D3DPOOL pool, DWORD usage);

// Levels of one image stack; the base of textures and cube textures.
template <class Interface>
class TextureBase : public Resource<Interface> {
 public:
  TextureBase(Device* device, D3DPOOL pool, DWORD usage) : Resource<Interface>(device, pool), usage_(usage) {}
  DWORD SetLOD(DWORD lod) override {
    const DWORD old = lod_;
    if (this->pool_ == D3DPOOL_MANAGED) lod_ = lod;
    return old;
  }
  DWORD GetLOD() override { return lod_; }
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override {
    if (filter == D3DTEXF_NONE) return D3DERR_INVALIDCALL;
    autogen_filter_ = filter;
    return D3D_OK;
  }
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autogen_filter_; }
  void GenerateMipSubLevels() override {}
  DWORD usage() const { return usage_; }

 protected:
  DWORD usage_;
  DWORD lod_ = 0;
  D3DTEXTUREFILTERTYPE autogen_filter_ = D3DTEXF_LINEAR;
};

class Texture final : public TextureBase<IDirect3DTexture9> {
 public:
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~Texture() override;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT* rect) override;

  Surface* level(UINT index) const { return index < levels_.size() ? levels_[index].get() : nullptr; }
  DirtyRegion& dirty() { return dirty_; }

 private:
  std::vector<std::unique_ptr<Surface>> levels_;
  DirtyRegion dirty_;
};

class CubeTexture final : public TextureBase<IDirect3DCubeTexture9> {
 public:
  CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~CubeTexture() override;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD GetLevelCount() override { return level_count_; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                   DWORD flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) override;

  Surface* level(UINT face, UINT index) const {
    return face < 6 && index < level_count_ ? faces_[face][index].get() : nullptr;
  }
  DirtyRegion& dirty(UINT face) { return dirty_[face]; }

 private:
  UINT level_count_;
  std::vector<std::unique_ptr<Surface>> faces_[6];
  DirtyRegion dirty_[6];
};

// Bytes of a buffer, lockable any number of times at once.
template <class Interface>
class Buffer : public Resource<Interface> {
 public:
  Buffer(Device* device, UINT length, DWORD usage, D3DPOOL pool)
      : Resource<Interface>(device, pool), usage_(usage), bytes_(length) {}
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override {
    if (locks_ == 0) return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
  }
  std::size_t VideoBytes() const override { return this->pool_ == D3DPOOL_DEFAULT ? bytes_.size() : 0; }
  std::vector<BYTE>& bytes() { return bytes_; }

 protected:
  DWORD usage_;
  std::vector<BYTE> bytes_;
  UINT locks_ = 0;
};

class VertexBuffer final : public Buffer<IDirect3DVertexBuffer9> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : Buffer(device, length, usage, pool), fvf_(fvf) {}
  HRESULT QueryInterface(REFIID riid, void** object) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

 private:
  DWORD fvf_;
};

class IndexBuffer final : public Buffer<IDirect3DIndexBuffer9> {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : Buffer(device, length, usage, pool), format_(format) {}
  HRESULT QueryInterface(REFIID riid, void** object) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  D3DFORMAT format() const { return format_; }

 private:
  D3DFORMAT format_;
};

class VertexDeclaration final : public IDirect3DVertexDeclaration9, public Tracked {
 public:
  VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements)
      : Tracked(device), elements_(std::move(elements)) {}
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice9** out) override { return GetDeviceInterface(out); }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
  const std::vector<D3DVERTEXELEMENT9>& elements() const { return elements_; }

 private:
  std::atomic<ULONG> references_{1};
  std::vector<D3DVERTEXELEMENT9> elements_;
};

// Checks a caller's rectangle against a surface size; null means the whole surface.
bool ValidRect(const RECT* rect, UINT width, UINT height, RECT& out);

// Answers a QueryInterface for an object that implements the listed interfaces.
HRESULT AnswerQuery(IUnknown* self, REFIID riid, void** object, std::initializer_list<const IID*> iids);

}  // namespace platform::d3d9
