// The effect viewer's picture of a frame: the back buffer cleared to black and every effect layer
// drawn through its pass (a handed-back effect too: the viewer keeps it in the table), saved as a
// PNG. The effect tests draw their pictures the same way. Main thread only.
#pragma once

#include <string>

#include "platform/d3d9/d3d9.h"

namespace effectview {

// Clears to opaque black and draws layers 0 to 16 with the blending the effect passes expect
// (alpha blending with SRCALPHA over INVSRCALPHA, depth writes and lighting off).
void DrawEffectFrame(IDirect3DDevice9* device);
// The render target as a PNG; false when it cannot be written.
bool SaveFrame(IDirect3DDevice9* device, const std::string& path);

}  // namespace effectview
