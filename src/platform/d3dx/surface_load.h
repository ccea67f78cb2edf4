// Loading pixels from one surface view into another the way the D3DX surface loaders do:
// colour key, filter choice (none, point, linear/triangle/box) and the rectangle rules.
#pragma once

#include <vector>

#include "platform/d3d9/surface_view.h"
#include "platform/d3dx/d3dx9.h"

namespace platform::d3dx {

// Loads source rectangle sr of src into destination rectangle dr of dst. With
// D3DX_FILTER_NONE nothing is scaled: the overlap is copied and the rest of dr becomes
// transparent black. A non-zero colour key turns matching source pixels (compared as
// A8R8G8B8) into transparent black.
HRESULT LoadView(const d3d9::SurfaceView& dst, const RECT& dr, const d3d9::SurfaceView& src, const RECT& sr,
                 DWORD filter, D3DCOLOR color_key);

// Rebuilds levels first+1.. of a chain from level first (views in order, largest first).
HRESULT FilterChain(const std::vector<d3d9::SurfaceView>& levels, UINT first, DWORD filter);

}  // namespace platform::d3dx
