// Models with their material texts as the 3D field takes them: the bytes before the first NUL are
// the material text "model.txt" (no text without a NUL), the bytes after it the model "model.x",
// beside a picture "a.png" that textures, second layers, cube maps and animation frames may name.
// The model is loaded as a field map twice (the second map shares the prepared object), then as a
// copy of its own prepared with the pixel-shader path (declarations, normals, tangents); then what
// the field does with models: every model advanced (skinning on the workers), every list and layer
// drawn, the subsets gathered for a sorted list, the tree walked and boxed; the maps released.
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"
#include "field/map/field_map.h"
#include "field/model/model.h"
#include "field/model/model_info.h"
#include "fieldbase/field_setting.h"
#include "fieldbase/text/material_extend.h"
#include "fuzz_support.h"
#include "model_device.h"

namespace {

using namespace tovrane;

void RaiseShaders(const bool on) {
  D3DApplication* const app = GetD3DApplication();
  app->caps.PixelShaderVersion = on ? 0xFFFF0200u : 0u;
  app->caps.VertexShaderVersion = on ? 0xFFFE0200u : 0u;
}

// A camera in front of the origin looking along +z over the whole target.
void SetScene() {
  const D3DVIEWPORT9 viewport{0, 0, 24, 24, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  D3D_SetPerspective(D3DX_PI / 4, 1.0f, 0.5f, 50.0f);
  const D3DXVECTOR3 eye(0.0f, 0.0f, -8.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3D_SetCamera(&eye, &at, &up);
  UpdateDerivedCamera();
}

int CountVisit(CModel*, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, void*) {
  fuzz::Consume(reinterpret_cast<std::uintptr_t>(frame) ^ reinterpret_cast<std::uintptr_t>(container));
  if (subset) fuzz::Consume(subset->vertices.data(), subset->vertices.size() * sizeof(std::uint32_t));
  return 1;
}

void UseModel(CModel* model, CFieldMap* map) {
  IDirect3DDevice9* const device = GetD3DDevice();
  device->BeginScene();
  for (std::int32_t list = 0; list < 15; ++list)
    for (std::int32_t layer = 0; layer <= GlobalMaxLayers()[static_cast<std::size_t>(list)]; ++layer)
      fuzz::Consume(static_cast<std::uint64_t>(model->DrawList(list, layer, 0xFFFFFFFFu, map)));
  device->EndScene();
  FieldSortedContext sorted;
  sorted.view = GetD3DApplication()->view;
  model->CollectSorted(9, FieldAllLayers, 0xFFFFFFFFu, &sorted);
  for (const FieldSortedNode& node : sorted.nodes) fuzz::Consume(&node.position, sizeof node.position);
  model->ForEach(CountVisit, nullptr);
  D3DXVECTOR3 minimum(0, 0, 0), maximum(0, 0, 0);
  ComputeBoundingBoxMesh(model, model->object()->root, &minimum, &maximum);
  fuzz::Consume(&minimum, sizeof minimum);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::OpenModelDevice();
  SetScene();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* const end = data + size;
  const std::uint8_t* const nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  std::filesystem::remove(fuzz::ScratchFolder() / "model.txt");
  if (nul) fuzz::WriteScratchFile("model.txt", data, static_cast<std::size_t>(nul - data));
  const std::uint8_t* const model_bytes = nul ? nul + 1 : data;
  const std::u16string path =
      fuzz::Wide(fuzz::WriteScratchFile("model.x", model_bytes, static_cast<std::size_t>(end - model_bytes)));
  const std::unique_ptr<CXFileExtend> extension = load_material_extension(path.c_str());
  const SFieldSetting settings;
  std::vector<CFieldMap*> maps;
  for (int i = 0; i < 3; ++i) {
    const bool unique = i == 2;
    RaiseShaders(unique);
    maps.push_back(new CFieldMap());
    maps.back()->Load(path.c_str(), extension.get(), &settings, nullptr, unique, D3DXMESH_SYSTEMMEM);
  }
  RaiseShaders(false);
  UpdateAllModels(nullptr, 0.35);
  for (CFieldMap* const map : maps)
    if (map->model()) UseModel(map->model(), map);
  for (CFieldMap* const map : maps) map->Release();
  D3DObject::WaitSkinning();
  // As the application's end does: no worker outlives the input (nor waits at exit).
  ShutdownSkinningPool();
  return 0;
}
