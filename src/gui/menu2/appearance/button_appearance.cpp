// The standard scroll buttons.
#include "gui/menu2/appearance/button_appearance.h"

#include "gui/menu2/appearance/frame_appearance.h"
#include "gui/menu2/base/screen.h"

namespace menu2 {

// Cuts a scroll button's image out of a shared picture and places it three times around the
// button's origin, once per state. The constructor fixes the source rectangle and the offsets,
// Draw picks the part for the current state, and hit testing goes through GetRect, which ignores
// the state.
bool CButtonAppearance::HitTest(const float x, const float y, draw_param_t& param) {
  return RectContains(GetRect(param), x, y);
}

CStandardButtonAppearance::CStandardButtonAppearance(const std::int32_t kind) {
  const bool vertical = kind == kButtonUp || kind == kButtonDown;
  const texture_ptr picture = GetFramePicture(vertical ? 4 : 5);
  const float w = picture ? static_cast<float>(picture->image_width) : 0.0f;
  const float h = picture ? static_cast<float>(picture->image_height) : 0.0f;
  const float hw = w / 2.0f;
  rect_f source{};
  // With a 64 by 64 picture the up button takes 33 to 63 on both axes: right half, lower half, one
  // texel trimmed from each side. The down button takes 1 to 31 across.
  if (vertical) {
    source.left = kind == kButtonUp ? hw + 1.0f : 1.0f;
    source.top = h / 2.0f + 1.0f;
  } else {
    source.left = kind == kButtonLeft ? 1.0f : hw + 1.0f;
    source.top = 1.0f;
  }
  source.right = source.left + hw - 2.0f;
  source.bottom = h - 1.0f;
  // Half the size, negated, centres the image: a 30 pixel image starts at -15, and at -14 across
  // and -13 down in state 1.
  const float offset_x = -(source.right - source.left) / 2.0f, offset_y = -(source.bottom - source.top) / 2.0f;
  const float shifts[3][2] = {{0.0f, 0.0f}, {1.0f, 2.0f}, {-1.0f, -2.0f}};
  for (int s = 0; s < 3; ++s) {
    parts[s].SetPicture(picture, source);
    parts[s].position[0] = offset_x + shifts[s][0];
    parts[s].position[1] = offset_y + shifts[s][1];
  }
}

void CStandardButtonAppearance::Draw(draw_param_t& param) {
  if (state < 0 || state > 2) return;
  CImageAppearance& part = parts[state];
  part.UpdateIfDirty();
  part.Draw(param);
}

rect_f CStandardButtonAppearance::GetRect(draw_param_t& param) {
  // The unshifted part is measured, so the clickable area stays put while the drawn image moves.
  const CImageAppearance& part = parts[0];
  return TransformRect(*param.GetTransform(),
                       {part.position[0], part.position[1], part.position[0] + part.source.right - part.source.left,
                        part.position[1] + part.source.bottom - part.source.top});
}

std::shared_ptr<CStandardButtonAppearance> make_standard_button_appearance(const std::int32_t kind) {
  return std::make_shared<CStandardButtonAppearance>(kind);
}

}  // namespace menu2
