// A field model's life and load: the live list, taking the object of a path (shared, or a copy
// for a model that animates its own), and the field preparation of an object's containers at its
// first load (attribute tables, subset records with their vertices and centres, the object's box).
#include "field/model/model.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"
#include "field/geometry/picking_bounds.h"
#include "field/map/field_map.h"
#include "field/model/container_prepare.h"
#include "field/model/frame_order.h"
#include "field/model/model_info.h"
#include "platform/files/paths.h"
#include "platform/kernel/strings.h"

namespace tovrane {
namespace {

std::list<CModel*>& ModelList() {
  static std::list<CModel*> models;
  return models;
}

// The vertices used by the faces of each material's attribute ranges, ascending, no repeats.
// Ranges reaching past the faces and attributes past the materials add nothing.
std::vector<std::vector<std::uint32_t>> VerticesByMaterial(D3DMesh* container,
                                                           const std::vector<D3DXATTRIBUTERANGE>& ranges) {
  std::vector<std::vector<std::uint32_t>> lists(container->NumMaterials);
  ID3DXMesh* const mesh = container->mesh();
  void* data = nullptr;
  if (!mesh || FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data))) return lists;
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  const std::uint64_t faces = mesh->GetNumFaces();
  for (const D3DXATTRIBUTERANGE& range : ranges) {
    if (range.AttribId >= lists.size() || std::uint64_t{range.FaceStart} + range.FaceCount > faces) continue;
    std::vector<std::uint32_t>& list = lists[range.AttribId];
    for (std::uint64_t i = std::uint64_t{range.FaceStart} * 3; i < (std::uint64_t{range.FaceStart} + range.FaceCount) * 3; ++i)
      list.push_back(wide ? static_cast<const std::uint32_t*>(data)[i] : static_cast<const std::uint16_t*>(data)[i]);
  }
  mesh->UnlockIndexBuffer();
  for (std::vector<std::uint32_t>& list : lists) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return lists;
}

// The container's field data, made at its first preparation, with the attribute table copied.
FieldContainerData& FieldDataFor(D3DMesh* container) {
  if (!container->field_data) container->field_data = std::make_unique<FieldContainerData>();
  FieldContainerData& data = *FieldDataOf(container);
  if (!data.attributes_copied && container->mesh()) {
    DWORD count = 0;
    container->mesh()->GetAttributeTable(nullptr, &count);
    data.attributes.resize(count);
    if (count) container->mesh()->GetAttributeTable(data.attributes.data(), &count);
    data.attributes.resize(count);
    data.attributes_copied = true;
  }
  if (data.subsets.size() != container->NumMaterials) data.subsets.resize(container->NumMaterials);
  return data;
}

void Widen(FieldModelInfo& info, const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) {
  D3DXVec3Minimize(&info.box_min, &info.box_min, &minimum);
  D3DXVec3Maximize(&info.box_max, &info.box_max, &maximum);
}

bool SamePath(const std::u16string& a, const char16_t* b) { return b && _wcsicmp(a.c_str(), b) == 0; }

}  // namespace

const std::list<CModel*>& LiveModels() { return ModelList(); }

CModel::CModel() {
  D3DXMatrixIdentity(&transform);
  D3DXMatrixIdentity(&base);
  ModelList().push_back(this);
  listed_ = std::prev(ModelList().end());
}

CModel::~CModel() {
  if (object_) object_->Release();
  ModelList().erase(listed_);
  MarkLayerMaximaStale();
}

std::int32_t CModel::Release() {
  const std::int32_t left = --reference_count_;
  if (left == 0) delete this;
  return left;
}

D3DXMATRIX CModel::WorldMatrix() const {
  D3DXMATRIX world;
  D3DXMatrixMultiply(&world, &base, &transform);
  return world;
}

void CModel::ApplyRootTransform() {
  if (object_) object_->SetRootTransform(WorldMatrix());
}

void CModel::SetWorldMatrix(const D3DXMATRIX& matrix) {
  transform = matrix;
  if (!object_) return;
  object_->world_matrix = WorldMatrix();
  object_->flags |= D3DObjectFramesChanged;
}

HRESULT CModel::SetAnimation(const int index, const double blend) {
  return object_ ? object_->SetAnimation(index, blend) : E_FAIL;
}

HRESULT CModel::Load(const char16_t* path, FieldLoadContext* context, const D3DXMATRIX* placement, const bool unique,
                     const std::uint32_t mesh_options) {
  if (object_) object_->Release();
  object_ = nullptr;
  MarkLayerMaximaStale();  // a shared object comes prepared: nothing else counts it in
  if (SkinningPending()) D3DObject::WaitSkinning();
  HRESULT hr = TakeObject(path, unique, mesh_options);
  if (FAILED(hr)) return hr;
  base = object_->base_matrix;
  if (placement) D3DXMatrixMultiply(&base, &base, placement);
  if (!ModelInfoOf(object_)) {
    hr = PrepareObject(context);
    if (FAILED(hr)) return hr;
  }
  return 0;
}

// A loaded object of the path's file name is shared (or copied, for a model that animates its
// own or asks for its own copy); only an object loaded from the same path counts.
HRESULT CModel::TakeObject(const char16_t* path, const bool unique, const std::uint32_t mesh_options) {
  if (!path) return E_FAIL;
  D3DObject* const found = D3DObject::Find(PathFindFileNameW(path));
  if (found && SamePath(found->path, path)) {
    if (unique || found->controller) {
      D3DObject* const copy = found->Duplicate();
      if (!copy) return E_FAIL;
      copy->event_callback = nullptr;
      copy->event_user = nullptr;
      object_ = copy;
    } else {
      found->AddRef();
      object_ = found;
    }
    return S_OK;
  }
  D3DObject* loaded = nullptr;
  const HRESULT hr = D3DObject::Create(&loaded, path, mesh_options);
  if (FAILED(hr)) return hr;
  if (!loaded) return E_FAIL;
  object_ = loaded;
  return S_OK;
}

HRESULT CModel::PrepareObject(FieldLoadContext* context) {
  object_->AdvanceAnimation(0.0);
  D3DXMATRIX identity;
  object_->SetRootTransform(*D3DXMatrixIdentity(&identity));
  FieldModelInfo* const info = AttachModelInfo(object_);
  if (!info) return E_FAIL;  // the object's release routine belongs to someone else
  const int prepared = PrepareFrame(object_->root, SetupFieldSubset, context);
  if (prepared < 0) return prepared;
  UpdateLayerMaxima();
  if (info->box_min.x <= info->box_max.x) {
    info->centre = (info->box_min + info->box_max) * 0.5f;
    const D3DXVECTOR3 extent = info->box_max - info->box_min;
    info->radius = D3DXVec3Length(&extent) * 0.5f;
  }
  return 0;
}

int CModel::PrepareFrame(D3DXFRAME* frame, const FieldSubsetSetup setup, FieldLoadContext* context) {
  FieldModelInfo* const info = ModelInfoOf(object_);
  const D3DApplication* const app = GetD3DApplication();
  int result = 0;
  WalkFieldFrames(frame, [&](D3DXFRAME* owner) {
    for (D3DXMESHCONTAINER* c = owner->pMeshContainer; c; c = c->pNextMeshContainer) {
      D3DMesh* const container = static_cast<D3DMesh*>(c);
      if (++container->field_preparations >= 2) continue;  // prepared by an earlier load
      FieldContainerData& data = FieldDataFor(container);
      const HRESULT drawable = PrepareContainerForDrawing(object_, owner, container, Skinning::Now);
      D3DXVECTOR3 minimum, maximum;
      if (info && container->mesh() &&
          SUCCEEDED(ComputeMeshBoundingBox(container->mesh(), &minimum, &maximum,
                                           SUCCEEDED(drawable) && app ? &app->world : nullptr)))
        Widen(*info, minimum, maximum);
      const std::vector<std::vector<std::uint32_t>> lists = VerticesByMaterial(container, data.attributes);
      for (std::uint32_t i = 0; i < data.subsets.size(); ++i) {
        FieldSubset& subset = data.subsets[i];
        subset.index = i;
        subset.vertices = lists[i];
        if (subset.vertices.empty()) continue;
        D3DXVECTOR3 low, high;
        subset.centre = SUCCEEDED(ComputeIndexedBoundingBox(container, subset.vertices.data(),
                                                            static_cast<std::uint32_t>(subset.vertices.size()), &low,
                                                            &high))
                            ? (low + high) * 0.5f
                            : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        result = setup(this, owner, container, &subset, context);
        if (result < 0) return FrameStep::Stop;
      }
      for (const FieldSubset& subset : data.subsets)
        if (info && subset.blend >= 0 && subset.blend < FieldBlendLists)
          info->max_layer[static_cast<std::size_t>(subset.blend)] =
              std::max(info->max_layer[static_cast<std::size_t>(subset.blend)], subset.layer);
    }
    return FrameStep::Go;
  });
  return result < 0 ? result : 0;
}

}  // namespace tovrane
