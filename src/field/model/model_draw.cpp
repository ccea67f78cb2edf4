// Drawing field models: the bounding-sphere test against the camera, the draw of one blend list
// and layer of a model (with its owner's hook and the mirrored culling), and the gathering of a
// model's subsets for a depth-sorted list.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/draw/pass_flags.h"
#include "field/map/field_state.h"
#include "field/model/container_prepare.h"
#include "field/model/frame_order.h"
#include "field/model/model.h"
#include "field/model/model_info.h"

namespace tovrane {
namespace {

FieldDrawState g_draw;

bool Matches(const FieldSubset& subset, const std::int32_t list, const std::int32_t layer, const std::uint32_t mask) {
  return !subset.vertices.empty() && (subset.flags & mask) != 0 && subset.blend == list &&
         (layer == FieldAllLayers || subset.layer == layer);
}

// Fog is on and ends before the nearest point of the sphere.
bool BeyondFog(const float nearest) {
  IDirect3DDevice9* const device = GetD3DDevice();
  DWORD on = 0, end_bits = 0;
  if (!device || FAILED(device->GetRenderState(D3DRS_FOGENABLE, &on)) || !on ||
      FAILED(device->GetRenderState(D3DRS_FOGEND, &end_bits)))
    return false;
  float end = 0.0f;
  std::memcpy(&end, &end_bits, sizeof end);
  return end < nearest;
}

// Calls visit(frame, container, subset) for every subset that matches, the container prepared
// for drawing before its first; stops at a negative result, which it returns.
template <class Visit>
int ForMatchingSubsets(D3DObject* object, const std::int32_t list, const std::int32_t layer, const std::uint32_t mask,
                       Visit&& visit) {
  int result = 0;
  WalkFieldFrames(object->root, [&](D3DXFRAME* frame) {
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
      D3DMesh* const container = static_cast<D3DMesh*>(c);
      FieldContainerData* const data = FieldDataOf(container);
      if (!data) continue;
      bool prepared = false;
      for (FieldSubset& subset : data->subsets) {
        if (!Matches(subset, list, layer, mask)) continue;
        if (!prepared) {
          result = PrepareContainerForDrawing(object, frame, container, Skinning::Now);
          if (result < 0) return FrameStep::Stop;
          prepared = true;
        }
        result = visit(frame, container, subset);
        if (result < 0) return FrameStep::Stop;
      }
    }
    return FrameStep::Go;
  });
  return result < 0 ? result : 0;
}

// Whether any container of the object has its vertex alpha lowered or graded (a fading figure).
bool Faded(D3DObject* object) {
  bool faded = false;
  WalkFieldFrames(object->root, [&](D3DXFRAME* frame) {
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c && !faded; c = c->pNextMeshContainer)
      faded = static_cast<D3DMesh*>(c)->vertex_alpha != 255;
    return faded ? FrameStep::Stop : FrameStep::Go;
  });
  return faded;
}

// A fading model in a list drawn without blending: its subsets first write their depths only,
// then blend over the frame at their vertex alpha where they are nearest, so the model fades as
// one body instead of showing its own hidden parts. The shadow sub-passes draw depths, never
// blended. Everything it sets is put back when it ends.
class FadedModelBlend {
 public:
  explicit FadedModelBlend(D3DObject* object) {
    IDirect3DDevice9* const device = GetD3DDevice();
    DWORD blending = TRUE;
    if (!device || (FieldState().pass_flags & (FIELD_PASS_SHADOW_CAST | FIELD_PASS_SHADOW_RECEIVE)) != 0 ||
        FAILED(device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending)) || blending != FALSE ||
        FAILED(device->GetRenderState(D3DRS_SRCBLEND, &source_)) ||
        FAILED(device->GetRenderState(D3DRS_DESTBLEND, &destination_)) ||
        FAILED(device->GetRenderState(D3DRS_ZWRITEENABLE, &depth_writes_)) || !Faded(object))
      return;
    device_ = device;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  }
  ~FadedModelBlend() {
    if (!device_) return;
    device_->SetRenderState(D3DRS_ZWRITEENABLE, depth_writes_);
    device_->SetRenderState(D3DRS_DESTBLEND, destination_);
    device_->SetRenderState(D3DRS_SRCBLEND, source_);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  FadedModelBlend(const FadedModelBlend&) = delete;
  FadedModelBlend& operator=(const FadedModelBlend&) = delete;

  bool active() const { return device_ != nullptr; }
  // After the depths: colours blended by their alpha, without writing the depths again.
  void Blended() const {
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }

 private:
  IDirect3DDevice9* device_ = nullptr;
  DWORD source_ = 0, destination_ = 0, depth_writes_ = TRUE;
};

}  // namespace

const FieldDrawState& CurrentFieldDraw() { return g_draw; }
void SetCurrentFieldDraw(const FieldDrawState& state) { g_draw = state; }

bool CModel::IsVisible() const {
  if (!object_) return false;
  const FieldModelInfo* const info = ModelInfoOf(object_);
  const D3DApplication* const app = GetD3DApplication();
  if (!info || !app) return true;
  D3DXMATRIX world_view;
  const D3DXMATRIX world = WorldMatrix();
  D3DXMatrixMultiply(&world_view, &world, &app->view);
  D3DXVECTOR3 v;
  D3DXVec3TransformCoord(&v, &info->centre, &world_view);
  const float r = info->radius, near_plane = app->perspective[2], far_plane = app->perspective[3];
  if (near_plane > v.z + r || v.z - r > far_plane) return false;
  if (BeyondFog(v.z - r)) return false;
  const float k = 1.0f + std::fabs(app->view_direction.y) / 2.0f;
  const float z = std::max(near_plane, std::min(far_plane, v.z - r));
  const D3DXVECTOR3 edge_point(r * k, -r * k, z), centre_point(v.x, v.y, z);
  D3DXVECTOR3 m, p;
  D3DXVec3Project(&m, &edge_point, &app->viewport, &app->projection, nullptr, nullptr);
  D3DXVec3Project(&p, &centre_point, &app->viewport, &app->projection, nullptr, nullptr);
  const float width = static_cast<float>(app->present_parameters.BackBufferWidth);
  const float height = static_cast<float>(app->present_parameters.BackBufferHeight);
  return -m.x < p.x && p.x < width + m.x && -m.y < p.y && p.y < height + m.y;
}

int CModel::DrawList(const std::int32_t list, const std::int32_t layer, const std::uint32_t mask, CFieldMap* map) {
  if (!IsVisible()) return 0;
  g_draw = {list, layer, mask, map};
  WaitForSkinningWorkers();
  ApplyRootTransform();
  if (draw_hook && draw_hook(this, 1, list, layer, mask, map, draw_user) != 0) return 0;
  IDirect3DDevice9* const device = GetD3DDevice();
  DWORD cull = D3DCULL_NONE;
  const bool swap = (flags & CMODEL_MIRROR) && device && SUCCEEDED(device->GetRenderState(D3DRS_CULLMODE, &cull)) &&
                    (cull == D3DCULL_CW || cull == D3DCULL_CCW);
  if (swap) device->SetRenderState(D3DRS_CULLMODE, cull == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW);
  const auto draw_subsets = [&] {
    return ForMatchingSubsets(object_, list, layer, mask, [&](D3DXFRAME* frame, D3DMesh* container, FieldSubset& subset) {
      const int drawn = subset.draw_hook ? subset.draw_hook(this, frame, container, &subset, map) : 0;
      if (drawn != 0) return drawn;
      return static_cast<int>(container->DrawMaterialSubset(subset.index));
    });
  };
  int result = 0;
  if (const FadedModelBlend faded(object_); faded.active()) {
    result = draw_subsets();
    if (result >= 0) {
      faded.Blended();
      result = draw_subsets();
    }
  } else {
    result = draw_subsets();
  }
  if (draw_hook) draw_hook(this, 0, list, layer, mask, map, draw_user);
  if (swap) device->SetRenderState(D3DRS_CULLMODE, cull);
  return result;
}

int CModel::CollectSorted(const std::int32_t list, const std::int32_t layer, const std::uint32_t mask,
                          FieldSortedContext* sorted) {
  const D3DApplication* const app = GetD3DApplication();
  if (!sorted || !app || !IsVisible()) return 0;
  WaitForSkinningWorkers();
  ApplyRootTransform();
  return ForMatchingSubsets(object_, list, layer, mask, [&](D3DXFRAME* frame, D3DMesh* container, FieldSubset& subset) {
    D3DXMATRIX world_view;
    D3DXMatrixMultiply(&world_view, &app->world, &sorted->view);
    D3DXVECTOR3 position;
    D3DXVec3TransformCoord(&position, &subset.centre, &world_view);
    sorted->nodes.push_back({position, this, frame, container, &subset});
    return 0;
  });
}

}  // namespace tovrane
