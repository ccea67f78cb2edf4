// The per-frame advance of field models: each model's clock, animation and frames, its subsets'
// update hooks, and the pass over every animated model that skins them all on the skinning
// workers at once.
#include <algorithm>
#include <iterator>

#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"
#include "field/map/field_map.h"
#include "field/model/container_prepare.h"
#include "field/model/frame_order.h"
#include "field/model/model.h"
#include "field/model/model_info.h"

namespace tovrane {
namespace {

double g_field_clock = 0.0;

}  // namespace

double FieldClock() { return g_field_clock; }

void SetFieldClock(const double seconds) { g_field_clock = seconds; }

int CModel::Update(const double seconds, CFieldMap* map) {
  double step = seconds;
  if (flags & CMODEL_CLOCK) {
    step = std::max(0.0, g_field_clock - time);
    time = g_field_clock;
  } else {
    time += seconds * speed;
  }
  if (!object_) return 0;
  // Frames shared with another holder may still be read by a queued skinning job.
  if (SkinningPending() && object_->reference_count.load() > 1) D3DObject::WaitSkinning();
  object_->AdvanceAnimation(step);
  ApplyRootTransform();
  const double hook_step = step * speed;
  int result = 0;
  WalkFieldFrames(object_->root, [&](D3DXFRAME* frame) {
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
      D3DMesh* const container = static_cast<D3DMesh*>(c);
      PrepareContainerForDrawing(object_, frame, container, Skinning::Queued);
      FieldContainerData* const data = FieldDataOf(container);
      if (!data) continue;
      for (FieldSubset& subset : data->subsets) {
        if (!subset.update_hook || subset.vertices.empty()) continue;
        result = subset.update_hook(this, frame, container, &subset, map, hook_step);
        if (result < 0) return FrameStep::Stop;
      }
    }
    return FrameStep::Go;
  });
  return result < 0 ? result : 0;
}

void UpdateAllModels(CFieldMap* map, const double seconds) {
  if (!map && !LiveFieldMaps().empty()) map = LiveFieldMaps().front();
  g_field_clock += seconds;
  std::int32_t& depth = SkinningBatchDepth();
  ++depth;
  const std::list<CModel*>& models = LiveModels();
  for (auto it = models.begin(); it != models.end();) {
    CModel* const model = *it++;  // a hook may end the model it runs for
    if (model->flags & CMODEL_ANIMATE) model->Update(seconds, map);
  }
  if (--depth == 0 && SkinningPending()) D3DObject::WaitSkinning();
  RefreshLayerMaxima();
}

}  // namespace tovrane
