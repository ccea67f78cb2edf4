// The floor grid's helpers over a 10 x 8 grid, and the cell queries over a small floor.
#include "battle/stratum/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "battle/stratum/floor.h"
#include "support/test_names.h"

namespace grid_test {

using namespace tovrane::stratum;

namespace {

using tovrane::h_rect_t;
using tovrane::horizontal_t;

// The value that marks a coordinate as belonging to no cell, with the type of a coordinate.
constexpr std::int32_t kNoCell = grid_none;
const float nan_f = std::numeric_limits<float>::quiet_NaN();

// The helpers read the grid size from globals, so the fixture sets them and puts the old values
// back. A test that builds a floor overwrites them again, and TearDown covers that too.
class Grid : public testing::Test {
 protected:
  void SetUp() override {
    saved_[0] = grid_width;
    saved_[1] = grid_height;
    saved_[2] = grid_cell_count;
    grid_width = 10;
    grid_height = 8;
    // The count has to equal width times height, because the index checks rely on it.
    grid_cell_count = 80;
  }
  void TearDown() override {
    grid_width = saved_[0];
    grid_height = saved_[1];
    grid_cell_count = saved_[2];
  }
  // Width, height and cell count, in that order.
  std::int32_t saved_[3] = {};
};

// Compares two floats, NaN equal to NaN.
bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// One row of the table: a name, a call and the numbers it should give. Points, vectors and
// directions are all flattened into a list of doubles so that a single test body can compare them.
struct GridCase {
  std::string name;
  // A function rather than a finished value, because the table is built before SetUp has set the
  // 10 x 8 grid. Evaluated there, the helpers would see another grid size.
  std::function<std::vector<double>()> actual;
  std::vector<double> expected;  // NaN matches NaN
};
// Without this, GoogleTest would print the case as raw bytes in a failure message.
void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class GridHelpers : public Grid, public testing::WithParamInterface<GridCase> {};

// Both sides are narrowed to float before the comparison. An expected value written in double then
// rounds the same way as the helper's float result.
TEST_P(GridHelpers, Answer) {
  const std::vector<double> actual = GetParam().actual();
  // A length mismatch has to stop the test here, since the loop uses one index for both lists.
  ASSERT_EQ(actual.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_TRUE(Same(static_cast<float>(actual[i]), static_cast<float>(GetParam().expected[i])))
        << "value " << i << ": " << actual[i];
}

// These adapters turn a result into the list form of GridCase. A 32-bit integer fits a double
// exactly, so the value for no cell is not altered by the conversion.
std::vector<double> Point(horizontal_t<int> p) { return {double(p.x), double(p.y)}; }
std::vector<double> FPoint(grid_fpoint p) { return {p.x, p.y}; }
std::vector<double> World(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }

// A cell is 5 world units wide, and z falls as y grows: (0,0) lies at x = -25, z = 15 and (9,7) at
// x = 20, z = -20. Centres are in cell coordinates of half-open rectangles: {2, 3, 6, 5} holds
// columns 2 to 5, so its centre is 3.5. Directions run clockwise from 0 for up in steps of 45
// degrees, and halves round to even: 1.5 steps and 2.5 steps both give 2. The smallest integer is
// a multiple of 8, so turning by it changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridHelpers,
    testing::Values(
        GridCase{"index left of the grid", [] { return std::vector<double>{double(grid_index({-1, 0}))}; }, {-1}},
        GridCase{"index right of the grid", [] { return std::vector<double>{double(grid_index({10, 0}))}; }, {-1}},
        GridCase{"index below the grid", [] { return std::vector<double>{double(grid_index({0, 8}))}; }, {-1}},
        GridCase{"index of none", [] { return std::vector<double>{double(grid_index({kNoCell, 0}))}; }, {-1}},
        GridCase{"index of the last cell", [] { return std::vector<double>{double(grid_index_xy(9, 7))}; }, {79}},
        GridCase{"cell of index -1", [] { return Point(grid_cell_from_index(-1)); }, {double(kNoCell), double(kNoCell)}},
        GridCase{"cell of the cell count", [] { return Point(grid_cell_from_index(80)); }, {double(kNoCell), double(kNoCell)}},
        GridCase{"cell of index 23", [] { return Point(grid_cell_from_index(23)); }, {3, 2}},
        GridCase{"float point of none", [] { return FPoint(grid_point_to_float({kNoCell, 4})); }, {NAN, 4}},
        GridCase{"ties to even", [] { return Point(float_to_grid_point({2.5f, -0.5f})); }, {2, 0}},
        GridCase{"NaN to none", [] { return Point(float_to_grid_point({nan_f, 3.49f})); }, {double(kNoCell), 3}},
        GridCase{"centre of one cell", [] { return FPoint(grid_rect_center({2, 3, 3, 4})); }, {2, 3}},
        GridCase{"centre of a wide rectangle", [] { return FPoint(grid_rect_center({2, 3, 6, 5})); }, {3.5, 3.5}},
        GridCase{"centre of an unset rectangle", [] { return FPoint(grid_rect_center(unset_rect)); }, {NAN, NAN}},
        GridCase{"midpoint of equal rectangles", [] { return FPoint(grid_rects_midpoint({2, 3, 6, 5}, {2, 3, 6, 5})); },
                 {3.5, 3.5}},
        GridCase{"midpoint of two cells", [] { return FPoint(grid_rects_midpoint({1, 1, 2, 2}, {4, 1, 5, 2})); }, {2.5, 1}},
        GridCase{"world of the first cell", [] { return World(fpoint_to_world({0, 0})); }, {-25, 0, 15}},
        GridCase{"world of the last cell", [] { return World(fpoint_to_world({9, 7})); }, {20, 0, -20}},
        GridCase{"world at a height", [] { return World(fpoint_to_world_at_height({0, 0}, 2.0f)); }, {-25, 2, 15}},
        GridCase{"world at no height", [] { return World(fpoint_to_world_at_height({0, 0}, nan_f)); }, {-25, 0, 15}},
        GridCase{"world of a rectangle", [] { return World(grid_to_world({0, 0, 1, 1})); }, {-25, 0, 15}},
        GridCase{"world of no index", [] { return World(grid_index_to_world(-1)); }, {NAN, 0, NAN}},
        GridCase{"yaw of nothing", [] { return std::vector<double>{yaw_of_vector({0, 0, 0})}; }, {NAN}},
        GridCase{"yaw up", [] { return std::vector<double>{yaw_of_vector({0, 5, 1})}; }, {0}},
        GridCase{"yaw right", [] { return std::vector<double>{yaw_of_vector({1, 0, 0})}; }, {1.5707964f}},
        GridCase{"yaw down", [] { return std::vector<double>{yaw_of_vector({0, 0, -1})}; },
                 {std::atan2(1.0f, 0.0f) + 1.5707964f}},
        GridCase{"rotate past 7", [] { return std::vector<double>{double(rotate_direction8(7, 1))}; }, {0}},
        GridCase{"rotate below 0", [] { return std::vector<double>{double(rotate_direction8(0, -1))}; }, {7}},
        GridCase{"rotate a full turn twice", [] { return std::vector<double>{double(rotate_direction8(0, 16))}; }, {0}},
        GridCase{"rotate back three", [] { return std::vector<double>{double(rotate_direction8(1, -3))}; }, {6}},
        GridCase{"rotate no direction", [] { return std::vector<double>{double(rotate_direction8(8, 0))}; }, {-1}},
        GridCase{"rotate by the smallest turn", [] { return std::vector<double>{double(rotate_direction8(3, INT32_MIN))}; },
                 {3}},
        GridCase{"offset of 8", [] { return std::vector<double>{double(dir_offset(8).dx), double(dir_offset(8).dy)}; },
                 {0, 0}},
        GridCase{"offset of -1", [] { return std::vector<double>{double(dir_offset(-1).dx), double(dir_offset(-1).dy)}; },
                 {0, 0}},
        GridCase{"offset up right", [] { return std::vector<double>{double(dir_offset(1).dx), double(dir_offset(1).dy)}; },
                 {1, -1}},
        GridCase{"unit vector down left",
                 [] { return std::vector<double>{dir_unit_vector(5).dx, dir_unit_vector(5).dy}; },
                 {-1.0f / std::sqrt(2.0f), 1.0f / std::sqrt(2.0f)}},
        GridCase{"unit vector of 9", [] { return std::vector<double>{dir_unit_vector(9).dx, dir_unit_vector(9).dy}; },
                 {0, 0}},
        GridCase{"angle up", [] { return std::vector<double>{double(angle_to_direction(0.0f))}; }, {0}},
        GridCase{"angle right", [] { return std::vector<double>{double(angle_to_direction(1.5707964f))}; }, {2}},
        GridCase{"angle below zero", [] { return std::vector<double>{double(angle_to_direction(-0.78539819f))}; }, {7}},
        GridCase{"angle two turns on", [] { return std::vector<double>{double(angle_to_direction(15.707964f))}; }, {4}},
        GridCase{"angle just short of a turn", [] { return std::vector<double>{double(angle_to_direction(6.2831f))}; },
                 {0}},
        GridCase{"angle half way to even", [] { return std::vector<double>{double(angle_to_direction(0.39269909f))}; },
                 {0}},
        GridCase{"angle half way down to even",
                 [] { return std::vector<double>{double(angle_to_direction(1.9634955f))}; }, {2}},
        GridCase{"angle half way up to even", [] { return std::vector<double>{double(angle_to_direction(1.1780972f))}; },
                 {2}},
        GridCase{"angle NaN", [] { return std::vector<double>{double(angle_to_direction(nan_f))}; }, {-1}},
        GridCase{"angle infinite",
                 [] { return std::vector<double>{double(angle_to_direction(std::numeric_limits<float>::infinity()))}; },
                 {-1}},
        GridCase{"vector directions",
                 [] {
                   // The vector is in grid terms, with y growing downwards, so (0, -1) is up, and
                   // its length does not matter. (2, 1) points about 117 degrees clockwise from
                   // up, which is 2.6 steps of 45 and rounds to 3, down right.
                   return std::vector<double>{double(direction_of(0.0, -1.0)), double(direction_of(1.0, 0.0)),
                                              double(direction_of(1.0, 1.0)), double(direction_of(-1.0, -1.0)),
                                              double(direction_of(2.0, 1.0)), double(direction_of(-3.0, 0.0))};
                 },
                 {0, 2, 3, 7, 3, 6}},
        GridCase{"vector of no direction",
                 [] {
                   // A zero vector has no angle and a NaN cannot be rounded to a step, so both
                   // answer -1, the same as an invalid direction.
                   return std::vector<double>{double(direction_of(0.0, 0.0)),
                                              double(direction_of(std::nan(""), 1.0))};
                 },
                 {-1, -1}}),
    test_support::ByName());

TEST_F(Grid, CellQueriesOverAFloor) {
  // A 4 x 3 map: a passage at (1, 1), room 1 at (2, 1), a default wall elsewhere.
  floor_holder_t holder;
  // The floor comes from a hand-written generator instead of HandMap. Building it sets the grid
  // globals to 4 x 3 in place of the fixture's 10 x 8, and the queries below rely on that.
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, [](ROGUE::CRogueMap& map) {
    map.tipW = 4;
    map.tipH = 3;
    // The list has to hold tipW * tipH cells, here 12, before single ones are replaced.
    map.tips.assign(12, cell_t{});
    // Index 5 is 1 * 4 + 1, cell (1,1). The third value is the room number, -1 for a passage, and
    // the fourth puts the cell on the floor.
    map.tips[5] = {0, cell_passage, -1, 1, 0, {0, 0}};
    map.tips[6] = {0, cell_room, 1, 1, 0, {0, 0}};
  }));
  const floor_t& floor = *holder.floor;
  // The pair is the room index counted from 0 and the cell's index. A passage has no room but
  // still reports its cell, and room number 1 comes back as 0.
  EXPECT_EQ(grid_room_at(floor, {1, 1}), std::make_pair(-1, grid_no{5}));
  EXPECT_TRUE(grid_cell_is_passage(floor, {1, 1}));
  EXPECT_EQ(grid_room_at(floor, {2, 1}), std::make_pair(0, grid_no{6}));
  EXPECT_FALSE(grid_cell_is_passage(floor, {2, 1}));
  EXPECT_EQ(grid_room_at(floor, {0, 0}).first, -1);
  EXPECT_FALSE(grid_cell_is_passage(floor, {0, 0}));
  // Off the grid both halves are none. Without a range check, (-1, 0) would become index -1 and
  // read before the first cell.
  EXPECT_EQ(grid_room_at(floor, {-1, 0}), std::make_pair(-1, grid_no_none));
  EXPECT_FALSE(grid_cell_is_passage(floor, {4, 0}));
  // Even a position that is no cell yields a cell to read, and its room is -1, so callers can look
  // at the fields without testing first.
  EXPECT_EQ(cell_at(floor, {kNoCell, kNoCell}).room, -1);
}

}  // namespace

}  // namespace grid_test
