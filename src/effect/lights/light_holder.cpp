// The scoped device light index.
#include "effect/lights/light_holder.h"

#include "device/d3d/d3d_application.h"

namespace tovrane::efEffect {

void LightHolder::Reset() {
  if (index >= 0) {
    if (IDirect3DDevice9Ex* const device = GetD3DDevice()) device->LightEnable(static_cast<DWORD>(index), FALSE);
  }
  index = -1;
}

}  // namespace tovrane::efEffect
