// The texture record: construction into the live set, reference counting, names and keys,
// the name map, and what a device reset and the shutdown do to a texture.
#include "device/d3d/texture.h"

#include <cstring>
#include <unordered_map>

#include "device/d3d/device_lock.h"
#include "platform/files/paths.h"
#include "platform/kernel/strings.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

using NameMap = std::unordered_multimap<std::u16string, D3DTexture*>;

NameMap& TheNameMap() {
  static NameMap map;
  return map;
}

WCHAR* CopyTextureText(const WCHAR* text) {
  if (!text) return nullptr;
  const std::size_t length = platform::Length(text);
  auto* copy = new WCHAR[length + 1];
  std::memcpy(copy, text, (length + 1) * sizeof(WCHAR));
  return copy;
}

template <typename T>
void ReleaseInto(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// The shutdown's last steps: the name map, the image-bytes cache and the imaging factory.
void ShutdownTextureCaches() {
  ClearTextureNameMap();
  ClearImageBytesCache();
  ReleaseImagingFactory();
}

}  // namespace

std::u16string to_upper_wstring(const WCHAR* text) {
  std::u16string upper = platform::ToU16(text);
  for (char16_t& unit : upper) unit = platform::ToUpper(unit);
  return upper;
}

void LogObjectFailure(HRESULT result, const WCHAR* name) {
  LogPrintfW(u"%S: %S \"%s\"", "", GetHResultText(result), name);
}

D3DTexture::D3DTexture() {
  static const bool registered = (D3DApplication::AddDestroyStep(D3DDestroyStage::AfterLiveSets, ShutdownTextureCaches),
                                  true);
  (void)registered;
  LiveSetAdd(D3DLiveKind::Texture, this);
}

D3DTexture::~D3DTexture() {
  const DeviceLockScope lock;
  ReleaseInto(texture);
  ReleaseInto(backup);
  delete[] path;
  delete[] display_name;
  path = display_name = nullptr;
  RemoveKey();
  LiveSetRemove(D3DLiveKind::Texture, this);
  pending_images.clear();
}

int D3DTexture::Release() {
  const int left = --reference_count;
  if (left == 0) delete this;
  return left;
}

const WCHAR* D3DTexture::NameOrNoName() const { return display_name ? display_name : u"no name"; }

IDirect3DTexture9* D3DTexture::Plain() const {
  if (!texture || (flags & D3DTextureCube)) return nullptr;
  return static_cast<IDirect3DTexture9*>(texture);
}

HRESULT D3DTexture::SetFileName(const WCHAR* text) {
  if (!text) return E_OUTOFMEMORY;
  delete[] display_name;
  display_name = CopyTextureText(text);
  return S_OK;
}

bool D3DTexture::SetKey(const WCHAR* new_path) {
  const DeviceLockScope lock;
  delete[] path;
  path = CopyTextureText(new_path);
  std::u16string new_key = to_upper_wstring(new_path);
  if (new_key != key) {
    RemoveKey();
    key = std::move(new_key);
    if (!key.empty()) TheNameMap().emplace(key, this);
  }
  return path != nullptr;
}

void D3DTexture::RemoveKey() {
  const DeviceLockScope lock;
  if (key.empty()) return;
  auto [first, last] = TheNameMap().equal_range(key);
  for (auto it = first; it != last; ++it)
    if (it->second == this) {
      TheNameMap().erase(it);
      break;
    }
  key.clear();
}

void D3DTexture::OnLostDevice() {
  if (pool != D3DPOOL_DEFAULT) return;
  if (texture) BackupForReset();
  ReleaseInto(texture);
}

HRESULT D3DTexture::OnResetDevice() {
  // A texture whose picture could never be made has nothing to bring back; re-creating it at
  // size 0 would fail and stop the restore of every other resource.
  if (pool != D3DPOOL_DEFAULT || surface_width == 0 || surface_height == 0) return S_OK;
  return RestoreAfterReset();
}

void D3DTexture::DestroyForShutdown() { delete this; }

D3DTexture* D3D_FindTexture(const WCHAR* name, DWORD flags, D3DFORMAT format) {
  const DeviceLockScope lock;
  auto [first, last] = TheNameMap().equal_range(to_upper_wstring(name));
  for (auto it = first; it != last; ++it) {
    const D3DTexture* t = it->second;
    if ((flags & 1) && (t->flags & D3DTextureMadeEmpty)) continue;
    if (format != 0 && format != t->format) continue;
    return it->second;
  }
  return nullptr;
}

D3DTexture* D3D_FindTextureByFileName(const WCHAR* display_name) {
  // Under the lock for the whole walk: a texture released meanwhile is destroyed only after it.
  const DeviceLockScope lock;
  for (D3DLiveObject* object : LiveSetSnapshot(D3DLiveKind::Texture)) {
    auto* t = static_cast<D3DTexture*>(object);
    if (t->display_name && display_name && lstrcmpiW(t->display_name, display_name) == 0) return t;
  }
  return nullptr;
}

void ClearTextureNameMap() {
  const DeviceLockScope lock;
  for (auto& [key, t] : TheNameMap()) t->key.clear();
  TheNameMap().clear();
}

std::size_t TextureNameMapSize() {
  const DeviceLockScope lock;
  return TheNameMap().size();
}

}  // namespace tovrane
