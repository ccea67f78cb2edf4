// The blend the shell's own 2D drawing uses (the top process, the frame overlay and the
// software cursor): source alpha over the back buffer.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace tovrane::shell {

inline void SetAlphaBlendStates(IDirect3DDevice9Ex* device) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

}  // namespace tovrane::shell
