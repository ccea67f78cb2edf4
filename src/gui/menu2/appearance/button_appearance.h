// Scroll button appearances: three images of one picture rectangle, one per state (0 normal,
// 1 and 2 shifted), centred on the button's position. The standard buttons take their images
// from the scroll bar pictures: kind 0 up, 1 left, 2 down, 3 right.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/menu2/appearance/image_appearance.h"

namespace menu2 {

class CButtonAppearance : public CAppearance {
 public:
  void Update() override {}
  virtual rect_f GetRect(draw_param_t& param) = 0;
  // Left and top inclusive, right and bottom exclusive.
  virtual bool HitTest(float x, float y, draw_param_t& param);

  std::int32_t state = 0;
};

enum button_kind_t : std::int32_t { kButtonUp = 0, kButtonLeft = 1, kButtonDown = 2, kButtonRight = 3 };

class CStandardButtonAppearance : public CButtonAppearance {
 public:
  explicit CStandardButtonAppearance(std::int32_t kind);

  void Draw(draw_param_t& param) override;
  rect_f GetRect(draw_param_t& param) override;

  CImageAppearance parts[3];
};

std::shared_ptr<CStandardButtonAppearance> make_standard_button_appearance(std::int32_t kind);

}  // namespace menu2
