// The shared field state and the release of its resources.
#include "field/map/field_state.h"

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"

namespace tovrane {

// Keeps one state object for the whole process, made on the first call; the release and the hook
// setter below change it in place.
FieldSharedState& FieldState() {
  static FieldSharedState state;
  return state;
}

bool DepthFormatHasStencil() {
  const D3DApplication* const app = GetD3DApplication();
  if (!app) return false;
  const D3DFORMAT format = app->present_parameters.AutoDepthStencilFormat;
  return format == D3DFMT_D15S1 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4;
}

// Each slot is emptied after its release, so a repeated call releases nothing twice. Flags, hook
// and water values stay.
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

// A map made while none lives resets the whole state, so a hook set before it is lost.
void SetFieldRenderHook(const FieldRenderHook hook, void* const user) {
  FieldState().render_hook = hook;
  FieldState().render_user = hook ? user : nullptr;
}

}  // namespace tovrane
