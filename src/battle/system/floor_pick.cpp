// The floor pick: the pointer's ray through the view met with the floor plane.
#include "battle/system/floor_pick.h"

#include <cmath>
#include <sstream>

#include "battle/stratum/grid.h"
#include "data/config/key_config.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::battle {

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kCellSize = 5.0f;
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;

// The floor plane y = 0, built once.
const D3DXPLANE& floor_plane() {
  static const D3DXPLANE plane = [] {
    D3DXPLANE built;
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXPlaneFromPointNormal(&built, &origin, &up);
    return built;
  }();
  return plane;
}

// The angle of a grid vector (y grows downward) clockwise from up; NaN for a NaN part.
float vector_angle(const float dx, const float dy) { return std::atan2(dy, dx) + kQuarterTurn; }

// The difference is taken in 64 bits so that far-apart coordinates cannot overflow; a none
// coordinate gives NaN, which carries on into the angle.
float cell_delta(const std::int32_t cell, const std::int32_t player) {
  if (cell == stratum::grid_none || player == stratum::grid_none) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(static_cast<std::int64_t>(cell) - player);
}

// The index of the cell, -1 outside the grid (negative and none coordinates included).
std::int32_t index_in(const horizontal_t<int> cell, const std::int32_t width, const std::int32_t height) {
  // The unsigned casts fold the test for negatives into the upper bound: -1 becomes 4294967295 and
  // fails against the width.
  if (static_cast<std::uint32_t>(cell.x) >= static_cast<std::uint32_t>(width) ||
      static_cast<std::uint32_t>(cell.y) >= static_cast<std::uint32_t>(height)) {
    return -1;
  }
  return cell.x + cell.y * width;
}

// Turns each byte into one code unit, which is right for the ASCII text streamed here.
std::u16string widen(const std::string& text) { return {text.begin(), text.end()}; }

// Floats take the stream's default six significant digits, so 12.345678 prints as 12.3457.
template <class... T>
std::u16string stream_text(const T&... values) {
  std::ostringstream out;
  (out << ... << values);
  return widen(out.str());
}

}  // namespace

// Works from screen to world to grid to cell, then to the direction from the player. A failed step
// leaves NaN for the later ones, and an early return leaves the remaining fields at their none
// values.
floor_pick_t pick_floor(const floor_pick_input_t& input) {
  floor_pick_t pick;
  const float x = input.cursor.x, y = input.cursor.y;
  pick.inside = input.inside;
  // A NaN cursor fails each comparison, so it counts as on screen only through the inside flag.
  pick.on_screen = input.inside || (x >= 0.0f && y >= 0.0f && x < kScreenWidth && y < kScreenHeight);
  pick.screen = {x, y};

  // The same screen point at depth 0 and depth 1 gives the two ends of the pointer's line.
  const D3DXVECTOR3 ends[2] = {{x, y, 0.0f}, {x, y, 1.0f}};
  D3DXVECTOR3 line[2];
  // The combined matrix takes the projection slot, so view and world stay null.
  if (D3DXVec3UnprojectArray(line, sizeof(D3DXVECTOR3), ends, sizeof(D3DXVECTOR3), &input.viewport,
                             &input.view_projection, nullptr, nullptr, 2) != nullptr) {
    D3DXVECTOR3 hit;
    // The line is endless in both directions, so a hit need not lie between the two ends. `hit` is
    // copied only on success, which keeps the NaN world point otherwise.
    if (D3DXPlaneIntersectLine(&hit, &floor_plane(), &line[0], &line[1]) != nullptr) pick.world = hit;
  }

  const float width = static_cast<float>(input.grid_width), height = static_cast<float>(input.grid_height);
  // The world origin is the middle of the grid, and rows count down while z grows. On a 60 by 60
  // grid, world x 10 and z 5 give column 2 + 30 = 32 and row 59 - (1 + 30) = 28.
  pick.grid = {pick.world.x / kCellSize + width * 0.5f,
               (height - 1.0f) - (pick.world.z / kCellSize + height * 0.5f)};
  pick.cell = stratum::float_to_grid_point(pick.grid);
  if (!input.player) return pick;

  const h_rect_t<int>& player = *input.player;
  pick.player_centre = stratum::grid_rect_center(player);
  pick.offset = {pick.grid.x - pick.player_centre.x, pick.grid.y - pick.player_centre.y};
  const horizontal_t<int> rounded = stratum::float_to_grid_point(pick.offset);
  pick.rounded_offset = rounded;
  // Away from the player's top left cell the angle runs between whole cells; on that cell it
  // follows the finer offset from the player's centre.
  if (pick.cell.x != player.left || pick.cell.y != player.top) {
    const float dx = cell_delta(pick.cell.x, player.left), dy = cell_delta(pick.cell.y, player.top);
    if (dx == 0.0f && dy == 0.0f) return pick;
    // Two columns right in the same row gives 90 degrees, straight up 0 and straight left 270; up
    // and left gives -45, so the angle can be negative.
    pick.angle = vector_angle(dx, dy);
  } else {
    // Exactly on the centre there is no direction; atan2 of two zeros would otherwise yield 90
    // degrees.
    if (pick.offset.x == 0.0f && pick.offset.y == 0.0f) return pick;
    pick.angle = vector_angle(pick.offset.x, pick.offset.y);
  }
  pick.direction = stratum::angle_to_direction(pick.angle);
  return pick;
}

std::u16string vector_text(const D3DXVECTOR3& v) { return stream_text('(', v.x, ',', v.y, ',', v.z, ')'); }
std::u16string vector_text(const float x, const float y) { return stream_text('(', x, ',', y, ')'); }
std::u16string pair_text(const std::int32_t a, const std::int32_t b) { return stream_text('(', a, ',', b, ')'); }

std::u16string pick_screen_text(const floor_pick_t& pick) {
  // `on_screen` is also set whenever `inside` is, so `inside` must be tested first; only the
  // capitals tell the two apart.
  std::u16string text = pick.inside ? u"On Screen" : pick.on_screen ? u"on screen" : u"OffScreen";
  text += u" world" + vector_text(pick.world);
  text += u" screen" + vector_text(pick.screen.x, pick.screen.y);
  return text;
}

std::u16string pick_grid_text(const floor_pick_t& pick, const std::int32_t grid_width, const std::int32_t grid_height) {
  const auto shifted = [](const float v) { return std::isnan(v) ? v : v - 2.0f; };
  // Rounds the unshifted point as the pick does. On a grid 60 wide, the point 12.5, 7.25 shows as
  // grid(10.5,5.25) internal(12.5,7.25:432).
  const std::int32_t index = index_in(stratum::float_to_grid_point(pick.grid), grid_width, grid_height);
  std::u16string text = u"grid" + vector_text(shifted(pick.grid.x), shifted(pick.grid.y));
  text += stream_text(" internal(", pick.grid.x, ',', pick.grid.y, ':', index, ')');
  text += u" offset" + vector_text(pick.offset.x, pick.offset.y);
  text += stream_text(" dir(", pick.angle * kDegreesPerRadian, ')');
  return text;
}

std::u16string pick_cell_text(const floor_pick_t& pick, const std::int32_t grid_width, const std::int32_t grid_height,
                              const turn_counters_t& turn) {
  // The none coordinate is printed as it is.
  const auto shifted = [](const std::int32_t v) { return v == stratum::grid_none ? v : v - 2; };
  std::u16string text = u"grid" + pair_text(shifted(pick.cell.x), shifted(pick.cell.y));
  text += stream_text(" internal(", pick.cell.x, ',', pick.cell.y, ':', index_in(pick.cell, grid_width, grid_height),
                      ')');
  text += u" offset" + pair_text(pick.rounded_offset.x, pick.rounded_offset.y);
  text += u" dir(";
  data::KEYCFG::direction_name(text, pick.direction);
  text += stream_text(") turn(", turn.en, ':', turn.pc, ':', turn.ex);
  // The last counter appears only when it is not zero: turn(3:2:1) becomes turn(3:2:1-4).
  if (turn.tw != 0) text += stream_text('-', turn.tw);
  text += u")";
  return text;
}

}  // namespace tovrane::battle
