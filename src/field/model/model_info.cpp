// The per-object field info with its release routine, and the layer maxima of the blend lists.
#include "field/model/model_info.h"

#include <algorithm>
#include <cfloat>

#include "device/objects/d3d_object.h"
#include "field/model/model.h"
#include "platform/d3dx/frame_walk.h"

namespace tovrane {
namespace {

// Ties a FieldModelInfo to a D3DObject through the object's destroy callback, and keeps one shared
// record of the highest layers, counted lazily. A change just sets the stale flag; the next
// refresh rescans the live models, folds each object's own maxima into the global ones and clears
// the flag. The round number lets models that share an object count its subsets once. While the
// hold is on, an update returns before it clears the flag, so a pending change is counted by the
// first refresh after the hold ends.
struct MaximaState {
  std::array<std::int32_t, FieldBlendLists> global;
  bool held = false;
  bool stale = false;
  std::uint64_t round = 0;
  MaximaState() { global.fill(-1); }
};

MaximaState& Maxima() {
  static MaximaState state;
  return state;
}

// The release routine: the containers' preparations lose this object's count (their field data
// goes at zero), then the info is freed.
void ReleaseFieldData(D3DObject* object, void* user) {
  platform::d3dx::WalkContainers(object->root, [](D3DXFRAME*, D3DXMESHCONTAINER* c) {
    D3DMesh* const container = static_cast<D3DMesh*>(c);
    // The test for a positive count keeps a container that was never prepared from going below
    // zero.
    if (container->field_preparations > 0 && --container->field_preparations == 0) container->field_data.reset();
    return true;
  });
  MarkLayerMaximaStale();
  delete static_cast<FieldModelInfo*>(user);
}

// The object's own maxima from its subsets.
void CountSubsets(D3DObject* object, FieldModelInfo& info) {
  info.max_layer.fill(-1);
  platform::d3dx::WalkContainers(object->root, [&](D3DXFRAME*, D3DXMESHCONTAINER* c) {
    const FieldContainerData* const data = FieldDataOf(static_cast<D3DMesh*>(c));
    if (!data) return true;
    for (const FieldSubset& subset : data->subsets) {
      // The list number indexes max_layer below, so a subset outside 0 to FieldBlendLists - 1 is
      // left out.
      if (subset.blend < 0 || subset.blend >= FieldBlendLists) continue;
      std::int32_t& highest = info.max_layer[static_cast<std::size_t>(subset.blend)];
      highest = std::max(highest, subset.layer);
    }
    return true;
  });
}

}  // namespace

FieldModelInfo::FieldModelInfo() : box_min(FLT_MAX, FLT_MAX, FLT_MAX), box_max(-FLT_MAX, -FLT_MAX, -FLT_MAX) {
  max_layer.fill(-1);
}

FieldModelInfo* ModelInfoOf(const D3DObject* object) {
  // The callback's address is the proof that destroy_user points to a FieldModelInfo; with another
  // callback the cast would be wrong.
  if (!object || object->destroy_callback != ReleaseFieldData) return nullptr;
  return static_cast<FieldModelInfo*>(object->destroy_user);
}

FieldModelInfo* AttachModelInfo(D3DObject* object) {
  if (!object || object->destroy_callback) return nullptr;
  auto* const info = new FieldModelInfo();
  object->destroy_callback = ReleaseFieldData;
  object->destroy_user = info;
  return info;
}

const std::array<std::int32_t, FieldBlendLists>& GlobalMaxLayers() {
  RefreshLayerMaxima();
  return Maxima().global;
}

bool ModelMaximaHeld() { return Maxima().held; }

void HoldModelMaxima(const bool hold) {
  // Must come before the flag is set, because UpdateLayerMaxima does nothing while held.
  if (hold) RefreshLayerMaxima();
  Maxima().held = hold;
}

void MarkLayerMaximaStale() { Maxima().stale = true; }

void RefreshLayerMaxima() {
  if (Maxima().stale) UpdateLayerMaxima();
}

void UpdateLayerMaxima() {
  MaximaState& state = Maxima();
  if (state.held) return;
  state.stale = false;
  state.global.fill(-1);
  // Raised before use, so the first round is 1 and a new info, whose counted_round is 0, gets
  // counted.
  const std::uint64_t round = ++state.round;
  for (CModel* const model : LiveModels()) {
    FieldModelInfo* const info = ModelInfoOf(model->object());
    if (!info) continue;
    if (info->counted_round != round) {  // models sharing an object count it once
      CountSubsets(model->object(), *info);
      info->counted_round = round;
    }
    for (std::size_t i = 0; i < state.global.size(); ++i) state.global[i] = std::max(state.global[i], info->max_layer[i]);
  }
}

}  // namespace tovrane
