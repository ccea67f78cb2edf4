// The single-picture appearance: one textured quad showing a rectangle of a picture at a
// position. The standard buttons are made of three of them.
#pragma once

#include <optional>

#include "gui/menu2/appearance/appearance.h"

namespace menu2 {

class CImageAppearance : public CAppearance {
 public:
  CImageAppearance() = default;
  ~CImageAppearance() override;

  // source: a rectangle in picture pixels, or none for the whole picture; no picture releases
  // everything.
  void SetPicture(const texture_ptr& picture, const std::optional<rect_f>& source);
  void Update() override;
  void Draw(draw_param_t& param) override;

  texture_ptr picture;
  IDirect3DTexture9* texture = nullptr;  // one reference held
  std::uint8_t whole_picture = 0;
  rect_f source{};
  float texel_scale[2] = {0.0f, 0.0f};
  float position[2] = {0.0f, 0.0f};
  quad_set_t quad;
};

}  // namespace menu2
