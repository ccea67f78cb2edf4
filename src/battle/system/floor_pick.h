// Where the mouse pointer meets the floor plane: the pick record the running battle refreshes
// every core step, its computation from a screen point and a view, and the texts of the three
// debug-overlay lines it feeds.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "battle/stratum/grid_types.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::battle {

// The pick record; the initial values are its none values.
struct floor_pick_t {
  static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  D3DXVECTOR2 screen{nan, nan};          // in the 1280 x 720 logical screen
  D3DXVECTOR3 world{nan, nan, nan};      // on the floor plane y = 0
  stratum::grid_fpoint grid{nan, nan};   // the world point in grid units (column, row)
  horizontal_t<int> cell{stratum::grid_none, stratum::grid_none};  // the grid point rounded half to even
  stratum::grid_fpoint player_centre{nan, nan};
  stratum::grid_fpoint offset{0.0f, 0.0f};  // grid point minus player centre
  horizontal_t<int> rounded_offset{0, 0};
  float angle = nan;        // from the player toward the picked point, radians clockwise from up
  std::int32_t direction = -1;
  bool inside = false;      // the cursor record's inside flag
  bool on_screen = false;   // inside, or the screen point lies in the logical screen
};

// What one pick is made from: the cursor, the view it is unprojected with, the floor grid's size
// and the player's cell rectangle (none without a player).
struct floor_pick_input_t {
  D3DXVECTOR2 cursor{};
  bool inside = false;
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX view_projection{};
  std::int32_t grid_width = 0;
  std::int32_t grid_height = 0;
  std::optional<h_rect_t<int>> player;
};

// The pick of the input. A ray parallel to the floor (or a view without an inverse) gives a NaN
// world point, hence a NaN grid point and the none cell.
floor_pick_t pick_floor(const floor_pick_input_t& input);

// The stream forms the debug lines and the debug console write: "(x,y,z)", "(x,y)", "(a,b)".
std::u16string vector_text(const D3DXVECTOR3& v);
std::u16string vector_text(float x, float y);
std::u16string pair_text(std::int32_t a, std::int32_t b);

// The counters the third line shows.
struct turn_counters_t {
  std::int32_t en = 0, pc = 0;
  std::uint32_t ex = 0, tw = 0;
};

// The three debug lines: screen and world; the grid point; the cell with the turn counters.
std::u16string pick_screen_text(const floor_pick_t& pick);
std::u16string pick_grid_text(const floor_pick_t& pick, std::int32_t grid_width, std::int32_t grid_height);
std::u16string pick_cell_text(const floor_pick_t& pick, std::int32_t grid_width, std::int32_t grid_height,
                              const turn_counters_t& turn);

}  // namespace tovrane::battle
