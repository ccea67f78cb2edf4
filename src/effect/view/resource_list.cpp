// An effect's list of loaded textures and models.
#include "effect/view/resource_list.h"

#include "effect/view/effect_resources.h"

namespace tovrane::efEffect {

D3DTexture* ResourceList::LoadTexture(const WCHAR* const name) {
  D3DTexture* texture = nullptr;
  if (!LoadEffectTexture(&texture, name)) return nullptr;
  textures.push_back(texture);
  return texture;
}

D3DObject* ResourceList::LoadModel(const WCHAR* const file_name, const WCHAR* const cache_name) {
  D3DObject* model = nullptr;
  if (!LoadEffectModel(&model, file_name, cache_name)) return nullptr;
  models.push_back(model);
  return model;
}

void ResourceList::Clear() {
  // Swapped out first: a release that reaches back into this list finds it empty.
  std::vector<D3DTexture*> held_textures;
  std::vector<D3DObject*> held_models;
  held_textures.swap(textures);
  held_models.swap(models);
  for (D3DTexture* const texture : held_textures)
    if (texture) texture->Release();
  for (D3DObject* const model : held_models)
    if (model) model->Release();
}

}  // namespace tovrane::efEffect
