// Waiting for the skinning workers and preparing a container for drawing.
#include "field/model/container_prepare.h"

#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"

namespace tovrane {

void WaitForSkinningWorkers() {
  if (SkinningPending()) {
    D3DObject::WaitSkinning();
  } else {
    PassSkinningLock();
  }
}

HRESULT PrepareContainerForDrawing(D3DObject* object, D3DXFRAME* frame, D3DMesh* container, const Skinning skinning) {
  const HRESULT hr = D3DMesh::SetWorldTransform(frame, container);
  if (FAILED(hr) || !container->skinned()) return hr;
  return skinning == Skinning::Queued ? object->UpdateSkinning(container) : SkinMeshNow(container);
}

}  // namespace tovrane
