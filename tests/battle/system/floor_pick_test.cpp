// The floor pick over a fixed top-down view on a 16 x 16 grid, and the debug lines' texts for two
// pick records.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "battle/system/floor_pick.h"
#include "platform/d3dx/d3dx9_math.h"

namespace floor_pick_test {

namespace battle = tovrane::battle;
using tovrane::h_rect_t;

constexpr std::int32_t kGrid = 16;
// Cell coordinate of a pick that hit nothing.
constexpr std::int32_t kNone = INT32_MIN;

// Looking straight down with scales that are powers of two, so every half cell unprojects
// exactly: screen x = 512 + 2 world x, screen y = 256 - 2 world z in a 1024 x 512 viewport; the
// ray runs from y = 64 (depth 0) to y = -64 (depth 1).
battle::floor_pick_input_t TopDown() {
  battle::floor_pick_input_t input;
  input.viewport = {0, 0, 1024, 512, 0.0f, 1.0f};
  // Vectors multiply from the left, so the last row is the translation. World x = 256 gives clip 1
  // and screen 1024; depth is 0.5 - y / 128, which is 0 at y = 64 and 1 at y = -64.
  input.view_projection = D3DXMATRIX(1.0f / 256.0f, 0.0f, 0.0f, 0.0f,    // world x -> clip x
                                     0.0f, 0.0f, -1.0f / 128.0f, 0.0f,   // world y -> clip z
                                     0.0f, 1.0f / 128.0f, 0.0f, 0.0f,    // world z -> clip y
                                     0.0f, 0.0f, 0.5f, 1.0f);
  input.grid_width = kGrid;
  input.grid_height = kGrid;
  return input;
}

// The screen point over the grid point (column, row).
D3DXVECTOR2 Over(const float column, const float row) {
  // Inverts the pick with cells 5 units wide and the grid centred on the origin. Rows run against
  // world z: column 5, row 5 gives world (-15, 10) and screen (482, 236).
  const float world_x = (column - kGrid * 0.5f) * 5.0f;
  const float world_z = ((kGrid - 1.0f) - row - kGrid * 0.5f) * 5.0f;
  return {512.0f + 2.0f * world_x, 256.0f - 2.0f * world_z};
}

// Without a player, or with the cursor right on the player's centre, there is no direction: -1 and
// a NaN angle.
struct PickCase {
  const char* name;
  D3DXVECTOR2 cursor;
  std::optional<h_rect_t<int>> player;
  std::int32_t cell_x, cell_y;
  std::int32_t direction;
  bool angle_nan;
};

TEST(FloorPick, TableOverAFixedView) {
  // Right and bottom lie one past the last cell, so this is the single cell (5, 5).
  const h_rect_t<int> player{5, 5, 6, 6};
  const PickCase cases[] = {
      {"own centre", Over(5.0f, 5.0f), player, 5, 5, -1, true},
      {"own east edge", Over(5.4f, 5.0f), player, 5, 5, 2, false},
      {"own north edge", Over(5.0f, 4.6f), player, 5, 5, 0, false},
      {"two east", Over(7.0f, 5.0f), player, 7, 5, 2, false},
      {"north", Over(5.0f, 2.0f), player, 5, 2, 0, false},
      {"south-east", Over(6.0f, 6.0f), player, 6, 6, 3, false},
      {"west, north of the row", Over(1.0f, 4.0f), player, 1, 4, 6, false},
      {"no player", Over(7.0f, 5.0f), std::nullopt, 7, 5, -1, true},
      {"x.5 rounds to even", Over(2.5f, 3.5f), std::nullopt, 2, 4, -1, true},
  };
  // The direction comes from the unrounded offset: column 5.4 still rounds to the player's own
  // cell yet points east (2). Directions count in eighths clockwise from north, so the offset (-4,
  // -1), about 14 degrees off west, snaps to 6.
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    battle::floor_pick_input_t input = TopDown();
    input.cursor = c.cursor;
    input.player = c.player;
    const battle::floor_pick_t pick = battle::pick_floor(input);
    EXPECT_EQ(pick.cell.x, c.cell_x);
    EXPECT_EQ(pick.cell.y, c.cell_y);
    EXPECT_EQ(pick.direction, c.direction);
    EXPECT_EQ(std::isnan(pick.angle), c.angle_nan);
    EXPECT_NEAR(pick.world.y, 0.0f, 1e-4f);
    EXPECT_EQ(std::isnan(pick.player_centre.x), !c.player.has_value());
  }
}

TEST(FloorPick, OnScreenFromTheInsideFlagOrTheLogicalScreen) {
  struct Case {
    D3DXVECTOR2 cursor;
    bool inside, on_screen;
  } const cases[] = {
      {{-10.0f, -10.0f}, true, true},   // reported inside though beyond the window
      {{-10.0f, 100.0f}, false, false},
      {{100.0f, 100.0f}, false, true},
      {{1280.0f, 100.0f}, false, false},
      {{100.0f, 720.0f}, false, false},
  };
  // A cursor reported inside counts as on screen wherever it is. Otherwise it must lie within 1280
  // x 720, where the right and bottom edges are already outside.
  for (const Case& c : cases) {
    battle::floor_pick_input_t input = TopDown();
    input.cursor = c.cursor;
    input.inside = c.inside;
    const battle::floor_pick_t pick = battle::pick_floor(input);
    EXPECT_EQ(pick.inside, c.inside);
    EXPECT_EQ(pick.on_screen, c.on_screen) << c.cursor.x << "," << c.cursor.y;
  }
}

TEST(FloorPick, ARayAlongTheFloorPicksNothing) {
  battle::floor_pick_input_t input = TopDown();
  D3DXMATRIX view, projection;
  // The eye looks horizontally from height 10 and the projection is orthographic, so the rays run
  // parallel to the floor at y = 0 and never meet it.
  const D3DXVECTOR3 eye(0.0f, 10.0f, 0.0f), at(0.0f, 10.0f, 10.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixOrthoLH(&projection, 1280.0f, 720.0f, 1.0f, 1000.0f);
  D3DXMatrixMultiply(&input.view_projection, &view, &projection);
  input.cursor = {640.0f, 360.0f};
  input.player = h_rect_t<int>{5, 5, 6, 6};
  const battle::floor_pick_t pick = battle::pick_floor(input);
  EXPECT_TRUE(std::isnan(pick.world.x));
  EXPECT_TRUE(std::isnan(pick.grid.x));
  EXPECT_EQ(pick.cell.x, kNone);
  EXPECT_EQ(pick.cell.y, kNone);
  EXPECT_EQ(pick.direction, -1);
  EXPECT_TRUE(std::isnan(pick.angle));
}

TEST(FloorPick, DebugLinesOfTwoRecords) {
  battle::floor_pick_t picked;
  picked.inside = true;
  picked.on_screen = true;
  picked.screen = {615.0f, 345.0f};
  picked.world = {-25.0f, 0.0f, 15.0f};
  picked.grid = {3.0f, 4.0f};
  picked.cell = {3, 4};
  picked.player_centre = {5.0f, 5.0f};
  picked.offset = {-2.0f, -1.0f};
  picked.rounded_offset = {-2, -1};
  picked.angle = 1.5707964f;
  picked.direction = 2;
  EXPECT_EQ(battle::pick_screen_text(picked), u"On Screen world(-25,0,15) screen(615,345)");
  // The shown grid is the internal one less 2 on both axes, and 67 is the cell index 4 * 16 + 3.
  // The angle prints in degrees, 1.5707964 as 90.
  EXPECT_EQ(battle::pick_grid_text(picked, kGrid, kGrid), u"grid(1,2) internal(3,4:67) offset(-2,-1) dir(90)");
  // Here the direction prints by name. The fourth turn number is left out when it is 0 and
  // appended as "-2" when it is 2.
  EXPECT_EQ(battle::pick_cell_text(picked, kGrid, kGrid, {3, 4, 5, 0}),
            u"grid(1,2) internal(3,4:67) offset(-2,-1) dir(East) turn(3:4:5)");

  // A default record has NaN positions and no cell. The missing cell prints unchanged, without the
  // shift by 2, and its index is -1.
  battle::floor_pick_t none;
  EXPECT_EQ(battle::pick_screen_text(none), u"OffScreen world(nan,nan,nan) screen(nan,nan)");
  EXPECT_EQ(battle::pick_grid_text(none, kGrid, kGrid), u"grid(nan,nan) internal(nan,nan:-1) offset(0,0) dir(nan)");
  EXPECT_EQ(battle::pick_cell_text(none, kGrid, kGrid, {1, 1, 7, 2}),
            u"grid(-2147483648,-2147483648) internal(-2147483648,-2147483648:-1) offset(0,0) dir(Unknown) "
            u"turn(1:1:7-2)");

  // Lower case "on screen" marks a position on the screen without the inside flag. The unrounded
  // grid values still print, but a cell outside the grid has index -1.
  none.on_screen = true;
  none.grid = {20.5f, 3.5f};  // rounds to (20, 4), outside the grid
  EXPECT_EQ(battle::pick_screen_text(none).substr(0, 9), u"on screen");
  EXPECT_EQ(battle::pick_grid_text(none, kGrid, kGrid), u"grid(18.5,1.5) internal(20.5,3.5:-1) offset(0,0) dir(nan)");
}

}  // namespace floor_pick_test
