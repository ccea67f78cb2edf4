// D3DMesh: the container's life (listed while alive, everything it holds released at the
// last reference) and its materials with their names and textures.
#include "device/objects/d3d_mesh.h"

#include <iterator>
#include <new>
#include <string_view>

#include "device/d3d/device_lock.h"
#include "device/d3d/texture.h"
#include "device/objects/object_registry.h"
#include "tlib/text/trans_code.h"

namespace tovrane {
namespace {

struct TextureNameParts {
  std::string texture;   // the file to load, empty for none
  std::string material;  // the material name it gives, empty for none
};

// "wall#stone.png" loads "wall.png" and names the material "stone"; "#stone" only names it;
// a name without "#" is the texture file. Folders in the name are dropped.
TextureNameParts SplitTextureName(std::string_view name) {
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t hash = name.find('#');
  if (hash == std::string_view::npos) return {std::string(name), {}};
  const std::string_view after = name.substr(hash + 1);
  const std::size_t dot = after.find_last_of('.');
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : after.substr(dot);
  TextureNameParts parts;
  parts.material = std::string(after.substr(0, after.size() - extension.size()));
  if (hash > 0) parts.texture = std::string(name.substr(0, hash)) + std::string(extension);
  return parts;
}

// The texture file in place of the file name part of the base path.
std::u16string TexturePath(const std::u16string& base, const std::string& texture) {
  WCHAR* const wide = TRANS_CODE::NarrowToWideArray(texture.c_str());
  if (!wide) return {};
  const std::size_t slash = base.find_last_of(u"\\/");
  std::u16string path = slash == std::u16string::npos ? std::u16string() : base.substr(0, slash + 1);
  path += wide;
  delete[] wide;
  return path;
}

}  // namespace

D3DMesh::D3DMesh() : D3DXMESHCONTAINER{} {
  const ObjectLockScope lock;
  ContainerList().push_back(this);
  listed_ = std::prev(ContainerList().end());
}

// The device-layer lock comes first: the textures released here take it.
D3DMesh::~D3DMesh() {
  const DeviceLockScope device_lock;
  const ObjectLockScope lock;
  field_data.reset();  // its textures go under the locks too
  if (MeshData.pMesh) MeshData.pMesh->Release();
  if (bind_pose) bind_pose->Release();
  if (pSkinInfo) pSkinInfo->Release();
  for (DWORD i = 0; pMaterials && i < NumMaterials; ++i) delete[] pMaterials[i].pTextureFilename;
  delete[] pMaterials;
  delete[] pAdjacency;
  delete[] Name;
  for (D3DTexture* const texture : textures)
    if (texture) texture->Release();
  for (D3DTexture* const texture : second_textures)
    if (texture) texture->Release();
  ContainerList().erase(listed_);
}

std::uint32_t D3DMesh::Release() {
  const std::uint32_t left = --reference_count;
  if (left == 0) delete this;
  return left;
}

HRESULT D3DMesh::SetMaterials(const D3DXMATERIAL* materials, const DWORD count, const WCHAR* base_path) {
  pMaterials = count ? new (std::nothrow) D3DXMATERIAL[count] : nullptr;
  if (count && !pMaterials) return E_OUTOFMEMORY;
  NumMaterials = count;
  material_names.assign(count, std::nullopt);
  textures.assign(count, nullptr);
  second_textures.assign(count, nullptr);
  material_flags.assign(count, 0);
  const std::u16string base = base_path && *base_path ? std::u16string(base_path) : source_path;
  for (DWORD i = 0; i < count; ++i) {
    pMaterials[i] = materials[i];
    pMaterials[i].MatD3D.Ambient = pMaterials[i].MatD3D.Diffuse;
    pMaterials[i].pTextureFilename = nullptr;
    if (!materials[i].pTextureFilename) continue;
    const TextureNameParts parts = SplitTextureName(materials[i].pTextureFilename);
    if (!parts.material.empty()) material_names[i] = parts.material;
    if (parts.texture.empty()) continue;
    const std::u16string path = TexturePath(base, parts.texture);
    D3DTexture* texture = nullptr;
    if (path.empty() || FAILED(D3D_LoadTexture(path.c_str(), &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)))
      continue;
    textures[i] = texture;
    if (texture->display_name && texture->display_name[0] == u'@') material_flags[i] = D3DMeshMaterialAtTexture;
  }
  return S_OK;
}

}  // namespace tovrane
