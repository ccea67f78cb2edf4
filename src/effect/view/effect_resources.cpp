// Effect textures and models by short name, and the effect texture format.
#include "effect/view/effect_resources.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "fieldbase/size_divisor.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"

namespace tovrane {
namespace {

constexpr int kResourcePictureKind = 19;  // "bmp\effect\%s", ".png"
constexpr int kObjectModelKind = 24;    // "mesh\obj\%s", ".x"
constexpr int kEnemyModelKind = 25;     // "mesh\enemy\%s", ".x"
constexpr DWORD kModelMeshOptions = D3DXMESH_SYSTEMMEM;
constexpr DWORD kHeaderBytes = 2048;

// The divisor of the setting for one load; 1 again at the end, whatever the load did.
class EffectLoadDivisor {
 public:
  EffectLoadDivisor() { SetTextureSizeDivisor(FieldSizeDivisor()); }
  ~EffectLoadDivisor() { SetTextureSizeDivisor(1); }
  EffectLoadDivisor(const EffectLoadDivisor&) = delete;
  EffectLoadDivisor& operator=(const EffectLoadDivisor&) = delete;
};

bool IsShortName(const std::u16string_view name) {
  return !(name.starts_with(u'\\') || (name.size() >= 2 && name[1] == u':'));
}

// The header of a picture read from `max_bytes` of the file (0: all of it); false when the
// file cannot be read or holds no picture.
bool ReadImageHeader(const WCHAR* path, const DWORD max_bytes, D3DXIMAGE_INFO* info) {
  DWORD size = 0;
  BYTE* const data = LoadDataFile(path, &size, max_bytes);
  if (!data) return false;
  const bool ok = SUCCEEDED(D3DXGetImageInfoFromFileInMemory(data, size, info));
  LocalFree(data);
  return ok;
}

}  // namespace

bool LoadEffectTexture(D3DTexture** const out, const WCHAR* const name) {
  *out = nullptr;
  if (!name) return false;
  const std::u16string path =
      IsShortName(name) ? std::u16string(CreateFileName(ResourceFileNames, kResourcePictureKind, name)) : name;
  if (D3DTexture* const cached = D3D_FindTexture(path.c_str(), 0, D3DFMT_UNKNOWN)) {
    ++cached->reference_count;
    *out = cached;
    return true;
  }
  const EffectLoadDivisor divisor;
  D3DTexture* loaded = nullptr;
  const HRESULT hr = D3D_LoadTexture(path.c_str(), &loaded, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT);
  *out = SUCCEEDED(hr) ? loaded : nullptr;
  return *out != nullptr;
}

bool LoadEffectModel(D3DObject** const out, const WCHAR* const file_name, const WCHAR* const cache_name) {
  *out = nullptr;
  const bool cached_name = cache_name && cache_name[0] != 0;
  if (cached_name) {
    if (D3DObject* const cached = D3DObject::Find(cache_name)) {
      cached->AddRef();
      *out = cached;
      return true;
    }
  }
  if (!file_name) return false;
  std::u16string path(CreateFileName(ResourceFileNames, kObjectModelKind, file_name));
  FileInfo info{};
  DWORD in_archive = 0;
  if (!FindFileInfo(path.c_str(), &info, &in_archive))
    path = CreateFileName(ResourceFileNames, kEnemyModelKind, file_name);
  const EffectLoadDivisor divisor;
  D3DObject* loaded = nullptr;
  if (FAILED(D3DObject::Create(&loaded, path.c_str(), kModelMeshOptions)) || !loaded) return false;
  if (cached_name) loaded->SetName(cache_name);
  *out = loaded;
  return true;
}

void ReleaseEffectModel(D3DObject** const model) {
  if (!model || !*model) return;
  (*model)->Release();
  *model = nullptr;
}

D3DFORMAT GetEffectTextureFormat(const WCHAR* const file_name) {
  if (!file_name) return D3DFMT_UNKNOWN;
  D3DXIMAGE_INFO info{};
  if (!ReadImageHeader(file_name, kHeaderBytes, &info) && !ReadImageHeader(file_name, 0, &info))
    return D3DFMT_UNKNOWN;
  const D3DApplication* const app = GetD3DApplication();
  const D3DFORMAT back_buffer = app ? app->present_parameters.BackBufferFormat : D3DFMT_UNKNOWN;
  return EffectTextureFormatFor(back_buffer, info.Format);
}

D3DFORMAT EffectTextureFormatFor(const D3DFORMAT back_buffer, const D3DFORMAT image) {
  switch (back_buffer) {
    case D3DFMT_R8G8B8: case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
      switch (image) {
        case D3DFMT_A2B10G10R10: case D3DFMT_A2R10G10B10: case D3DFMT_A16B16G16R16: case D3DFMT_A8P8: case D3DFMT_P8:
          return D3DFMT_A8R8G8B8;
        default: return image;
      }
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
      switch (image) {
        case D3DFMT_R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_X8B8G8R8: return D3DFMT_R5G6B5;
        case D3DFMT_A8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_A8B8G8R8: case D3DFMT_A2R10G10B10:
        case D3DFMT_A16B16G16R16: case D3DFMT_A8P8:
          return D3DFMT_A4R4G4B4;
        case D3DFMT_P8: return D3DFMT_A1R5G5B5;
        default: return image;
      }
    default:
      return image == D3DFMT_A8P8 || image == D3DFMT_P8 ? D3DFMT_A8R8G8B8 : image;
  }
}

}  // namespace tovrane
