// Two steps every field reader of mesh data takes: waiting for the skinning workers (or passing
// their lock once when none run), and preparing a container for drawing (its frame's world
// transform set, its skinned vertices made at once or queued for the workers).
#pragma once

#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {

class D3DMesh;
class D3DObject;

void WaitForSkinningWorkers();

enum class Skinning { Now, Queued };
// The world transform of the container's frame (identity for a skinned one, whose vertices are
// skinned into world space), then its skinning.
HRESULT PrepareContainerForDrawing(D3DObject* object, D3DXFRAME* frame, D3DMesh* container, Skinning skinning);

}  // namespace tovrane
