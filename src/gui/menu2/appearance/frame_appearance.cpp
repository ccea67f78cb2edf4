// The frame appearance base and the standard nine-slice frame.
#include "gui/menu2/appearance/frame_appearance.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "gui/menu2/base/device_states.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/resources/standard_metrics.h"
#include "gui/menu2/base/pixel_round.h"
#include "gui/menu2/base/screen.h"

namespace menu2 {
namespace {

// Builds a window frame around a content rectangle whose top-left is the local origin, and draws
// it in layers. Setters mark the frame dirty, Update lays out fill, edges and corners from the
// size, scale and corner measures, and Draw paints the backdrop, the fill, then the edges and
// corners. Shared edges pass through the same snapping, so neighbouring pieces meet without gap or
// overlap. Draw uses the quads as last built, so UpdateIfDirty has to run before it.
rect_f Snapped(const float left, const float top, const float right, const float bottom) {
  return {SnapToPixel(left), SnapToPixel(top), SnapToPixel(right), SnapToPixel(bottom)};
}

}  // namespace

// Reordering the corners keeps left below right even under a mirroring matrix. Two corners are
// enough for scaling and translation, but would not bound a rotated rectangle.
rect_f TransformRect(const D3DXMATRIX& m, const rect_f& r) {
  const D3DXVECTOR3 a = TransformPoint(m, r.left, r.top);
  const D3DXVECTOR3 b = TransformPoint(m, r.right, r.bottom);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

CFrameAppearance::CFrameAppearance(const float value[2]) : size{value[0], value[1]}, scale(static_cast<float>(ScreenScale())) {}

void CFrameAppearance::SetScale(const float value) {
  // An unchanged value leaves the flag alone, so setting the same scale every frame costs no
  // rebuild.
  if (dirty || value != scale) dirty = 1;
  scale = value;
}

void CFrameAppearance::SetAlpha(const float value) {
  if (dirty || value != alpha) dirty = 1;
  alpha = value;
}

rect_f CFrameAppearance::GetRect(draw_param_t& param) {
  return TransformRect(*param.GetTransform(), {0.0f, 0.0f, size[0], size[1]});
}

void CFrameAppearance::SetSize(const float value[2]) {
  if (dirty || value[0] != size[0] || value[1] != size[1]) dirty = 1;
  size[0] = value[0];
  size[1] = value[1];
}

CStandardFrameAppearance::CStandardFrameAppearance(const float value[2]) : CFrameAppearance(value) {
  fill.picture = GetFramePicture(0);
  vertical_edges.picture = GetFramePicture(1);
  horizontal_edges.picture = GetFramePicture(2);
  corners.picture = GetFramePicture(3);
}

// The sentinel is INT32_MIN so that 0 remains a usable override: it skips the record and makes
// callers fall back to half the picture's width.
float CStandardFrameAppearance::CornerWidth() const {
  if (corner_width != kUnset) return static_cast<float>(corner_width);
  return static_cast<float>(GetStandardMetrics().corner_width);
}

float CStandardFrameAppearance::CornerHeight() const {
  if (corner_height != kUnset) return static_cast<float>(corner_height);
  return static_cast<float>(GetStandardMetrics().corner_height);
}

frame_insets_t CStandardFrameAppearance::OuterInsets() const {
  const standard_metrics_t& m = GetStandardMetrics();
  float cw = CornerWidth(), ch = CornerHeight();
  // The corner picture holds two corners side by side, hence the half; without one the vertical
  // edge picture, which holds both sides, stands in.
  if (cw == 0.0f) cw = (corners.picture ? corners.PictureWidth() : vertical_edges.PictureWidth()) / 2.0f;
  if (ch == 0.0f) ch = (corners.picture ? corners.PictureHeight() : horizontal_edges.PictureHeight()) / 2.0f;
  const auto pick = [](const std::int32_t override_value, const std::int32_t record) {
    return static_cast<float>(override_value != kUnset ? override_value : record);
  };
  // The inset is what remains of the corner after the margin is taken off, then scaled. With a
  // corner of 16, margins of 4 and scale 1, the frame reaches 11 pixels out at the left and top
  // and 12 at the right and bottom.
  return {(cw - pick(inset_left, m.left)) * scale - 1.0f, (ch - pick(inset_top, m.top)) * scale - 1.0f,
          (cw - pick(inset_right, m.right)) * scale, (ch - pick(inset_bottom, m.bottom)) * scale};
}

rect_f CStandardFrameAppearance::GetOuterRect(draw_param_t& param) {
  const frame_insets_t in = OuterInsets();
  return TransformRect(*param.GetTransform(), {-in.left, -in.top, size[0] + in.right, size[1] + in.bottom});
}

void CStandardFrameAppearance::Update() {
  const float w = RoundAway(size[0]), h = RoundAway(size[1]);
  const frame_insets_t in = OuterInsets();

  // Each piece is emptied before its conditions are tested, so one that lost its picture or its
  // size leaves no old quads behind.
  fill.Resize(0);
  if (w > 0 && h > 0 && fill.picture) {
    fill.Resize(1);
    const float extent_x = w + in.left + in.right, extent_y = h + in.top + in.bottom;
    // Texture coordinates above 1 repeat the picture: an extent of 320 at scale 1 with a 64 pixel
    // picture gives 5 tiles, and at scale 2 gives 2.5 larger ones.
    fill.SetQuad(0, Snapped(-in.left, -in.top, w + in.right, h + in.bottom),
                 {0.0f, 0.0f, extent_x / (scale * fill.PictureWidth()), extent_y / (scale * fill.PictureHeight())});
  }

  vertical_edges.Resize(0);
  if (h > 0 && vertical_edges.picture) {
    const float pw = vertical_edges.PictureWidth(), ph = vertical_edges.PictureHeight();
    const float cw = CornerWidth() != 0.0f ? CornerWidth() : pw / 2.0f;
    // k is the share of the picture one side uses. With a 32 pixel picture and a corner of 8 it is
    // 0.25, so the left edge samples 0 to 0.25 and the right edge 0.75 to 1.
    const float k = cw / pw, strip = cw * scale;
    vertical_edges.Resize(2);
    for (std::uint32_t side = 0; side < 2; ++side) {
      // Both strips lie outside the content: the left one ends at 0 and the right one starts at w.
      const float left = side == 0 ? -strip : w;
      const float u0 = (1.0f - k) * static_cast<float>(side);
      vertical_edges.SetQuad(side, Snapped(left, 0.0f, left + strip, h), {u0, 0.0f, u0 + k, h / ph});
    }
  }

  horizontal_edges.Resize(0);
  if (w > 0 && horizontal_edges.picture) {
    const float pw = horizontal_edges.PictureWidth(), ph = horizontal_edges.PictureHeight();
    const float ch = CornerHeight() != 0.0f ? CornerHeight() : ph / 2.0f;
    const float k = ch / ph, strip = ch * scale;
    horizontal_edges.Resize(2);
    for (std::uint32_t side = 0; side < 2; ++side) {
      const float top = side == 0 ? -strip : h;
      const float v0 = (1.0f - k) * static_cast<float>(side);
      // The same layout turned by a quarter: the picture repeats along the width, and v selects
      // the upper or lower strip.
      horizontal_edges.SetQuad(side, Snapped(0.0f, top, w, top + strip), {0.0f, v0, w / pw, v0 + k});
    }
  }

  corners.Resize(0);
  // Unlike the other pieces, corners do not depend on the content size, so a frame of zero size
  // still shows its four corners.
  if (corners.picture) {
    const float pw = corners.PictureWidth(), ph = corners.PictureHeight();
    const float cw = CornerWidth() != 0.0f ? CornerWidth() : pw / 2.0f;
    const float ch = CornerHeight() != 0.0f ? CornerHeight() : ph / 2.0f;
    const float ku = cw / pw, kv = ch / ph, cx = cw * scale, cy = ch * scale;
    corners.Resize(4);
    for (std::uint32_t i = 0; i < 4; ++i) {
      // The low bit of i is the column and the high bit the row: i = 3 is the bottom-right corner,
      // placed at (w, h) and sampled from the far end of the picture.
      const float side_x = static_cast<float>(i % 2), side_y = static_cast<float>(i / 2);
      const float left = i % 2 == 0 ? -cx : w, top = i / 2 == 0 ? -cy : h;
      const float u0 = (1.0f - ku) * side_x, v0 = (1.0f - kv) * side_y;
      corners.SetQuad(i, Snapped(left, top, left + cx, top + cy), {u0, v0, u0 + ku, v0 + kv});
    }
  }
}

void CStandardFrameAppearance::Draw(draw_param_t& param) {
  // Fill and edges rely on wrapping, because their texture coordinates run past 1.
  const hold_address_u_t address_u(D3DTADDRESS_WRAP);
  const hold_address_v_t address_v(D3DTADDRESS_WRAP);
  if (IDirect3DDevice9* const device = tovrane::GetD3DDevice()) device->SetFVF(kTexturedFvf);
  // The frame's own opacity goes into a copy, so the caller's parameter is not changed: 0.8 with a
  // frame alpha of 0.5 draws at 0.4. At alpha 1 the caller's parameter is used directly, along
  // with any matrix it has already computed.
  draw_param_t faded(param);
  draw_param_t& used = alpha != 1.0f ? faded : param;
  if (alpha != 1.0f) faded.alpha = param.alpha * alpha;
  if (variant && !backdrop_suppressed) DrawBackdrop(used);
  fill.Draw(used);
  // Created after the fill is drawn, so this filter choice applies to the edges and corners and
  // not to the fill.
  const texture_filter_holder_t filter(FrameEdgeFilter(used.scale, scale));
  vertical_edges.Draw(used);
  horizontal_edges.Draw(used);
  corners.Draw(used);
}

// The backdrop under the fill's screen bounding box (the empty rectangle without a fill).
void CStandardFrameAppearance::DrawBackdrop(draw_param_t& param) {
  RECT rect{0, 0, 0, 0};
  if (fill.count > 0 && param.alpha > 0.0f) {
    // The backdrop is drawn before the fill, so the fill's vertices must be projected here for
    // ScreenBounds to see this frame's placement.
    fill.Transform(param);
    const rect_f bounds = fill.ScreenBounds();
    // Rounding outwards covers every touched pixel: bounds of -0.5 to 199.5 become -1 to 200.
    rect = {static_cast<LONG>(std::floor(bounds.left)), static_cast<LONG>(std::floor(bounds.top)),
            static_cast<LONG>(std::ceil(bounds.right)), static_cast<LONG>(std::ceil(bounds.bottom))};
  }
  bokeh_t::create(backdrop, rect, param.alpha);
}

D3DTEXTUREFILTERTYPE FrameEdgeFilter(const float param_scale, const float frame_scale) {
  // The product decides, so a parameter scale of 2 on a frame scale of 0.5 counts as unscaled and
  // keeps point sampling.
  return param_scale * frame_scale != 1.0f ? D3DTEXF_LINEAR : D3DTEXF_POINT;
}

std::shared_ptr<CStandardFrameAppearance> make_standard_frame_appearance(const float size[2]) {
  return std::make_shared<CStandardFrameAppearance>(size);
}

}  // namespace menu2
