// Scroll bar appearances: a thumb between two caps along a track, built in bar space (across
// = x, along = y) and turned a quarter to the left for a horizontal bar. Hit rectangles of the
// thumb, the track before and after it and the whole bar reach beyond the drawn bar by margins.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/menu2/appearance/appearance.h"

namespace menu2 {

class CScrollBarAppearance : public CAppearance {
 public:
  virtual double TrackFactor() const { return 1.0; }
  virtual rect_f GetThumbRect(draw_param_t& param) = 0;
  virtual rect_f GetBarRect(draw_param_t& param) = 0;
  virtual rect_f GetBeforeRect(draw_param_t& param) = 0;
  virtual rect_f GetAfterRect(draw_param_t& param) = 0;
  bool HitThumb(float x, float y, draw_param_t& param);
  bool HitBar(float x, float y, draw_param_t& param);
  bool HitBefore(float x, float y, draw_param_t& param);
  bool HitAfter(float x, float y, draw_param_t& param);
};

class CStandardScrollBarAppearance : public CScrollBarAppearance {
 public:
  // orientation 0 vertical, 1 horizontal; margins: across before, along before, across after,
  // along after (factors of half the picture's size).
  CStandardScrollBarAppearance(std::int32_t orientation, const float offset[2], const float margins[4], float length);

  void Update() override;
  void Draw(draw_param_t& param) override;
  rect_f GetThumbRect(draw_param_t& param) override;
  rect_f GetBarRect(draw_param_t& param) override;
  rect_f GetBeforeRect(draw_param_t& param) override;
  rect_f GetAfterRect(draw_param_t& param) override;

  // Where the thumb starts along the bar; at the start when the range is empty.
  float ThumbStart() const;

  std::int32_t orientation;
  float length;
  std::int32_t range_minimum = 0, range_maximum = 100;
  float thumb_fraction = 0.0f;
  std::int32_t position = 0;
  std::uint8_t bar_dirty = 1;
  float offset[2];
  float margins[4];
  D3DXMATRIX bar_matrix{};
  quad_set_t quads;

 private:
  void RebuildBarMatrix();
  float PictureWidth() const;
  float PictureHeight() const;
  // An along-bar stretch with the margins across, through bar and parameter matrices.
  rect_f BarSpaceRect(float along_from, float along_to, draw_param_t& param);
};

std::shared_ptr<CStandardScrollBarAppearance> make_standard_scroll_bar_appearance(std::int32_t orientation,
                                                                                 float length);

}  // namespace menu2
