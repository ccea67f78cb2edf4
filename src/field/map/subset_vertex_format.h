// The vertex format a prepared subset needs: a colour (white where the mesh had none), second
// texture coordinates for a second layer (set 0 scaled by the layer's two factors), and with the
// pixel-shader path normals, tangents and binormals for a normal map. The mesh that is extended
// is the skin's source mesh for a skinned container (its skin and drawn mesh follow), else the
// container's mesh; a clone that fails leaves the mesh as it was.
#pragma once

#include "field/map/field_subset.h"

namespace tovrane {

void ExtendVertexFormat(D3DMesh& container, const FieldSubset& subset);

}  // namespace tovrane
