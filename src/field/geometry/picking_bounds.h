// The pick ray through a screen point, and bounding boxes of a mesh or of some of its
// vertices. They read the device layer's camera record and lock vertex buffers read-only.
#pragma once
#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {
class D3DMesh;

// The ray through pixel (x, y) of `rect` (the whole back buffer when null), measured from the
// rectangle's own origin, from the current world, view and projection. The direction is not
// normalised. Returns 1.
int ScreenToRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, float x, float y, const RECT* rect = nullptr);

// The box of every vertex position of the mesh, transformed by `matrix` when given.
HRESULT ComputeMeshBoundingBox(ID3DXMesh* mesh, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                               const D3DXMATRIX* matrix = nullptr);

// The box of the listed vertices of the container's mesh. The box starts inverted (minimum
// above maximum), which is what a failed lock or an empty list leaves.
HRESULT ComputeIndexedBoundingBox(const D3DMesh* container, const std::uint32_t* indices, std::uint32_t count,
                                  D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
}  // namespace tovrane
