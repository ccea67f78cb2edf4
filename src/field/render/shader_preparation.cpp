/*
 * Settles, for one frame, whether the shadow map and the field shader exist, and writes the
 * outcome into the shared field state. The shadow map comes first because a live one is by itself
 * a reason to want the field shader. A new shadow map walks the model with CollectReceiverBounds
 * to find the space its receivers fill. When an effect or surface cannot be made, its feature bits
 * are cleared in the shared flags, so later code sees the feature as absent.
 */
#include "field/render/shader_preparation.h"

#include <cfloat>
#include <cstring>
#include <memory>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/d3d_effect.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/map/field_map.h"
#include "field/map/field_state.h"
#include "field/map/field_subset.h"
#include "field/model/model.h"
#include "field/shader/field_shader.h"
#include "field/shader/shadow_map.h"
#include "fieldbase/field_setting.h"
#include "tlib/files/file_names.h"

namespace tovrane {
namespace {

constexpr int ShaderFileKind = 12;  // "shader\%s" with ".fxo", else ".fx"
constexpr std::uint32_t ShadowFeatures = FIELD_FEATURE_SHADOW_CAST | FIELD_FEATURE_SHADOW_RECEIVE;

bool ReceivingList(const std::int32_t blend) {
  return blend == 1 || blend == 2 || blend == 3 || blend == 4 || blend == 7;
}

// A new shadow map with its effect, surfaces and the box of the map's receivers; null when a
// part cannot be made.
std::unique_ptr<CShadowMap> MakeShadowMap(CFieldMap* map, const UINT side) {
  auto made = std::make_unique<CShadowMap>();
  const WCHAR* const path = CreateFileName(ResourceFileNames, ShaderFileKind, u"ShadowMap");
  if (!path || !path[0] || FAILED(D3DEffect::Make(&made->shadow_effect, path)) || !made->shadow_effect) return nullptr;
  if (FAILED(made->CreateSurfaces(side, side))) return nullptr;
  // The box starts inside out, so the first vertex sets both corners: (2, 0, 5) makes min and max
  // (2, 0, 5). A box still inverted afterwards means that no vertex was collected.
  ShadowBox box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
  if (map && map->model()) map->model()->ForEach(CollectReceiverBounds, &box);
  if (box.min.x > box.max.x) box = ShadowBox{};  // no receivers: the box grows from the eye
  made->scene_box = box;
  return made;
}

// The effect file "NormalMap", shared with its other users, or null.
D3DEffect* NormalMapEffect() {
  const WCHAR* const path = CreateFileName(ResourceFileNames, ShaderFileKind, u"NormalMap");
  if (!path || !path[0]) return nullptr;
  if (D3DEffect* const shared = D3D_FindEffect(path)) {
    // The new holder counts as one more user of the shared effect.
    ++shared->reference_count;
    return shared;
  }
  D3DEffect* effect = nullptr;
  return SUCCEEDED(D3DEffect::Make(&effect, path)) ? effect : nullptr;
}

}  // namespace

int CollectReceiverBounds(CModel*, D3DXFRAME*, D3DMesh* container, FieldSubset* subset, void* user) {
  if (!container || !subset || !subset->extension || !(subset->flags & MATEXT_RECEIVER) ||
      !ReceivingList(subset->blend))
    return 1;
  ShadowBox& box = *static_cast<ShadowBox*>(user);
  // A skinned container with a bind pose is measured in that pose, so the box does not follow the
  // animation.
  ID3DXMesh* const mesh = container->skinned() && container->bind_pose ? container->bind_pose : container->mesh();
  if (!mesh) return 1;
  const DWORD offset = GetVertexElementOffset(mesh, D3DDECLUSAGE_POSITION, 0);
  void* data = nullptr;
  // The offset is tested before the lock, so leaving here never leaves the buffer locked.
  if (offset == 0xFFFFFFFFu || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return 1;
  const DWORD stride = mesh->GetNumBytesPerVertex(), count = mesh->GetNumVertices();
  for (const std::uint32_t v : subset->vertices) {
    // An index past the vertex count would read beyond the locked buffer.
    if (v >= count) continue;
    D3DXVECTOR3 p;
    // Vertex 10 with a stride of 32 and an offset of 0 is read at byte 320.
    std::memcpy(&p, static_cast<const BYTE*>(data) + static_cast<std::size_t>(v) * stride + offset, sizeof p);
    D3DXVec3Minimize(&box.min, &box.min, &p);
    D3DXVec3Maximize(&box.max, &box.max, &p);
  }
  mesh->UnlockVertexBuffer();
  return 1;
}

void PrepareShaders(const SFieldSetting& settings, CFieldMap* map, const UINT base_size, const UINT divisor,
                    const bool base_changed) {
  FieldSharedState& state = FieldState();
  std::uint32_t& features = state.feature_flags;
  if (settings.shadow_map_density == 0.0f) {
    features &= ~ShadowFeatures;
    state.shadow_map.reset();
  } else if (Settings().ShadowEnable && (features & ShadowFeatures)) {
    if (!ShadowMapInUse() || base_changed) {
      // Releasing the old map first keeps two sets of surfaces from existing at once.
      state.shadow_map.reset();
      // A base size of 1024 with divisor 2 gives a side of 512; divisor 0 counts as 1.
      state.shadow_map = MakeShadowMap(map, base_size / std::max(1u, divisor));
      if (!state.shadow_map) features &= ~ShadowFeatures;
    }
    if (CShadowMap* const shadow = ShadowMapInUse()) {
      shadow->density = settings.shadow_map_density;
      shadow->bias = settings.shadow_map_bias;
    }
  } else {
    // The feature bits stay set here, so switching the shadow setting on again can bring the map
    // back.
    state.shadow_map.reset();
  }

  // Evaluated twice, because a failed effect clears the normal map bit in between. A live shadow
  // map can still keep the answer true with no shader made.
  const auto wanted = [&] {
    return (Settings().BumpEnable && (features & MATEXT_NORMALMAP)) || ShadowMapInUse() != nullptr;
  };
  if (wanted() && !FieldShaderInUse()) {
    if (D3DEffect* const effect = NormalMapEffect())
      state.normal_map_shader = std::make_unique<CFieldShader>(effect);
    else
      features &= ~MATEXT_NORMALMAP;
  }
  if (!wanted()) {
    state.normal_map_shader.reset();
    return;
  }
  CFieldShader* const shader = FieldShaderInUse();
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!shader || !shader->effect() || !shader->effect()->effect || !device) return;
  D3DXMATRIX projection;
  // The effect gets the device's current projection, so the caller must have set that before this
  // call.
  device->GetTransform(D3DTS_PROJECTION, &projection);
  shader->effect()->effect->SetMatrix("mP", &projection);
}

}  // namespace tovrane
