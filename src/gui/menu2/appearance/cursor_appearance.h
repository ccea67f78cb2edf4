// Cursor appearances: the highlight over a menu's cursor cell. The standard cursor is one
// additive quad whose alpha blinks with |cos(2t)| of the time since the cursor last moved.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/menu2/appearance/appearance.h"
#include "gui/menu2/menu/grid.h"
#include "gui/menu2/widgets/widget.h"

namespace menu2 {

class CCursorAppearance : public CAppearance {
 public:
  virtual void SetSize(const float value[2]);
  virtual void OnCursorMoved() {}

  float size[2] = {0.0f, 0.0f};
  std::uint8_t row_cursor = 0;  // the cursor spans the whole row
  std::uint8_t no_blink = 0;
  std::int32_t state = 0;  // 0 active and focused; 1 and 2 other states
  GridT<int, int> grid_position{-1, -1};
};

class CStandardCursorAppearance : public CCursorAppearance, public CAdvancable {
 public:
  CStandardCursorAppearance();

  void Update() override;
  void Draw(draw_param_t& param) override;
  void OnCursorMoved() override;
  void advance(double seconds) override { blink_time += seconds; }

  // The alpha byte of a colour alpha after t seconds of blinking.
  static std::uint32_t BlinkAlpha(std::uint32_t alpha, double t);

  std::uint32_t colors[3] = {0xff0000a0, 0x000000a0, 0x000000a0};
  std::int32_t dest_blend = D3DBLEND_ONE;
  double blink_time = 0.0;
  D3DXVECTOR3 positions[4]{};
  D3DCOLOR quad_colors[4] = {};

  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  static_assert(sizeof(vertex_t) == 20);
  vertex_t vertices[4]{};
};

std::shared_ptr<CStandardCursorAppearance> make_standard_cursor_appearance();

}  // namespace menu2
