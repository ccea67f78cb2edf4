// Walks over a field model: its frames, containers and subsets for a visitor, and the bounding
// box of the meshes under a frame.
#include <cfloat>

#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/geometry/picking_bounds.h"
#include "field/model/container_prepare.h"
#include "field/model/frame_order.h"
#include "field/model/model.h"
#include "tlib/sys/log.h"

namespace tovrane {
namespace {

// The visitor's result as a step: 0 ends the walk, negative skips what lies below.
FrameStep StepOf(const int result) {
  return result == 0 ? FrameStep::Stop : result < 0 ? FrameStep::SkipChildren : FrameStep::Go;
}

}  // namespace

// Calls the visitor for a frame with null container and subset, then for each of its containers
// with a null subset, then for that container's subsets. Returns 0 when the visitor ended the
// walk, else 1, which is also the answer without an object or a visitor.
int CModel::ForEach(const ModelVisitor visitor, void* user) {
  if (!object_ || !visitor) return 1;
  bool ended = false;
  WalkFieldFrames(object_->root, [&](D3DXFRAME* frame) {
    const FrameStep at_frame = StepOf(visitor(this, frame, nullptr, nullptr, user));
    // A negative result here skips the frame's own containers as well as its child frames.
    if (at_frame != FrameStep::Go) {
      ended = at_frame == FrameStep::Stop;
      return at_frame;
    }
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
      D3DMesh* const container = static_cast<D3DMesh*>(c);
      const FrameStep at_container = StepOf(visitor(this, frame, container, nullptr, user));
      if (at_container == FrameStep::Stop) {
        ended = true;
        return FrameStep::Stop;
      }
      FieldContainerData* const data = FieldDataOf(container);
      // A negative result for a container skips its subsets alone; the next container and the
      // child frames are still visited.
      if (at_container == FrameStep::SkipChildren || !data) continue;
      for (FieldSubset& subset : data->subsets) {
        // For a subset just 0 has an effect, as nothing lies below it to skip.
        if (visitor(this, frame, container, &subset, user) == 0) {
          ended = true;
          return FrameStep::Stop;
        }
      }
    }
    return FrameStep::Go;
  });
  return ended ? 0 : 1;
}

// Grows the box already in minimum and maximum, so the caller must start them at, say, FLT_MAX and
// -FLT_MAX. After a failure they keep what was merged so far.
HRESULT ComputeBoundingBoxMesh(CModel* model, D3DXFRAME* frame, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  if (!model || !model->object() || !minimum || !maximum) return E_FAIL;
  WaitForSkinningWorkers();
  const D3DApplication* const app = GetD3DApplication();
  HRESULT result = S_OK;
  WalkFieldFrames(frame, [&](D3DXFRAME* owner) {
    for (D3DXMESHCONTAINER* c = owner->pMeshContainer; c; c = c->pNextMeshContainer) {
      D3DMesh* const container = static_cast<D3DMesh*>(c);
      if (!container->mesh()) continue;
      const bool placed =
          app && SUCCEEDED(PrepareContainerForDrawing(model->object(), owner, container, Skinning::Now));
      if (!placed) LogLineA("ComputeBoundingBoxMesh: warning.");
      D3DXVECTOR3 low, high;
      result = ComputeMeshBoundingBox(container->mesh(), &low, &high);
      if (FAILED(result)) return FrameStep::Stop;
      // Every corner of the box, so that a turned mesh keeps all of its points inside.
      for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner pick the sides: 5 is binary 101 and gives high.x, low.y, high.z.
        D3DXVECTOR3 point((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z);
        // Without a successful preparation the corners are merged untransformed, in the mesh's own
        // space.
        if (placed) D3DXVec3TransformCoord(&point, &point, &app->world);
        D3DXVec3Minimize(minimum, minimum, &point);
        D3DXVec3Maximize(maximum, maximum, &point);
      }
    }
    return FrameStep::Go;
  });
  return FAILED(result) ? result : S_OK;
}

}  // namespace tovrane
