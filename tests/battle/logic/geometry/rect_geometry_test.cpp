// Adjacency and corner distances of areas: one-cell and larger areas, the corner rule for wide
// areas, and areas off the floor measured without overflow.
#include "battle/logic/geometry/rect_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rect_geometry_test {
namespace {

namespace logic = tovrane::battle::logic;
using Area = tovrane::h_rect_t<int>;

// Areas are half open: the right and bottom edges lie one past the last cell, so cell (4, 4)
// becomes {4, 4, 5, 5} and a corner cell is found at right - 1, bottom - 1.
Area CellArea(int x, int y) { return {x, y, x + 1, y + 1}; }
// All four edges sit at the lowest int, so this area holds no cell, and both right - 1 and a plain
// difference to a floor coordinate would leave the int range.
constexpr Area kOffFloor = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};

TEST(RectGeometry, OneCellAreasAreAdjacentUpToOneStepDiagonalsIncluded) {
  EXPECT_TRUE(logic::is_adjacent_rect(CellArea(4, 4), CellArea(4, 4)));
  EXPECT_TRUE(logic::is_adjacent_rect(CellArea(4, 4), CellArea(5, 5)));
  EXPECT_TRUE(logic::is_adjacent_rect(CellArea(4, 4), CellArea(3, 4)));
  // Cells at x 4 and x 6 leave column 5 free, and a gap on one axis is enough to end adjacency
  // even where the rows agree.
  EXPECT_FALSE(logic::is_adjacent_rect(CellArea(4, 4), CellArea(6, 4)));
  EXPECT_FALSE(logic::is_adjacent_rect(CellArea(4, 4), CellArea(6, 6)));
}

TEST(RectGeometry, ACellBesideALargerAreaIsAdjacentEitherWayRound) {
  const Area square = {6, 6, 8, 8};  // x 6..7, y 6..7
  EXPECT_TRUE(logic::is_adjacent_rect(CellArea(5, 5), square));
  EXPECT_TRUE(logic::is_adjacent_rect(square, CellArea(5, 5)));
  EXPECT_TRUE(logic::is_adjacent_rect(CellArea(8, 8), square));
  // The square begins at x 6, so a cell at x 4 is two columns away although its row 5 touches the
  // square's first row.
  EXPECT_FALSE(logic::is_adjacent_rect(CellArea(4, 5), square));
  EXPECT_FALSE(logic::is_adjacent_rect(square, CellArea(4, 5)));
  EXPECT_FALSE(logic::is_adjacent_rect(CellArea(9, 7), square));
  // Two larger areas with one free column between them are not adjacent; touching ones are.
  EXPECT_TRUE(logic::is_adjacent_rect(square, {8, 2, 10, 6}));
  EXPECT_FALSE(logic::is_adjacent_rect(square, {9, 6, 11, 8}));
}

TEST(RectGeometry, DistancesMeasureToTheCornersOfAnArea) {
  const Area three_wide = {2, 0, 5, 1};  // x 2..4
  // The distance is the larger of the two axis distances, here 2 across and 0 down to the corner
  // (2, 0).
  EXPECT_EQ(logic::rect_distance({0, 0}, three_wide), 2);
  EXPECT_EQ(logic::rect_distance({3, 1}, three_wide), 1);
  // Beside the middle of a wide area the nearer corner counts, not the edge.
  const Area five_wide = {0, 0, 5, 1};
  // The corner cells are (0, 0) and (4, 0), both two columns from x 2, so the result is 2 although
  // the cell (2, 0) is only one step away.
  EXPECT_EQ(logic::rect_distance({2, 1}, five_wide), 2);
  EXPECT_EQ(logic::rect_distance_ex({0, 0}, CellArea(2, 3)), 5);
  EXPECT_EQ(logic::rect_distance_ex({2, 1}, five_wide), 3);
  EXPECT_EQ(logic::rect_cell_distance(CellArea(2, 3), {0, 0}), 3);
  EXPECT_EQ(logic::rect_cell_distance({0, 0, 2, 2}, {3, 0}), 2);  // to the corner (1, 0)
  EXPECT_EQ(logic::cell_distance({1, 7}, {4, 5}), 3);
}

TEST(RectGeometry, GapDistancesTakeTheNearestPairOfCorners) {
  EXPECT_EQ(logic::rect_gap_distance(CellArea(1, 1), CellArea(4, 3)), 3);
  // The corner rule holds for this pair too: the corners (0, 0) and (4, 0) are 2 away from (2, 1),
  // and swapping the arguments must not change that.
  EXPECT_EQ(logic::rect_gap_distance(CellArea(2, 1), {0, 0, 5, 1}), 2);
  EXPECT_EQ(logic::rect_gap_distance({0, 0, 5, 1}, CellArea(2, 1)), 2);
  EXPECT_EQ(logic::rect_gap_distance({0, 0, 2, 2}, {5, 3, 7, 5}), 4);  // (1, 1) to (5, 3)
  // This form sums the axes of the nearest corner pair: 3 + 2 = 5 here, and 4 + 2 = 6 for (1, 1)
  // to (5, 3) in the last check.
  EXPECT_EQ(logic::unit_rect_distance(CellArea(2, 3), CellArea(5, 1)), 5);
  EXPECT_EQ(logic::unit_rect_distance({0, 0, 2, 2}, CellArea(4, 0)), 3);
  EXPECT_EQ(logic::unit_rect_distance(CellArea(4, 0), {0, 0, 2, 2}), 3);
  EXPECT_EQ(logic::unit_rect_distance({0, 0, 2, 2}, {5, 3, 7, 5}), 6);
}

TEST(RectGeometry, AnAreaOffTheFloorMeasuresFarWithoutOverflow) {
  // INT32_MAX - INT32_MIN is 2^32 - 1, which does not fit an int, so the result has to stop at
  // INT32_MAX instead of wrapping to -1.
  EXPECT_EQ(logic::rect_distance({INT32_MAX, INT32_MAX}, kOffFloor), INT32_MAX);
  EXPECT_EQ(logic::rect_distance_ex({0, 0}, kOffFloor), INT32_MAX);
  EXPECT_EQ(logic::rect_gap_distance(kOffFloor, CellArea(3, 3)), INT32_MAX);
  EXPECT_EQ(logic::unit_rect_distance({INT32_MAX - 1, 0, INT32_MAX, 1}, kOffFloor), INT32_MAX);
  EXPECT_EQ(logic::cell_distance({INT32_MIN, 0}, {INT32_MAX, 0}), INT32_MAX);
  EXPECT_FALSE(logic::is_adjacent_rect(kOffFloor, CellArea(0, 0)));
  // With wrapped arithmetic INT32_MAX and INT32_MIN would be one step apart and could pass as
  // neighbours.
  EXPECT_FALSE(logic::is_adjacent_rect({INT32_MAX - 1, 0, INT32_MAX, 1}, kOffFloor));
}

TEST(RectGeometry, VectorsGiveLengthAndAngleInSinglePrecision) {
  // 3, 4 and 5 are exact in float, so the length is compared exactly, while the angle below gets a
  // tolerance.
  EXPECT_EQ(logic::vec2_length(3.0f, 4.0f), 5.0f);
  const logic::polar_t polar = logic::vec2_to_polar(0.0f, -2.0f);
  EXPECT_FLOAT_EQ(polar.angle, -1.5707964f);
  EXPECT_EQ(polar.length, 2.0f);
  // A NaN component has to reach the length, so that a caller can detect it there.
  EXPECT_TRUE(std::isnan(logic::vec2_to_polar(std::numeric_limits<float>::quiet_NaN(), 1.0f).length));
}

}  // namespace
}  // namespace rect_geometry_test
