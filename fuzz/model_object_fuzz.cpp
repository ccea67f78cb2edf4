// Model files as the game's 3D objects take them: the bytes as "model.x" beside a small
// picture "a.png" (so materials naming it get their texture), made into a D3DObject on the
// software device (material-name pass, the program's hierarchy allocator, the user-data records
// for transforms, events and material names, bone binding, events assigned); then what owners
// do: every set played (at most four) and advanced with its events, skinned and drawn, vertex
// alpha set and drawn again, and a duplicate animated, skinned by the worker pool and drawn;
// the pool is ended after each input.
#include <cstring>

#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"
#include "fuzz_support.h"
#include "model_device.h"

namespace {

using tovrane::D3DMesh;
using tovrane::D3DObject;

void CountEvent(D3DObject*, const char* set_name, const void* datum, void*) {
  if (set_name) fuzz::Consume(set_name, std::strlen(set_name));
  if (datum) fuzz::Consume(datum, sizeof(tovrane::D3DObjectEventDatum));
}

// A camera in front of the origin looking along +z, one light, blending on.
void SetScene(IDirect3DDevice9* device) {
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0.0f, 0.0f, -8.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 0.5f, 50.0f);
  tovrane::D3D_SetTransform(D3DTS_VIEW, &view);
  tovrane::D3D_SetTransform(D3DTS_PROJECTION, &projection);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void Draw(D3DObject* object) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
  device->BeginScene();
  fuzz::Consume(static_cast<std::uint64_t>(object->Render()));
  device->EndScene();
}

// Plays each set (at most four) for a while, drawing after each.
void PlaySets(D3DObject* object) {
  const UINT sets = object->controller ? object->controller->GetNumAnimationSets() : 0;
  for (UINT set = 0; set < sets && set < 4; ++set) {
    fuzz::Consume(static_cast<std::uint64_t>(object->SetAnimation(static_cast<int>(set), set == 0 ? 0.0 : 0.1)));
    fuzz::Consume(static_cast<std::uint64_t>(object->GetAnimationPeriod(-1) * 1000.0));
    object->Update(0.35);
    Draw(object);
  }
  if (sets == 0) {
    object->Update(0.0);
    Draw(object);
  }
}

int QueueSkinning(D3DObject* object, D3DXFRAME*, D3DMesh* container, void*) {
  if (container->skinned()) object->UpdateSkinning(container);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::OpenModelDevice();
  SetScene(tovrane::GetD3DDevice());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string path = fuzz::Wide(fuzz::WriteScratchFile("model.x", data, size));
  D3DObject* object = nullptr;
  if (FAILED(D3DObject::Create(&object, path.c_str(), D3DXMESH_SYSTEMMEM)) || !object) return 0;
  object->event_callback = CountEvent;
  PlaySets(object);
  object->ForEachMeshContainer(object->root, D3DMesh::VertexAlphaVisitor, reinterpret_cast<void*>(128));
  Draw(object);
  if (D3DObject* const copy = object->Duplicate()) {
    copy->event_callback = CountEvent;
    if (copy->controller && copy->controller->GetNumAnimationSets() > 0) copy->SetAnimation(0, 0.0);
    copy->Update(0.5);
    tovrane::SkinningBatchDepth() = 1;
    copy->ForEachMeshContainer(copy->root, QueueSkinning, nullptr);
    tovrane::SkinningBatchDepth() = 0;
    Draw(copy);
    copy->Release();
  }
  object->Release();
  D3DObject::WaitSkinning();
  // As the application's end does: no worker outlives the input (nor waits at exit).
  tovrane::ShutdownSkinningPool();
  return 0;
}
