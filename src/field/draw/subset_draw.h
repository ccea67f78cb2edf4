// The draw and update routines the field's subsets carry: the standard draw, the plain draw
// (the subset's faces alone, for "@clip" shapes), the faded draw and the fade update of "@trans"
// materials. Here they draw the subset with its material and texture (the plain draw without
// them) and the fade update does nothing; the field's render pass completes them with the
// material extension's states.
#pragma once

#include "field/map/field_subset.h"

namespace tovrane {

// 1 when drawn, a negative result when the draw failed.
int DrawSubsetStandard(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map);
int DrawSubsetPlain(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map);
int DrawSubsetFaded(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map);
int UpdateTransFade(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map,
                    double step);

}  // namespace tovrane
