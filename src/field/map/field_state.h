// What all field maps share, once for the whole process: the feature flags the loaded maps ask
// for, the flags of the pass being drawn, the render hook of the scene's owner, the render
// targets and images of the passes, the normal-map shader and the shadow map, and the water
// surface's point, normal and plane. Zeroed when a map is made while none lives; its resources
// are released when the last map goes. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

class CFieldMap;
class D3DTexture;

// Called by the scene draw at fixed stages with the pass flags and the map; false ends the draw.
using FieldRenderHook = bool (*)(std::int32_t stage, std::uint32_t pass_flags, CFieldMap* map, void* user);

// A resource of the render passes the state owns (the shadow map, the normal-map shader).
class FieldPassResource {
 public:
  virtual ~FieldPassResource() = default;
};

struct FieldSharedState {
  std::uint32_t feature_flags = 0;
  std::uint32_t pass_flags = 0;  // 0 outside a render
  FieldRenderHook render_hook = nullptr;
  void* render_user = nullptr;
  // One reference each.
  D3DTexture* bg_image = nullptr;
  D3DTexture* reflect_target = nullptr;  // "REFLECT"
  D3DTexture* under_target = nullptr;    // "UNDER"
  D3DTexture* sky_image = nullptr;
  D3DTexture* scene_target = nullptr;  // "SCENE"
  D3DTexture* glare_target = nullptr;  // "GLARE"
  std::unique_ptr<FieldPassResource> normal_map_shader;  // "NormalMap"
  std::unique_ptr<FieldPassResource> shadow_map;
  std::uint32_t target_base_size = 0;  // of the last preparation; a change makes the shadow map anew
  D3DXVECTOR3 water_point{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 water_normal{0.0f, 0.0f, 0.0f};  // all zero until a map with water loads
  D3DXPLANE water_plane{0.0f, 0.0f, 0.0f, 0.0f};
};

FieldSharedState& FieldState();

// The render hook the scene draw calls, with its user pointer (null removes it).
void SetFieldRenderHook(FieldRenderHook hook, void* user);

// Whether the device's depth format has a stencil ("@clip" and "@poket" need one).
bool DepthFormatHasStencil();

// The textures lose their reference, the shadow map and the shader go (the last map's end).
void ReleaseFieldResources();

}  // namespace tovrane
