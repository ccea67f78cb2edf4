// The shared field state and the release of its resources.
#include "field/map/field_state.h"

#include "device/d3d/texture.h"

namespace tovrane {

FieldSharedState& FieldState() {
  static FieldSharedState state;
  return state;
}

void ReleaseFieldResources() {
  FieldSharedState& state = FieldState();
  for (D3DTexture** const slot : {&state.bg_image, &state.reflect_target, &state.under_target, &state.sky_image,
                                  &state.scene_target, &state.glare_target}) {
    if (*slot) (*slot)->Release();
    *slot = nullptr;
  }
  state.shadow_map.reset();
  state.normal_map_shader.reset();
}

}  // namespace tovrane
