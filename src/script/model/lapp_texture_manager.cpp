// The model textures through the device layer's texture cache.
#include "script/model/lapp_texture_manager.h"

#include <algorithm>

#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "script/model/lapp_allocator.h"
#include "script/model/lapp_model_manager.h"

namespace tovrane::script {
namespace {

// Empty lists give their memory back.
template <class T>
void free_if_empty(std::vector<T>& list) {
  // Neither erase nor clear lowers a vector's capacity, hence the separate request, which the
  // standard library is free to ignore.
  if (list.empty()) list.shrink_to_fit();
}

}  // namespace

// Index i in textures_, handles_ and records_ means the same texture, so the three lists grow and
// shrink together. Asking twice for one file gives two records with different ids, and each needs
// its own ReleaseTexture.
const LAppTextureInfo* LAppTextureManager::CreateTextureFromPngFile(const std::u16string& path,
                                                                    const std::int32_t texture_option) {
  D3DTexture* handle = D3D_FindTexture(path.c_str(), 1, D3DFMT_UNKNOWN);
  if (handle) {
    ++handle->reference_count;
  } else {
    // The mip level count is a setting of the device layer, not an argument of the load, so it is
    // put back even when the load fails. A negative texture_option counts as 0.
    const UINT kept_levels = GetTextureMipLevels();
    SetTextureMipLevels(ShellGlobals().MipMapSetting != 0 ? static_cast<UINT>(std::max(texture_option, 0)) : 1u);
    if (FAILED(D3D_LoadTexture(path.c_str(), &handle, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT))) handle = nullptr;
    SetTextureMipLevels(kept_levels);
  }
  IDirect3DTexture9* const texture = handle ? handle->Plain() : nullptr;
  if (!texture) {
    LAppPrintfW(u"Texture Load Error : %s", path.c_str());
    if (handle) handle->Release();
    return nullptr;
  }
  // The record holds two references, one on the handle and this one on the Direct3D texture; both
  // are dropped on release.
  texture->AddRef();
  auto record = std::make_unique<LAppTextureInfo>();
  record->id = next_id_++;
  record->width = handle->image_width;
  record->height = handle->image_height;
  record->file_name = path;
  textures_.push_back(texture);
  handles_.push_back(handle);
  records_.push_back(std::move(record));
  // The records are held by pointer, so this address outlives growth of the list and ends with the
  // record's release.
  return records_.back().get();
}

// An id without a record releases nothing.
void LAppTextureManager::ReleaseTexture(const std::uint64_t id) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i]->id != id) continue;
    textures_[i]->Release();
    handles_[i]->Release();
    textures_.erase(textures_.begin() + static_cast<std::ptrdiff_t>(i));
    handles_.erase(handles_.begin() + static_cast<std::ptrdiff_t>(i));
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  free_if_empty(textures_);
  free_if_empty(handles_);
  free_if_empty(records_);
}

// The id counter runs on, so an id from before this call never finds a texture loaded later.
void LAppTextureManager::ReleaseTextures() {
  for (IDirect3DTexture9* texture : textures_) texture->Release();
  for (D3DTexture* handle : handles_) handle->Release();
  textures_.clear();
  handles_.clear();
  records_.clear();
  free_if_empty(textures_);
  free_if_empty(handles_);
  free_if_empty(records_);
}

// The pointer is lent without AddRef; a caller that keeps it past the record's release needs its
// own reference.
IDirect3DTexture9* LAppTextureManager::GetTexture(const std::uint64_t id) const {
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (records_[i]->id == id) return textures_[i];
  return nullptr;
}

const LAppTextureInfo* LAppTextureManager::GetTextureInfo(const std::uint64_t id) const {
  for (const auto& record : records_)
    if (record->id == id) return record.get();
  return nullptr;
}

LAppTextureManager& GetLAppTextureManager() { return *GetLAppAllocator().texture_manager; }

}  // namespace tovrane::script
