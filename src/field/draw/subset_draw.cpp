// The subsets' draw and update routines.
#include "field/draw/subset_draw.h"

#include "device/objects/d3d_mesh.h"

namespace tovrane {
namespace {

int Drawn(const HRESULT hr) { return FAILED(hr) ? static_cast<int>(hr) : 1; }

}  // namespace

int DrawSubsetStandard(CModel*, D3DXFRAME*, D3DMesh* container, FieldSubset* subset, CFieldMap*) {
  return Drawn(container->DrawMaterialSubset(subset->index));
}

int DrawSubsetPlain(CModel*, D3DXFRAME*, D3DMesh* container, FieldSubset* subset, CFieldMap*) {
  return Drawn(container->mesh()->DrawSubset(subset->index));
}

int DrawSubsetFaded(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map) {
  return DrawSubsetStandard(model, frame, container, subset, map);
}

int UpdateTransFade(CModel*, D3DXFRAME*, D3DMesh*, FieldSubset*, CFieldMap*, double) { return 0; }

}  // namespace tovrane
