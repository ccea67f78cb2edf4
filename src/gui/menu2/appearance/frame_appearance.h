// Frame appearances: the window frame of a menu. The standard frame is a nine-slice around the
// content rectangle from four of the frame pictures: a tiled fill, vertical and horizontal edges
// and four corners, sized by overrides, the standard metrics record or the pictures themselves.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "gui/menu2/appearance/appearance.h"
#include "gui/menu2/resources/bokeh.h"

namespace menu2 {

class CFrameAppearance : public CAppearance {
 public:
  explicit CFrameAppearance(const float size[2]);

  virtual void SetScale(float value);
  virtual void SetAlpha(float value);
  // {0, 0, width, height} through the parameter's matrix.
  virtual rect_f GetRect(draw_param_t& param);
  // The frame's whole extent, insets included, through the parameter's matrix.
  virtual rect_f GetOuterRect(draw_param_t& param) = 0;
  virtual void SetSize(const float value[2]);

  float size[2];
  float scale;  // initially the device layer's screen scale
  float alpha = 1.0f;
  std::uint8_t backdrop_suppressed = 0;
};

// A rectangle's two corners through a matrix, ordered {min, max}.
rect_f TransformRect(const D3DXMATRIX& m, const rect_f& r);

// The frame's outer insets in pixels: how far the frame reaches beyond the content on each side.
struct frame_insets_t {
  float left, top, right, bottom;
};

class CStandardFrameAppearance : public CFrameAppearance {
 public:
  static constexpr std::int32_t kUnset = INT32_MIN;

  explicit CStandardFrameAppearance(const float size[2]);

  void Update() override;
  void Draw(draw_param_t& param) override;
  rect_f GetOuterRect(draw_param_t& param) override;
  frame_insets_t OuterInsets() const;

  // Overrides of the metrics record; kUnset takes the record's value.
  std::int32_t corner_width = kUnset, corner_height = kUnset;
  std::int32_t inset_left = kUnset, inset_top = kUnset, inset_right = kUnset, inset_bottom = kUnset;
  quad_set_t fill, vertical_edges, horizontal_edges, corners;
  std::uint8_t variant = 0;  // draws the backdrop behind the frame
  std::shared_ptr<CVirtual> backdrop;

 private:
  // The corner size of overrides and record; 0 when neither sets it.
  float CornerWidth() const;
  float CornerHeight() const;
  void DrawBackdrop(draw_param_t& param);
};

std::shared_ptr<CStandardFrameAppearance> make_standard_frame_appearance(const float size[2]);

// The filter of the frame's edges and corners: point only when the drawing is unscaled.
D3DTEXTUREFILTERTYPE FrameEdgeFilter(float param_scale, float frame_scale);

}  // namespace menu2
