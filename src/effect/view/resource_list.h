// The textures and models an effect holds, one reference each, dropped together when the
// effect ends. Main thread only.
#pragma once

#include <vector>

#include "device/d3d/texture.h"
#include "device/objects/d3d_object.h"

namespace tovrane::efEffect {

class ResourceList {
 public:
  ResourceList() = default;
  ~ResourceList() { Clear(); }
  ResourceList(const ResourceList&) = delete;
  ResourceList& operator=(const ResourceList&) = delete;

  // LoadEffectTexture / LoadEffectModel, appending what loaded; the resource or null.
  D3DTexture* LoadTexture(const WCHAR* name);
  D3DObject* LoadModel(const WCHAR* file_name, const WCHAR* cache_name);
  // Drops one reference of every texture and model (each destroyed at 0) and empties both.
  void Clear();

  std::vector<D3DTexture*> textures;
  std::vector<D3DObject*> models;
};

}  // namespace tovrane::efEffect
