// The field's real-time shadows: one shadow map focused on what the camera sees (light-space
// perspective shadow maps). It owns the single-channel floating-point target, its depth
// surface and the shadow effect, works out the light's view and warped projection each frame
// from the part of the scene box the camera can see, and wraps the caster pass (depth from the
// light into the map) and the receiver pass (the receivers drawn again, multiplying the frame
// by their shadow). One shadow map at a time; main thread only.
#pragma once

#include <optional>
#include <vector>

#include "field/map/field_state.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

class D3DEffect;
class D3DSurface;
class D3DTexture;

// An axis-aligned box.
struct ShadowBox {
  D3DXVECTOR3 min{0.0f, 0.0f, 0.0f}, max{0.0f, 0.0f, 0.0f};
};

class CShadowMap final : public FieldPassResource {
 public:
  CShadowMap();
  ~CShadowMap() override;
  CShadowMap(const CShadowMap&) = delete;
  CShadowMap& operator=(const CShadowMap&) = delete;

  // The square map and its depth surface: R16F when the device takes it as a render-target
  // texture, else R32F, else the device's refusal. E_FAIL without a device.
  HRESULT CreateSurfaces(UINT width, UINT height);
  // The light whose direction the shadows follow (the device's light 0).
  void SetLight(const D3DLIGHT9& light);
  // Saves the states the passes change, widens the scene box by the eye, works out the light
  // matrices and begins the effect's "RenderShadowScene".
  void BeginScene();
  // The map becomes the target, cleared; the casters are drawn with pass 0. E_FAIL without a map.
  HRESULT BeginCasterPass();
  // The previous target, depth surface and viewport back; E_FAIL when none were saved.
  HRESULT EndCasterPass();
  // The receivers multiply the frame by their shadow with pass 1. E_FAIL without a map.
  HRESULT BeginReceiverPass();
  void EndReceiverPass();
  // The saved states back; the effect ended.
  void EndScene();
  // The per-object matrices from the device's world transform: world × view × projection for
  // a caster, the light's matrix for a receiver, and the texture transform of stage 0.
  void SetObjectMatrices(bool world_view_projection, bool light_matrix);

  D3DTexture* shadow_texture = nullptr;  // "SHADOWMAP"
  D3DSurface* shadow_depth = nullptr;    // "SHADOWDEPTH"
  D3DEffect* shadow_effect = nullptr;
  float density = 0.7f;
  float bias = 0.01f;
  D3DLIGHT9 light{};
  ShadowBox scene_box;
  D3DXMATRIX light_projection, light_view, view, projection, view_projection;
};

// The shadow map the shared field state holds, or null.
CShadowMap* ShadowMapInUse();

// The light's view and projection for the eye, look-at point, light direction and the
// focused body (in world space): the body is fitted to the unit volume after the perspective
// warp along the view, or without the warp when the light runs along the view or the body is
// empty (then the box is fitted instead).
void ComputeLightMatrices(const D3DXVECTOR3& eye, const D3DXVECTOR3& look_at, const D3DXVECTOR3& light_direction,
                          const std::vector<D3DXVECTOR3>& body, const ShadowBox& box, D3DXMATRIX* light_view,
                          D3DXMATRIX* light_projection);

// The part of the camera's view volume (the inverse of view × projection) inside the box, with
// the points where rays from it against the light leave the box: the points that can cast
// shadows into the view.
std::vector<D3DXVECTOR3> ComputeFocusedBody(const D3DXMATRIX& view_projection, const ShadowBox& box,
                                            const D3DXVECTOR3& light_direction);

// A plane n · p = d; a point is outside when n · p − d > 0.
struct ClipPlane {
  D3DXVECTOR3 normal;
  float distance;
};
// The polygon's part inside the plane, and the points where its edges cross it.
void ClipPolygonByPlane(const std::vector<D3DXVECTOR3>& polygon, const ClipPlane& plane,
                        std::vector<D3DXVECTOR3>* inside, std::vector<D3DXVECTOR3>* crossings);

// Where the ray from start along direction leaves the box (or enters it, should the exit lie
// behind); nothing when it misses.
std::optional<D3DXVECTOR3> IntersectRayBox(const D3DXVECTOR3& start, const D3DXVECTOR3& direction,
                                           const ShadowBox& box);

}  // namespace tovrane
