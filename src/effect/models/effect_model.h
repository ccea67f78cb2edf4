// CEffectModel: the effect that owns one procedural mesh and animates its position, scale,
// angle, texture rectangle, two row colours and an opacity factor through channel functions,
// as particles animate theirs. It ends at its life (or when its end function says so), and
// draws with its own world transform, texture transform, cull, depth, address and clip states,
// every one put back afterwards. Main thread only.
#pragma once

#include <cstdint>

#include "device/d3d/texture.h"
#include "effect/easing/effect_easing.h"
#include "effect/models/model_3d.h"
#include "effect/particles/billboard.h"
#include "effect/runtime/effect.h"

namespace tovrane {

// What a model effect starts from.
struct ModelDesc {
  D3DXVECTOR3 position;
  D3DXVECTOR3 scale;
  float angle;  // radians
  D3DCOLOR top_color;     // the first row
  D3DCOLOR bottom_color;  // the last row
  float uv[4];            // left, top, right, bottom
};
static_assert(sizeof(ModelDesc) == 52);

class CEffectModel;
// Called once the clock reached the life: whether the model goes on.
using ModelEndFunction = bool (*)(CEffectModel* model);

class CEffectModel : public CEffect {
 public:
  // Layer, group (2 under the create-in-group-2 switch, else 1), draw mask 1, clock 0,
  // registered (layers 1 and 2 at the end, others in a free slot). The model's colour is the
  // top colour. The creator builds the mesh, loads the texture and fills the channels.
  CEffectModel(const ModelDesc& desc, std::int32_t layer, double life);
  // Releases the texture.
  ~CEffectModel() override;

  bool Update(double dt) override;
  bool Draw() override;
  // Scale, then the rotation (turned about the axis, or spun about Y and aligned to the axis,
  // then facing the camera when asked), then the position.
  D3DXMATRIX* BuildWorld(D3DXMATRIX* out) const;

  ModelDesc start;
  double life;
  C3DModel model;
  D3DTexture* texture = nullptr;
  D3DXVECTOR3 current_position;
  D3DXVECTOR3 current_scale;
  D3DXVECTOR3 axis{0.0f, 1.0f, 0.0f};
  float current_angle;
  D3DCOLOR current_top_color;
  D3DCOLOR current_bottom_color;
  float current_uv[4];
  EasingFunction color_curve_easing = EaseLinear;
  EasingFunction alpha_curve_easing = EaseLinear;
  std::uint8_t face_camera = 0;
  std::uint8_t align_to_axis = 0;
  std::uint8_t cull_back_faces = 0;
  std::uint8_t depth_test = 1;
  std::uint8_t clip_enabled = 0;
  D3DXPLANE clip_plane{0.0f, 0.0f, 0.0f, 0.0f};
  DWORD address_mode = D3DTADDRESS_WRAP;
  ModelEndFunction end_function = nullptr;
  std::uint32_t user_value = 0;
  ParticleChannel<3> position_channel;
  ParticleChannel<3> scale_channel;
  ParticleChannel<1> angle_channel;
  ParticleChannel<4> texture_rect_channel;
  ParticleChannel<4> top_color_channel;
  ParticleChannel<4> bottom_color_channel;
  ParticleChannel<1> opacity_channel;

 private:
  // Part of each update, after the geometry: the row colours from their channels.
  void UpdateColors();
  // Then the row alphas from the opacity factor.
  void UpdateOpacity();
};

}  // namespace tovrane
