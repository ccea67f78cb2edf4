/*
 * Turns texture names into handles, working through a list with one path buffer that is rewritten
 * for each name. A name passes from path building to file name resolution and then to the device
 * loader, and a failure at any stage leaves that position empty without stopping the rest.
 */
#include "puppet/loading/texture_list.h"

#include <algorithm>

#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "platform/files/paths.h"
#include "platform/kernel/format.h"
#include "tlib/files/file_names.h"

namespace tovrane::puppet {
namespace {

constexpr int kListMeshFileKind = 20;

// "<folder>\<name>" with ".png" when the name has no extension; false when it does not fit.
bool format_path(std::span<WCHAR> path, const wstring_t& folder, const wstring_t& name) {
  if (path.empty()) return false;
  const WCHAR* const folder_text = folder.empty() ? u"" : folder.c_str();
  // With `_TRUNCATE` a text that is too long gives a negative result, so a shortened path is never
  // used to load some other file.
  if (_snwprintf_s(path.data(), path.size(), _TRUNCATE, u"%s\\%s", folder_text, name.c_str()) < 0) {
    path[0] = 0;
    return false;
  }
  // `PathFindExtensionW` points at the terminating null when there is no extension, so any other
  // character means one is present.
  if (*PathFindExtensionW(path.data()) != 0) return true;
  const std::size_t length = std::char_traits<WCHAR>::length(path.data());
  constexpr std::u16string_view extension = u".png";
  // Leaves room for the four characters and the null: in a buffer of 260, a length of 255 passes
  // (259) and 256 is refused (260).
  if (length + extension.size() >= path.size()) {
    path[0] = 0;
    return false;
  }
  std::copy(extension.begin(), extension.end(), path.data() + length);
  path[length + extension.size()] = 0;
  return true;
}

}  // namespace

texture_ptr_t load_puppet_texture(const WCHAR* path) {
  // The mip level count is a setting of the loader, not an argument, so it is put back before the
  // result is looked at, on failure too.
  const UINT saved = GetTextureMipLevels();
  SetTextureMipLevels(ShellGlobals().MipMapSetting != 0 ? 3u : 1u);
  D3DTexture* loaded = nullptr;
  const HRESULT hr = D3D_LoadTexture(path != nullptr ? path : u"", &loaded, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT);
  SetTextureMipLevels(saved);
  if (FAILED(hr) || loaded == nullptr) return nullptr;
  return make_texture_ptr(loaded);
}

texture_ptr_t* load_texture_list(const std::span<const wstring_t> names, const std::span<WCHAR> path,
                                 const wstring_t& folder, const std::span<texture_ptr_t> textures) {
  const std::size_t count = std::min(names.size(), textures.size());
  for (std::size_t i = 0; i < count; ++i) {
    texture_ptr_t loaded;
    if (!names[i].empty() && format_path(path, folder, names[i])) {
      loaded = load_puppet_texture(CreateFileName(ResourceFileNames, kListMeshFileKind, path.data()));
    }
    // Assigned even when nothing was loaded, so a texture from an earlier list does not stay in
    // the position.
    textures[i] = std::move(loaded);
  }
  return textures.data() + count;
}

}  // namespace tovrane::puppet
