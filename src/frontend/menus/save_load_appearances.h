// The slot menu's own appearances: the caption's frame with its divider, row and tab lines, and
// the cursor of the tab strip and the page grids. Each widget owns its own instance.
#pragma once

#include <vector>

#include "frontend/menus/save_load_menu.h"

namespace tovrane::frontend {

class save_load_menu_t::frame_appearance_t : public menu2::CStandardFrameAppearance {
 public:
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };

  // The lines lie where the menu's layout puts the grid, its rows and the tabs.
  frame_appearance_t(const float size[2], const save_load_menu_t& menu);

  // The standard frame, then the lines.
  void Draw(menu2::draw_param_t& param) override;

  std::vector<vertex_t> lines;  // pairs of ends
};

class save_load_menu_t::cursor_appearance_t : public menu2::CStandardCursorAppearance {
 public:
  // The cursor's corners through the pixel centres of its whole-pixel size.
  void Update() override;
};

// Line colours of the caption's frame.
inline constexpr D3DCOLOR kDestinationLineColour = 0xff72869e;
inline constexpr D3DCOLOR kSourceLineColour = 0xff9b7979;

}  // namespace tovrane::frontend
