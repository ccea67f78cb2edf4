// The model effect: its channels, its row colours and alphas, its world and its draw.
#include "effect/models/effect_model.h"

#include "core/graphic/saved_states.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "effect/runtime/effect_probe.h"
#include "effect/view/effect_view.h"
#include "field/geometry/rotation.h"
#include "tlib/rounding.h"

namespace tovrane {
namespace {

// Animates one procedural mesh over its life and draws it with its own transforms and states. Each
// update feeds the clock through the channels, from the start values to the current ones, then
// recolours the mesh: row colours first, row alphas second. Drawing builds the world matrix from
// the current values, wraps the mesh's draw in scoped states and restores the device bindings
// afterwards. Once the life is reached the effect ends, unless its end function keeps it.
constexpr std::uint32_t kModelGroup = 1;
constexpr std::uint32_t kModelDrawMask = 1;
constexpr std::int32_t kRegisterFrontLayersLast = 5;

template <int Width>
void Run(const ParticleChannel<Width>& channel, float* current, const float* start, const double clock,
         const double life) {
  channel.function(current, start, clock, life, channel.param, channel.x1, channel.x2);
}

bool Animates(const efEffect::ChannelFunction function) { return function != efEffect::ChannelNone; }

D3DCOLOR ToColor(const D3DXCOLOR& c) { return D3DXCOLOR_to_ARGB(c.r, c.g, c.b, c.a); }

// The rotation about `axis` (normalised) by `angle`.
D3DXQUATERNION AboutAxis(const D3DXVECTOR3& axis, const float angle) {
  D3DXVECTOR3 unit;
  D3DXVec3Normalize(&unit, &axis);
  D3DXQUATERNION q;
  D3DXQuaternionRotationAxis(&q, &unit, angle);
  return q;
}

// The rotation that turns the Y axis onto `direction`.
D3DXQUATERNION AligningY(const D3DXVECTOR3& direction) {
  const D3DXVECTOR3 y_axis(0.0f, 1.0f, 0.0f);
  D3DXVECTOR3 unit, turn_axis;
  D3DXVec3Normalize(&unit, &direction);
  float angle = 0.0f;
  efEffect::RotationBetween(&y_axis, &unit, &turn_axis, &angle);
  return AboutAxis(turn_axis, angle);
}

// q followed by r.
D3DXQUATERNION Then(const D3DXQUATERNION& q, const D3DXQUATERNION& r) {
  D3DXQUATERNION out;
  // D3DX multiplies in the order the rotations apply, so q on the left acts first.
  D3DXQuaternionMultiply(&out, &q, &r);
  return out;
}

// The texture matrix that maps (u, v) into the rectangle (left, top, right, bottom).
D3DXMATRIX RectangleTextureMatrix(const float uv[4]) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._11 = uv[2] - uv[0];
  m._22 = uv[3] - uv[1];
  // Two-component coordinates reach the stage matrix as (u, v, 1), so the offset belongs in the
  // third row, not the fourth. The rectangle (0.25, 0, 0.5, 1) gives u' = 0.25u + 0.25, which runs
  // from 0.25 to 0.5.
  m._31 = uv[0];
  m._32 = uv[1];
  return m;
}

// Clip plane 0 for the draw, put back afterwards.
class SavedClipPlane {
 public:
  SavedClipPlane(IDirect3DDevice9* device, const bool use, const D3DXPLANE& plane) : device_(device) {
    if (!use) return;
    // The plane is replaced only when the old one could be read; otherwise the destructor would
    // have nothing but zeros to write back.
    saved_ = SUCCEEDED(device_->GetClipPlane(0, old_));
    if (saved_) device_->SetClipPlane(0, &plane.a);
  }
  ~SavedClipPlane() {
    if (saved_) device_->SetClipPlane(0, old_);
  }
  SavedClipPlane(const SavedClipPlane&) = delete;
  SavedClipPlane& operator=(const SavedClipPlane&) = delete;

 private:
  IDirect3DDevice9* device_;
  float old_[4] = {};
  bool saved_ = false;
};

}  // namespace

CEffectModel::CEffectModel(const ModelDesc& desc, const std::int32_t layer, const double life)
    : CEffect(layer, kModelGroup, kModelDrawMask, 0.0, kRegisterFrontLayersLast),
      start(desc),
      life(life),
      current_position(desc.position),
      current_scale(desc.scale),
      current_angle(desc.angle),
      current_top_color(desc.top_color),
      current_bottom_color(desc.bottom_color),
      current_uv{desc.uv[0], desc.uv[1], desc.uv[2], desc.uv[3]} {
  // Set before the creator builds the mesh, because the ring and sphere builders write model.color
  // into each vertex.
  model.color = desc.top_color;
}

CEffectModel::~CEffectModel() {
  if (texture != nullptr) texture->Release();
}

bool CEffectModel::Update(double /*dt*/) {
  // While the clock is at or past the life the channels do not run, so the model keeps its last
  // values. An end function that returns true is asked again at the next update, unless the clock
  // has gone back or the life has been raised.
  if (clock >= life) {
    if (end_function == nullptr) return false;
    const bool goes_on = end_function(this);
    if (auto* const probe = efEffect::test::installed_effect_probe) probe->ModelEndCalled(*this, goes_on);
    return goes_on;
  }
  Run(position_channel, &current_position.x, &start.position.x, clock, life);
  Run(scale_channel, &current_scale.x, &start.scale.x, clock, life);
  Run(angle_channel, &current_angle, &start.angle, clock, life);
  Run(texture_rect_channel, current_uv, start.uv, clock, life);
  // The order matters: the colour pass writes alphas too, and an animated opacity then replaces
  // them with its own.
  UpdateColors();
  UpdateOpacity();
  return true;
}

void CEffectModel::UpdateColors() {
  if (!Animates(top_color_channel.function) && !Animates(bottom_color_channel.function)) return;
  const D3DXCOLOR top_start(start.top_color), bottom_start(start.bottom_color);
  D3DXCOLOR top(current_top_color), bottom(current_bottom_color);
  Run(top_color_channel, &top.r, &top_start.r, clock, life);
  Run(bottom_color_channel, &bottom.r, &bottom_start.r, clock, life);
  const D3DCOLOR new_top = ToColor(top), new_bottom = ToColor(bottom);
  // Compared as packed bytes, so a change too small to alter a byte does not lock and rewrite the
  // vertices.
  if (new_top == current_top_color && new_bottom == current_bottom_color) return;
  current_top_color = new_top;
  current_bottom_color = new_bottom;
  if (new_top == new_bottom) {
    model.SetAllColors(new_top);
  } else {
    model.SetColorCurve(top.r, top.g, top.b, top.a, bottom.r, bottom.g, bottom.b, bottom.a, color_curve_easing);
  }
}

void CEffectModel::UpdateOpacity() {
  if (!Animates(opacity_channel.function)) return;
  const float full = 1.0f;
  float factor = full;
  // The factor restarts at 1 and is applied to the start alphas, so updates do not compound: a
  // start alpha of 200 at factor 0.5 gives 100 however often this runs.
  Run(opacity_channel, &factor, &full, clock, life);
  const std::int32_t top = truncate_to_int32(static_cast<double>(start.top_color >> 24) * factor);
  const std::int32_t bottom = truncate_to_int32(static_cast<double>(start.bottom_color >> 24) * factor);
  const auto alpha_of = [](const D3DCOLOR color) { return static_cast<std::int32_t>(color >> 24); };
  if (top == alpha_of(current_top_color) && bottom == alpha_of(current_bottom_color)) return;
  if (top == bottom) {
    model.SetAllAlphas(top);
  } else {
    model.SetAlphaCurve(top, bottom, alpha_curve_easing);
  }
  const auto with_alpha = [](const D3DCOLOR color, const std::int32_t alpha) {
    return (color & 0x00FFFFFFu) | static_cast<D3DCOLOR>(alpha & 0xFF) << 24;
  };
  current_top_color = with_alpha(current_top_color, top);
  current_bottom_color = with_alpha(current_bottom_color, bottom);
}

D3DXMATRIX* CEffectModel::BuildWorld(D3DXMATRIX* const out) const {
  const D3DXVECTOR3 y_axis(0.0f, 1.0f, 0.0f);
  D3DXQUATERNION q;
  D3DXQuaternionIdentity(&q);
  if (align_to_axis != 0) {
    if (current_angle != 0.0f) q = AboutAxis(y_axis, current_angle);
    // The spin about Y comes first, so that the tilt turns it into a spin about the axis itself;
    // in the other order the tilted model would swing around Y.
    q = Then(q, AligningY(axis));
  } else {
    q = AboutAxis(axis, current_angle);
  }
  // Applied last, this rotation carries Y onto the reverse of the view direction and turns the
  // already oriented model with it.
  if (face_camera != 0) q = Then(q, AligningY(-EffectView::Instance().direction));
  D3DXMatrixTransformation(out, nullptr, nullptr, &current_scale, nullptr, &q, &current_position);
  return out;
}

bool CEffectModel::Draw() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device == nullptr) return true;
  D3DXMATRIX world;
  BuildWorld(&world);
  const graphic::scoped_transform_t world_transform(D3DTS_WORLD, world);
  const graphic::scoped_transform_t texture_transform(D3DTS_TEXTURE0, RectangleTextureMatrix(current_uv));
  using graphic::render_setting;
  using graphic::sampler_setting;
  // D3DRS_CLIPPLANEENABLE is a bit mask: 1 turns on plane 0 alone, the plane SavedClipPlane sets
  // below. The COUNT2 flag is what makes the stage apply the texture matrix.
  const graphic::scoped_states_t states{
      graphic::stage_setting(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
      render_setting(D3DRS_CULLMODE, cull_back_faces != 0 ? D3DCULL_CCW : D3DCULL_NONE),
      render_setting(D3DRS_ZENABLE, depth_test != 0 ? D3DZB_TRUE : D3DZB_FALSE),
      sampler_setting(0, D3DSAMP_ADDRESSU, address_mode),
      sampler_setting(0, D3DSAMP_ADDRESSV, address_mode),
      clip_enabled != 0 ? render_setting(D3DRS_CLIPPLANEENABLE, 1) : graphic::render_saved(D3DRS_CLIPPLANEENABLE)};
  const SavedClipPlane clip(device, clip_enabled != 0, clip_plane);
  graphic::saved_bindings_t bindings;
  // The mesh's draw sets indices, stream and FVF without putting them back, so the bindings are
  // saved here and restored before the scoped guards unwind.
  bindings.save_and_clear(device);
  const graphic::scoped_fvf_t fvf(ModelFVF);
  SetParticleTexture(device, texture);
  model.Draw();
  bindings.restore(device);
  return true;
}

}  // namespace tovrane
