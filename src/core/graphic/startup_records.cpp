// The graphic records made before the program's main function runs, in this order: the
// global camera, the global perspective, the start-up view and projection matrices, the
// identity holder, the simple blend presets and the extended blend presets. They live until
// the program ends. Everything here is defined in this one file so that the order holds.
#include <cmath>

#include "core/graphic/blend.h"
#include "core/graphic/camera.h"
#include "core/graphic/matrices.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::graphic {
namespace {

// 45 degrees in radians, about 0.785.
constexpr float kQuarterTurn = static_cast<float>(M_PI / 4);

// The eye is sqrt(100 * 100 + 100 * 100), about 141.4 units, from the target. The record keeps
// angles and that distance, not the eye itself.
std::shared_ptr<raw_camera_t> g_camera = std::make_shared<raw_camera_t>(
    raw_camera_t::from_eye_and_target(D3DXVECTOR3(0.0f, 100.0f, -100.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f)));

std::shared_ptr<_FLDPERS> g_perspective = std::make_shared<_FLDPERS>(_FLDPERS{kQuarterTurn, 1.0f, 1.0f, 2000.0f});

// Reads g_camera, so it must stay below that definition: variables in one file are initialized
// from top to bottom. The eye is rebuilt from the stored angles and distance.
std::shared_ptr<D3DXMATRIX> MakeStartupView() {
  const D3DXVECTOR3 eye = g_camera->eye();
  const D3DXVECTOR3 target = g_camera->target();
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &target, &up);
  return make_shared_matrix(view);
}
// A snapshot: changing or replacing the global camera later does not alter this matrix.
const std::shared_ptr<D3DXMATRIX> g_view = MakeStartupView();

std::shared_ptr<D3DXMATRIX> MakeStartupProjection() {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, g_perspective->fov, g_perspective->aspect, g_perspective->near_plane,
                             g_perspective->far_plane);
  // Copied out first because _34 is m[2][3]: the third loop turns that element into 1, and the
  // fourth row must still be divided by the old value. Dividing all sixteen elements alike leaves
  // projected points where they were. D3DXMatrixPerspectiveFovLH writes 1 here, so with its result
  // the division is skipped.
  const float w = projection._34;
  if (w != 0.0f && w != 1.0f) {
    for (float& element : projection.m[0]) element /= w;
    for (float& element : projection.m[1]) element /= w;
    for (float& element : projection.m[2]) element /= w;
    for (float& element : projection.m[3]) element /= w;
  }
  return make_shared_matrix(projection);
}
const std::shared_ptr<D3DXMATRIX> g_projection = MakeStartupProjection();

D3DXMATRIX g_identity(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
// The deleter does nothing because the identity is a static object. This holder keeps one
// reference for the whole run, so a handle copied from it counts at least two and unshare_matrix
// clones the identity instead of writing to it.
const std::shared_ptr<D3DXMATRIX> g_identity_holder(&g_identity, [](D3DXMATRIX*) {});

// The id comes first here but is the last member of the record.
blend_ptr Blend(const std::int32_t id, const D3DBLEND source, const D3DBLEND destination, const D3DBLENDOP operation) {
  return std::make_shared<const raw_blend_t>(raw_blend_t{static_cast<std::uint32_t>(source),
                                                         static_cast<std::uint32_t>(destination),
                                                         static_cast<std::uint32_t>(operation), id});
}
// Each preset's index equals its id; 0 and 1 differ in nothing else. For source 0.8, alpha 0.5 and
// destination 0.6, presets 0 and 1 give 0.4 + 0.3 = 0.7, preset 2 gives 0.6 + 0.4 = 1.0, and
// preset 6 gives 0.6 - 0.4 = 0.2. Preset 3 gives 0.6 * 0.2 = 0.12, preset 5 gives 0.6 * 0.8 =
// 0.48, and preset 4 ignores the source: 0.6 * 0.4 = 0.24.
const std::array<blend_ptr, 7> g_blend_presets = {
    Blend(0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD),
    Blend(1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD),
    Blend(2, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD),
    Blend(3, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD),
    Blend(4, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD),
    Blend(5, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD),
    Blend(6, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT),
};

blend_ex_ptr AlphaBlendEx(const std::int32_t id) {
  return make_raw_blend_ex(id, false, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD,
                           D3DBLEND_ONE, D3DBLEND_ZERO, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE,
                           D3DTA_TEXTURE);
}
// Index and id agree here too, and scoped_state_t picks its blend by index 1, so new entries
// belong at the end. In the last entry, colour 0.2 with alpha 0.25 becomes 0.2 * 0.25 + 1 * 0.75 =
// 0.8, and the destination is multiplied by that.
const std::array<blend_ex_ptr, 6> g_blend_ex_presets = {
    AlphaBlendEx(0),
    AlphaBlendEx(1),
    make_raw_blend_ex(2, false, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, D3DBLEND_ONE,
                      D3DBLEND_ZERO, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE),
    make_raw_blend_ex(3, true, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT,
                      D3DBLEND_ZERO, D3DBLEND_DESTALPHA, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT,
                      D3DTOP_DISABLE, D3DTA_TEXTURE),
    make_raw_blend_ex(4, false, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, D3DBLEND_ONE,
                      D3DBLEND_ZERO, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE),
    // Stage 1 moves the colour toward the white texture factor by the inverse of the alpha, so
    // the multiply leaves the destination alone where the source is transparent.
    make_raw_blend_ex(5, true, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD,
                      D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DTOP_BLENDCURRENTALPHA, D3DTA_CURRENT, D3DTA_TFACTOR,
                      D3DTOP_SELECTARG1, D3DTA_CURRENT),
};

}  // namespace

// These accessors return references to this file's globals, so initializers of globals in other
// files must not rely on them: the order between files is not fixed. The camera and perspective
// handles can be replaced by the caller, which is how unshare swaps in a private copy; the handles
// below are const.
std::shared_ptr<raw_camera_t>& global_camera() { return g_camera; }
std::shared_ptr<_FLDPERS>& global_perspective() { return g_perspective; }
const std::shared_ptr<D3DXMATRIX>& update_view_matrix() { return g_view; }
const std::shared_ptr<D3DXMATRIX>& update_projection_matrix() { return g_projection; }
const std::shared_ptr<D3DXMATRIX>& shared_view_matrix() { return g_identity_holder; }
const std::array<blend_ptr, 7>& raw_blend_presets() { return g_blend_presets; }
const std::array<blend_ex_ptr, 6>& raw_blend_ex_presets() { return g_blend_ex_presets; }

}  // namespace tovrane::graphic
