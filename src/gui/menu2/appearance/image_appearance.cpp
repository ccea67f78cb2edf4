// One textured quad of a picture.
#include "gui/menu2/appearance/image_appearance.h"

#include <algorithm>
#include <limits>

namespace menu2 {

// Shows a rectangle of a picture as one quad. SetPicture swaps the held texture reference and
// works out the source rectangle and texel scale, Update turns these and the position into the
// quad, and Draw submits it. Draw uses the quad as Update last built it, so a new picture, source
// or position shows only after Update has run.
CImageAppearance::~CImageAppearance() {
  if (texture) texture->Release();
}

void CImageAppearance::SetPicture(const texture_ptr& value, const std::optional<rect_f>& rect) {
  dirty = 1;
  if (texture) texture->Release();
  texture = nullptr;
  picture = value;
  quad.picture = value;
  if (!picture) {
    whole_picture = 0;
    source = {};
    return;
  }
  texture = picture->Plain();
  if (texture) texture->AddRef();
  const float width = static_cast<float>(picture->image_width), height = static_cast<float>(picture->image_height);
  const float min = std::numeric_limits<float>::min();
  // The scale comes to one over the surface size: a picture 100 wide on a 128 surface gives
  // 0.0078125, so a right edge of 100 maps to u 0.78125. A zero size takes the smallest positive
  // float instead of dividing by zero.
  texel_scale[0] = picture->surface_width && width > 0
                       ? std::max(width / static_cast<float>(picture->surface_width) / width, min)
                       : min;
  texel_scale[1] = picture->surface_height && height > 0
                       ? std::max(height / static_cast<float>(picture->surface_height) / height, min)
                       : min;
  whole_picture = rect ? 0 : 1;
  source = rect ? *rect : rect_f{0.0f, 0.0f, width, height};
}

void CImageAppearance::Update() {
  if (!picture) {
    quad.Resize(0);
    return;
  }
  quad.Resize(1);
  const float left = position[0], top = position[1];
  quad.SetQuad(0,
               {SnapToPixel(left), SnapToPixel(top), SnapToPixel(left + source.right - source.left),
                SnapToPixel(top + source.bottom - source.top)},
               {source.left * texel_scale[0], source.top * texel_scale[1], source.right * texel_scale[0],
                source.bottom * texel_scale[1]});
}

void CImageAppearance::Draw(draw_param_t& param) {
  // The negated comparison also turns away a NaN alpha.
  if (!texture || !(param.alpha > 0.0f)) return;
  quad.Draw(param);
}

}  // namespace menu2
