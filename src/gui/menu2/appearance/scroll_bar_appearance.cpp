// The standard scroll bar.
#include "gui/menu2/appearance/scroll_bar_appearance.h"

#include <cmath>
#include <numbers>

#include "gui/menu2/appearance/button_appearance.h"
#include "gui/menu2/appearance/frame_appearance.h"
#include "gui/menu2/base/screen.h"

namespace menu2 {
namespace {

// Draws a scroll bar and tells which part of it a point falls on. Update places the thumb and caps
// along y and then turns the corners by bar_matrix. The rectangle getters start from the same
// ThumbStart and length and go through bar_matrix and the draw parameter's transform, and the Hit
// methods test points against the result. Rectangles follow range, position and length at once,
// the quads only at the next Update; a changed orientation reaches the matrix only when Update
// finds bar_dirty set.
constexpr float kDefaultPictureSize = 16.0f;

}  // namespace

bool CScrollBarAppearance::HitThumb(const float x, const float y, draw_param_t& param) {
  return RectContains(GetThumbRect(param), x, y);
}
bool CScrollBarAppearance::HitBar(const float x, const float y, draw_param_t& param) {
  return RectContains(GetBarRect(param), x, y);
}
bool CScrollBarAppearance::HitBefore(const float x, const float y, draw_param_t& param) {
  return RectContains(GetBeforeRect(param), x, y);
}
bool CScrollBarAppearance::HitAfter(const float x, const float y, draw_param_t& param) {
  return RectContains(GetAfterRect(param), x, y);
}

CStandardScrollBarAppearance::CStandardScrollBarAppearance(const std::int32_t orientation_, const float offset_[2],
                                                           const float margins_[4], const float length_)
    : orientation(orientation_),
      length(length_),
      offset{offset_[0], offset_[1]},
      margins{margins_[0], margins_[1], margins_[2], margins_[3]} {
  quads.picture = GetFramePicture(orientation == 0 ? 4 : 5);
  RebuildBarMatrix();
}

void CStandardScrollBarAppearance::RebuildBarMatrix() {
  // The quarter turn maps (x, y) to (y, -x): a point at (2, 10) lands on (10, -2), so the track
  // runs to the right along x.
  if (orientation == 0) D3DXMatrixIdentity(&bar_matrix);
  else D3DXMatrixRotationZ(&bar_matrix, -std::numbers::pi_v<float> / 2.0f);
}

float CStandardScrollBarAppearance::PictureWidth() const {
  return quads.picture ? quads.PictureWidth() : kDefaultPictureSize;
}

float CStandardScrollBarAppearance::PictureHeight() const {
  return quads.picture ? quads.PictureHeight() : kDefaultPictureSize;
}

float CStandardScrollBarAppearance::ThumbStart() const {
  const float thumb = length * thumb_fraction;
  // An empty range must return before the division below. Otherwise the thumb travels only the
  // length it does not cover: with length 200, fraction 0.25, range 0 to 100 and position 50, it
  // starts at 50 * 150 / 100 = 75. The position is not clamped, so it has to lie in the range for
  // the thumb to stay on the track.
  if (range_maximum <= range_minimum) return 0.0f;
  return static_cast<float>(position - range_minimum) * (length - thumb) /
         static_cast<float>(range_maximum - range_minimum);
}

void CStandardScrollBarAppearance::Update() {
  if (bar_dirty) {
    bar_dirty = 0;
    RebuildBarMatrix();
  }
  const float w = PictureWidth(), h = PictureHeight();
  const float hw = w / 2.0f, hh = h / 2.0f;
  const float thumb = length * thumb_fraction;
  const float start = ThumbStart();
  const float x0 = offset[0] - std::trunc(hw / 2.0f), y0 = offset[1];
  // Rounded to whole pixels; a thumb shorter than half a pixel becomes 0 and gets no quad.
  const float drawn = std::trunc(thumb + 0.5f);
  const bool has_thumb = thumb > 0 && drawn > 0;
  // The count must match the place calls below, which fill the quads in order through q.
  quads.Resize(has_thumb ? 3 : 2);
  std::uint32_t q = 0;
  auto place = [&](const float along, const float extent, const rect_f& uv) {
    quads.SetQuad(q++, {SnapToPixel(x0), SnapToPixel(y0 + along), SnapToPixel(x0 + hw), SnapToPixel(y0 + along + extent)},
                  uv);
  };
  if (has_thumb) {
    // Limits how much of the picture the thumb samples; a longer thumb stretches it. With h = 16
    // the limit is trunc(5.5) = 5 texels, so v runs from 1/16 to 7/16.
    const float texels = std::min(drawn, std::trunc(hh - 2.5f));
    place(start, drawn, {0.5f, 1.0f / h, 1.0f, 1.0f / h + texels / h + 1.0f / h});
  }
  // The first cap ends where the thumb starts and the second begins where the drawn thumb ends;
  // without a thumb they meet at start.
  place(start - h / 4.0f, h / 4.0f, {0.0f, 0.0f, 0.5f, 0.25f});
  place(start + (thumb > 0 ? drawn : 0.0f), h / 4.0f, {0.0f, 0.25f, 0.5f, 0.5f});
  // The turn comes after the layout. It does not add up over repeated updates, because the corners
  // were all written afresh above.
  for (D3DXVECTOR3& p : quads.positions) {
    const D3DXVECTOR3 local = p;
    D3DXVec3TransformCoord(&p, &local, &bar_matrix);
  }
}

void CStandardScrollBarAppearance::Draw(draw_param_t& param) { quads.Draw(param); }

rect_f CStandardScrollBarAppearance::BarSpaceRect(const float along_from, const float along_to,
                                                  draw_param_t& param) {
  const float hw = PictureWidth() / 2.0f;
  D3DXMATRIX combined;
  // D3DX transforms row vectors, so the left matrix acts first: bar space is turned, then taken
  // through the caller's transform.
  D3DXMatrixMultiply(&combined, &bar_matrix, param.GetTransform());
  return TransformRect(combined, {-hw * margins[0], along_from, hw * margins[2], along_to});
}

rect_f CStandardScrollBarAppearance::GetThumbRect(draw_param_t& param) {
  const float hh = PictureHeight() / 2.0f, start = ThumbStart();
  // With a picture height of 16, margins of 0.25, length 200 and a thumb from 75 to 125, the thumb
  // rectangle runs from 73 to 127 along the bar.
  return BarSpaceRect(start - hh * margins[1], start + length * thumb_fraction + hh * margins[3], param);
}

rect_f CStandardScrollBarAppearance::GetBeforeRect(draw_param_t& param) {
  const float hh = PictureHeight() / 2.0f;
  // Ends exactly where the thumb rectangle starts, so the two meet without gap or overlap: -2 to
  // 73 in the same example.
  return BarSpaceRect(-hh * margins[1], ThumbStart() - hh * margins[1], param);
}

rect_f CStandardScrollBarAppearance::GetAfterRect(draw_param_t& param) {
  const float hh = PictureHeight() / 2.0f;
  // Takes up at the thumb rectangle's end and runs past the track by the margin, 127 to 202 in
  // that example.
  return BarSpaceRect(ThumbStart() + length * thumb_fraction + hh * margins[3], length + hh * margins[3], param);
}

rect_f CStandardScrollBarAppearance::GetBarRect(draw_param_t& param) {
  const float hh = PictureHeight() / 2.0f;
  return BarSpaceRect(-hh * margins[1], length + hh * margins[3], param);
}

std::shared_ptr<CStandardScrollBarAppearance> make_standard_scroll_bar_appearance(const std::int32_t orientation,
                                                                                 const float length) {
  const float offset[2] = {-2.0f, 0.0f};
  const float margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  return std::make_shared<CStandardScrollBarAppearance>(orientation, offset, margins, length);
}

}  // namespace menu2
