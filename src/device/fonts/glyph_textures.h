// Glyph texture pairs: a drawn texture and, when the device allows, a system-memory twin that
// takes the writes and is copied over before drawing.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9.h"

namespace device_fonts {

// Square textures of side pixels; anti-aliased fonts prefer 8-bit alpha, aliased 4-bit.
HRESULT CreateGlyphTextures(IDirect3DTexture9** drawn, IDirect3DTexture9** staging, UINT side, bool anti_aliased);

}  // namespace device_fonts
