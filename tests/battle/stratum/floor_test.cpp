// The floor object's construction on hand-made maps: room rectangles and exit cells, the room
// queries of the holder, and a second build that keeps the first floor.
#include "battle/stratum/floor.h"

#include <gtest/gtest.h>

#include "battle/stratum/hand_map.h"

namespace floor_test {

using namespace tovrane::stratum;

namespace {

using test_support::HandMap;
using tovrane::h_rect_t;

// Room 4 has no cell; room 1 lists one exit twice and one outside the grid.
rogue_generator FourRooms() {
  // The grid is 10 wide, so (3,1) is index 13, (4,1) is 14 and the passage off the floor at (4,2)
  // is 24. The four entries of the second list make four rooms, whether or not their digit is
  // drawn.
  return HandMap({"##########",  //
                  "#11..22#3#",  //
                  "#11#:22#3#",  //
                  "##########"},
                 {{{{3, 1}, {99, 1}, {3, 1}}}, {{{4, 1}}}, {}, {{{0, 0}}}});
}

class Floor : public ::testing::Test {
 protected:
  test_support::GridGlobalsGuard guard_;
};

// Rectangles are half open: room 1 fills columns and rows 1 to 2 and gives {1, 1, 3, 3}. A room
// without cells keeps an all-zero rectangle.
TEST_F(Floor, RoomsGetTheirRectanglesAndSortedExitCells) {
  floor_holder_t holder;
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, FourRooms()));
  const floor_t& floor = *holder.floor;
  EXPECT_EQ(floor.roomCount, 4);
  EXPECT_EQ(floor.roomRects, (std::vector<h_rect_t<int>>{{1, 1, 3, 3}, {5, 1, 7, 3}, {8, 1, 9, 3}, {0, 0, 0, 0}}));
  ASSERT_EQ(floor.exitCells.size(), 4u);
  // The exit at x = 99 is dropped, where y * 10 + x would have given 109, past the last cell. The
  // repeated exit is kept twice.
  EXPECT_EQ(floor.exitCells[0], (std::vector<grid_no>{grid_no{13}, grid_no{13}}));
  EXPECT_EQ(floor.exitCells[1], (std::vector<grid_no>{grid_no{14}}));
  EXPECT_TRUE(floor.exitCells[2].empty());
  // An exit cell is not checked for its kind: (0,0) is a wall and is still listed.
  EXPECT_EQ(floor.exitCells[3], (std::vector<grid_no>{grid_no{0}}));
  EXPECT_EQ(floor.currentRoom, -1);
  EXPECT_EQ(floor.changed, 1);
}

struct room_of_cell_case {
  const char* name;
  // The expected room counts from 0, one less than the digit in the picture, and -1 stands for no
  // room.
  std::int32_t index, room;
};
class RoomOfCell : public Floor, public ::testing::WithParamInterface<room_of_cell_case> {};

TEST_P(RoomOfCell, GivesTheRoomIndexOfRoomCellsOnly) {
  floor_holder_t holder;
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, FourRooms()));
  EXPECT_EQ(room_index_of_cell(holder, GetParam().index), GetParam().room);
}
// Index 18 is (8,1), a cell of room 3, so the answer is 2. Index 40 is the first past the 10 x 4
// cells.
INSTANTIATE_TEST_SUITE_P(Cases, RoomOfCell,
                         ::testing::Values(room_of_cell_case{"RoomThree", 18, 2}, room_of_cell_case{"RoomOne", 11, 0},
                                           room_of_cell_case{"Passage", 14, -1}, room_of_cell_case{"OffFloorPassage", 24, -1},
                                           room_of_cell_case{"WallWithRoomZero", 0, -1}, room_of_cell_case{"None", -1, -1},
                                           room_of_cell_case{"AtCellCount", 40, -1}, room_of_cell_case{"FarPast", 1 << 30, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Floor, RoomQueriesPastTheRoomCountAnswerEmpty) {
  floor_holder_t holder;
  // The holder has no floor yet, and the query still has to return a valid reference to an empty
  // list.
  EXPECT_TRUE(room_exit_cells(holder, 0).empty());
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, FourRooms()));
  EXPECT_EQ(room_rect(holder, 1), (h_rect_t<int>{5, 1, 7, 3}));
  EXPECT_EQ(room_rect(holder, 4), (h_rect_t<int>{0, 0, 0, 0}));
  EXPECT_EQ(room_rect(holder, -1), (h_rect_t<int>{0, 0, 0, 0}));
  EXPECT_EQ(room_exit_cells(holder, 1), (std::vector<grid_no>{grid_no{14}}));
  EXPECT_TRUE(room_exit_cells(holder, 4).empty());
  // The result is a reference, so queries out of range share one empty list that outlives the
  // call.
  EXPECT_EQ(&room_exit_cells(holder, 4), &room_exit_cells(holder, 99));
}

// The second map is well formed, so the refusal comes from the holder being occupied. The grid
// size is global: with a width of 3, cell (1,1) of the first floor would turn from index 11 into
// 4.
TEST_F(Floor, ASecondBuildKeepsTheFirstFloorAndTheGridSize) {
  floor_holder_t holder;
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, FourRooms()));
  const floor_t* const first = holder.floor.get();
  EXPECT_FALSE(build_stratum(holder, nullptr, nullptr, HandMap({"###", "#1#", "###"}, {{}})));
  EXPECT_EQ(holder.floor.get(), first);
  EXPECT_EQ(holder.back_references[2], first);
  EXPECT_EQ(grid_width, 10);
  EXPECT_EQ(grid_height, 4);
  EXPECT_EQ(grid_cell_count, 40);
}

}  // namespace

}  // namespace floor_test
