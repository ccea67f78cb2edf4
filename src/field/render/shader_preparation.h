// The effects the field's passes need: the shadow map (its effect, surfaces and the box of the
// receiving subsets) and the field shader, made, kept or released as the settings and the
// maps' features ask.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {

class CFieldMap;
class CModel;
class D3DMesh;
struct FieldSubset;
struct SFieldSetting;
struct ShadowBox;

// A model visitor widening the box (a ShadowBox) by the model-space vertex positions of every
// receiving subset (blend 1, 2, 3, 4 or 7 with "@receiver"). Always 1.
int CollectReceiverBounds(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, void* box);

// The shadow map and the field shader for this frame; a failure clears its feature bits.
void PrepareShaders(const SFieldSetting& settings, CFieldMap* map, UINT base_size, UINT divisor, bool base_changed);

}  // namespace tovrane
