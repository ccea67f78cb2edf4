// The alpha of a field-scene model shown by an effect. One alpha goes through each container's
// vertex alpha level; a gradient gives each vertex the factor of its place in the box, always
// from the colours the container kept before its first change, so changes never compound.
#include "effect/models/effect_mesh.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>

#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/map/field_map.h"
#include "field/model/model.h"
#include "fieldbase/text/material_extend.h"
#include "tlib/files/file_names.h"

namespace tovrane::efEffect {
namespace {

// 255 x alpha as a byte; NaN gives 0.
int AlphaByte(const float alpha) {
  const float level = 255.0f * alpha;
  return !(level > 0.0f) ? 0 : level >= 255.0f ? 255 : static_cast<int>(level);
}

// g = min(1, max(0, B + (A - B) e(f))) with f the vertex's place along the axis from the bottom
// of the box (0) to its top (1); a box flat on the axis puts every vertex at f = 0.
float GradientFactor(const D3DXVECTOR3& position, const void* user) {
  const EffectMesh& mesh = *static_cast<const EffectMesh*>(user);
  const float low = (&mesh.box_min.x)[mesh.axis];
  const float extent = (&mesh.box_max.x)[mesh.axis] - low;
  const double f = extent > 0.0f ? ((&position.x)[mesh.axis] - low) / extent : 0.0;
  return std::min(1.0f, std::max(0.0f, mesh.alpha_b + (mesh.alpha_a - mesh.alpha_b) * mesh.easing(f)));
}

int ApplyToContainer(D3DObject*, D3DXFRAME*, D3DMesh* container, void* user) {
  const EffectMesh& mesh = *static_cast<const EffectMesh*>(user);
  if (mesh.easing) {
    container->SetVertexAlphaBy(GradientFactor, &mesh);
  } else {
    container->SetVertexAlpha(AlphaByte(mesh.alpha_a));
  }
  return 1;  // every container, even after one that could not take the alpha
}

}  // namespace

EffectMesh::~EffectMesh() { Drop(); }

void EffectMesh::Drop() {
  if (model) model->Release();
  model = nullptr;
}

bool EffectMesh::Load(const int kind, const WCHAR* const name, const bool no_cache) {
  const WCHAR* const built = CreateFileName(ResourceFileNames, kind, name);
  // Copied: the file-name buffer is reused by the loads below.
  const std::u16string path = built ? built : u"";
  Drop();
  if (path.empty()) return false;
  if (!no_cache) {
    model = CFieldMap::Find(path.c_str());
    if (model) model->AddRef();
  }
  if (!model) {
    auto* const map = new CFieldMap();
    const std::unique_ptr<CXFileExtend> extension = load_material_extension(path.c_str());
    if (!map->Load(path.c_str(), extension.get(), nullptr, nullptr, false, D3DXMESH_SYSTEMMEM)) {
      map->Release();
      return false;
    }
    model = map;
  }
  box_min = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  box_max = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  CModel* const placed = model->model();
  if (placed && placed->object()) ComputeBoundingBoxMesh(placed, placed->object()->root, &box_min, &box_max);
  return true;
}

void EffectMesh::SetAlpha(const float alpha) {
  if (alpha == alpha_a && alpha == alpha_b) return;
  alpha_a = alpha_b = alpha;
  easing = nullptr;
  ApplyAlpha();
}

void EffectMesh::SetAlphaGradient(const float top, const float bottom) {
  if (top == alpha_a && bottom == alpha_b) return;
  alpha_a = top;
  alpha_b = bottom;
  easing = EaseLinear;
  axis = 1;
  ApplyAlpha();
}

void EffectMesh::ApplyAlpha() {
  CModel* const placed = model ? model->model() : nullptr;
  D3DObject* const object = placed ? placed->object() : nullptr;
  if (object) object->ForEachMeshContainer(object->root, ApplyToContainer, this);
}

}  // namespace tovrane::efEffect
