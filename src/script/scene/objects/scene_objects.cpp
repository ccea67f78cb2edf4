// The scene's object classes, the entries of its object list and the restore of captures.
#include "script/scene/objects/scene_objects.h"

#include <utility>

#include "device/d3d/d3d_application.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script {

// Keeps the one list of scene objects and the rules for what its entries own, and copies captured
// pictures back after a device reset. Entries free nothing by themselves, so code that drops or
// replaces one has to call a release function first; the pointers are cleared there, which makes a
// second call harmless. A layer gives up its capture and staging references only when it is
// destroyed itself.
CLayer::~CLayer() {
  tweens.clear();
  if (capture) capture->Release();
  capture = nullptr;
  if (staging) staging->Release();
  staging = nullptr;
  timeline_name.clear();
  timelines.clear();
}

ModelPose CL2DModel::pose() const {
  ModelPose pose;
  pose.x = placement.x;
  pose.y = placement.y;
  pose.scale_x = placement.scale_x;
  pose.scale_y = placement.scale_y;
  pose.rotation = placement.rotation;
  pose.opacity = opacity_factor;
  pose.pivot_x = placement.pivot_x;
  pose.pivot_y = placement.pivot_y;
  return pose;
}

void CL2DModel::set_pose(const ModelPose& pose) {
  // The values are matched by position, pivot first, so this order must follow the members of the
  // placement.
  placement = {pose.pivot_x, pose.pivot_y, pose.x, pose.y, pose.scale_x, pose.scale_y, pose.rotation};
  opacity_factor = pose.opacity;
}

void CL2DModel::start_motion(const std::u16string& name, const std::int32_t mode) {
  PlayMotionGroup(TRANS_CODE::WstringToAnsiString(name), mode);
}

SceneObject scene_object_entry_make(const std::int32_t kind, std::u16string name, CLayer* const layer,
                                    const std::int32_t priority) {
  SceneObject entry;
  entry.kind = kind;
  entry.priority = priority;
  entry.name = std::move(name);
  entry.layer = layer;
  return entry;
}

void scene_object_entry_release(SceneObject& entry) {
  if (entry.effect) entry.effect->Release();
  entry.effect = nullptr;
  // The handle belongs to the effect just released, so it must not outlive it.
  entry.technique = nullptr;
  if (entry.mask) entry.mask->Release();
  entry.mask = nullptr;
  entry.name.clear();
}

void scene_model_entry_release(SceneObject& entry) {
  scene_object_entry_release(entry);
  if (entry.layer) entry.layer->Release();
  entry.layer = nullptr;
  delete entry.sprite;
  entry.sprite = nullptr;
  entry.model = nullptr;  // the model runtime owns it
}

std::list<SceneObject>& scene_object_list() {
  // Built on the first call, so it does not depend on the order in which other statics start.
  static std::list<SceneObject> list;
  return list;
}

namespace {

// Copies the capture into the layer's texture; false when that cannot be done.
bool restore_capture(CLayer& layer) {
  IDirect3DTexture9* const source = layer.capture->Plain();
  // UpdateTexture copies only the dirty parts of its source, so the whole capture is marked first;
  // otherwise an unchanged capture would copy nothing.
  if (layer.capture->pool != D3DPOOL_DEFAULT && source) source->AddDirtyRect(nullptr);
  IDirect3DTexture9* const target = layer.texture ? layer.texture->Plain() : nullptr;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!source || !target || !device) return false;
  return SUCCEEDED(device->UpdateTexture(source, target));
}

}  // namespace

void restore_captures_after_reset(const int phase) {
  if (phase == 0) return;
  for (SceneObject& entry : scene_object_list()) {
    CLayer* const layer = entry.layer;
    if (!layer || !layer->capture) continue;
    layer->capture_lost = 0;
    // Written anew at each reset, so a later success clears an earlier failure, and one failed
    // layer does not stop the others.
    layer->capture_lost = restore_capture(*layer) ? 0 : 1;
  }
}

}  // namespace tovrane::script
