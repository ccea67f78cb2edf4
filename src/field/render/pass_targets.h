// The square and screen-sized render targets the field's passes draw into: kept while their
// size still fits, else made anew in the back buffer's format under their name.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace tovrane {

class D3DTexture;

// Keeps the target in the slot when it is width × height, else releases it and makes a render
// target of that size named so. False (and an empty slot) when it cannot be made.
bool KeepOrMakeTarget(D3DTexture*& slot, UINT width, UINT height, const char16_t* name);
// Drops the slot's reference and empties it.
void ReleaseTarget(D3DTexture*& slot);
// Clears depth (and stencil, when the depth format has one) to 1 and 0, and the colour too when
// asked.
void ClearFieldTarget(bool target, D3DCOLOR color);

}  // namespace tovrane
