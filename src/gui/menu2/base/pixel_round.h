// Pixel rounding of the menu toolkit and the framed menus: half away from zero, for one value
// and for both components of a point.
#pragma once

#include <cmath>

#include "platform/d3dx/d3dx9.h"

namespace menu2 {

inline float RoundAway(const float v) { return std::round(v); }

inline D3DXVECTOR2 RoundAway(const D3DXVECTOR2& p) { return D3DXVECTOR2(RoundAway(p.x), RoundAway(p.y)); }

}  // namespace menu2
