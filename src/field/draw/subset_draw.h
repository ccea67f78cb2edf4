// The draw and update routines the field's subsets carry: the standard draw (the material
// extension's pass rules, fog and light switches, animation frames, light-facing normals, depth
// bias, scrolling texture stages, camera facing, second layer, depth and cull modes), the plain
// draw (the subset's faces alone, for "@clip" shapes), and the faded draw and fade update of
// "@trans" materials, which turn a subset translucent while it stands between camera and target.
#pragma once

#include <array>
#include <cstdint>

#include "field/map/field_subset.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

// 1 when drawn (or left out of this pass), a negative result when the draw failed.
int DrawSubsetStandard(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map);
int DrawSubsetPlain(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map);
int DrawSubsetFaded(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map);
// Moves the subset's opacity towards its minimum while the camera's view ray meets its faces,
// else back towards 1, with its blend list and vertex alpha. 0.
int UpdateTransFade(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map,
                    double step);

// Draws the subset (material and textures already set) with its extension's depth test, depth
// write and cull modes; `reflect` xor `mirrored` picks which culling direction comes first.
HRESULT DrawSubsetWithStates(bool reflect, bool mirrored, D3DMesh* container, FieldSubset* subset);

// The texture matrix of a scrolling stage: scroll values (u speed, v speed, period), whether the
// subset has animation frames, the model time and the stage.
D3DXMATRIX MakeScrollMatrix(const std::array<float, 3>& scroll, bool has_frames, double time, int stage);
// The animation frame shown at `time` of `count` frames cycling once per `cycle` seconds (0 when
// the cycle is not positive or the time is not usable).
std::uint32_t AnimationFrameAt(std::size_t count, double time, double cycle);
// Writes `normal` as the normal of every vertex of the subset. False when the mesh has no normals.
bool SetSubsetNormals(D3DMesh* container, const FieldSubset& subset, const D3DXVECTOR3& normal);

}  // namespace tovrane
