// Range offsets cut down to the cells a unit on a floor reaches: void cells, straight steps,
// walls beside the unit, the unit's room or passage, and the connection flood.
#include "battle/logic/range/range_cells.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "battle/logic/range/range_fixture.h"
#include "battle/logic/support/ascii_floor.h"

namespace range_cells_test {
namespace {

namespace logic = tovrane::battle::logic;
using Cell = tovrane::horizontal_t<int>;
using CellList = logic::range_cell_list;

logic::rangeinf_t Entry(std::uint32_t flags) {
  logic::rangeinf_t entry;
  entry.range_id = 1;
  entry.size = 1;
  entry.flags = flags;
  return entry;
}

CellList InRows(CellList cells) {
  std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return cells;
}

tovrane::h_rect_t<int> At(std::int32_t x, std::int32_t y, std::int32_t size = 1) { return {x, y, x + size, y + size}; }

// Every offset of the square of the radius around the origin but the origin.
logic::offset_list Square(std::int32_t radius) {
  logic::offset_list offsets;
  for (std::int32_t dy = -radius; dy <= radius; ++dy) {
    for (std::int32_t dx = -radius; dx <= radius; ++dx) {
      if (dx != 0 || dy != 0) offsets.push_back({dx, dy});
    }
  }
  logic::sort_distinct(offsets);
  return offsets;
}

class RangeCells : public ::testing::Test {
 protected:
  void Floor(std::vector<std::string> rows) { ASSERT_TRUE(test_support::BuildAsciiFloor(holder_, std::move(rows))); }
  CellList Cut(const logic::offset_list& offsets, std::uint32_t flags, const tovrane::h_rect_t<int>& unit,
               std::int32_t first_cell_rule = 0) {
    const logic::rangeinf_t entry = Entry(flags);
    return logic::range_cells_on_floor(offsets, &entry, holder_.floor.get(), unit, std::nullopt, first_cell_rule);
  }

  test_support::GridGlobalsGuard globals_;
  tovrane::stratum::floor_holder_t holder_;
};

const std::vector<std::string> two_rooms = {
    "##########",
    "#111#2222#",
    "#111.2222#",
    "#111#2222#",
    "##.#######",
    "##.......#",
    "##########",
};

TEST_F(RangeCells, WithoutAFloorFlagTheOffsetsAreMovedOnly) {
  Floor(two_rooms);
  const logic::offset_list offsets = {{-1, -1}, {5, 0}, {0, 9}};
  EXPECT_EQ(Cut(offsets, 0x1500, At(2, 2)), (CellList{{1, 1}, {7, 2}, {2, 11}}));
  EXPECT_EQ(logic::range_cells_on_floor(offsets, nullptr, holder_.floor.get(), At(2, 2), std::nullopt, 0),
            (CellList{{1, 1}, {7, 2}, {2, 11}}));
  // A partner's cell joins the list in its row.
  EXPECT_EQ(logic::range_cells_on_floor(offsets, nullptr, holder_.floor.get(), At(2, 2), Cell{4, 1}, 1),
            (CellList{{1, 1}, {4, 1}, {7, 2}, {2, 11}}));
}

TEST_F(RangeCells, AFloorCutDropsVoidCellsNearestFirst) {
  Floor(two_rooms);
  const CellList cells = Cut({{0, -1}, {2, 0}, {1, 0}, {0, -2}, {3, 0}}, 0x200, At(2, 2));
  EXPECT_EQ(cells, (CellList{{2, 1}, {3, 2}, {4, 2}, {5, 2}}));  // (2, 0) is a wall
}

TEST_F(RangeCells, TheRoomRuleKeepsTheUnitsRoomOnly) {
  Floor(two_rooms);
  const CellList cells = Cut(Square(3), 0x600, At(2, 2));
  EXPECT_EQ(InRows(cells), (CellList{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
  EXPECT_TRUE(cells.front().x == 2 || cells.front().y == 2);  // orthogonal neighbours come first
}

TEST_F(RangeCells, TheRoomRuleInAPassageKeepsTheCellsConnectedToTheUnit) {
  Floor(two_rooms);
  // The row of the passage and a cell of room 2 (5, 3) beyond the wall above it.
  logic::offset_list offsets = {{-3, 0}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {3, 0}, {0, -2}};
  logic::sort_distinct(offsets);
  EXPECT_EQ(Cut(offsets, 0x600, At(5, 5)), (CellList{{2, 5}, {3, 5}, {4, 5}, {6, 5}, {7, 5}, {8, 5}}));
}

TEST_F(RangeCells, StraightStepsStopWhereAStepIsBlocked) {
  Floor({"#########", "##..#...#", "#########"});
  const logic::offset_list left = {{-6, 0}, {-5, 0}, {-4, 0}, {-3, 0}, {-2, 0}, {-1, 0}};
  // The wall at (4, 1) is reached in one step from (5, 1); (3, 1) beyond it is not.
  EXPECT_EQ(Cut(left, 0x800, At(7, 1)), (CellList{{6, 1}, {5, 1}, {4, 1}}));
}

TEST_F(RangeCells, ConnectedStraightStepsGoThroughListedCellsOnly) {
  Floor({"#######", "#.....#", "#.....#", "#.....#", "#######"});
  EXPECT_EQ(Cut({{2, 0}}, 0x800, At(1, 2)), (CellList{{3, 2}}));
  EXPECT_TRUE(Cut({{2, 0}}, 0x900, At(1, 2)).empty());
  EXPECT_EQ(Cut({{1, 0}, {2, 0}}, 0x900, At(1, 2)), (CellList{{2, 2}, {3, 2}}));
  // The unit's own cell fails the walk: the first-cell rule keeps it and cuts after it.
  EXPECT_TRUE(Cut({{0, 0}, {1, 0}}, 0x900, At(1, 2)).empty());
  EXPECT_EQ(Cut({{0, 0}, {1, 0}}, 0x900, At(1, 2), 1), (CellList{{1, 2}}));
}

TEST_F(RangeCells, TheConnectionFloodKeepsCellsJoinedToTheUnit) {
  Floor({"#######", "#.....#", "#.....#", "#.....#", "#######"});
  EXPECT_EQ(Cut({{1, 0}, {3, 0}}, 0x300, At(1, 2)), (CellList{{2, 2}}));
  EXPECT_EQ(Cut({{1, 0}, {3, 0}, {2, -1}}, 0x300, At(1, 2)), (CellList{{3, 1}, {2, 2}, {4, 2}}));
  // A cell on the unit counts only through a neighbour, unless the first-cell rule takes it.
  EXPECT_TRUE(Cut({{0, 0}}, 0x300, At(1, 2)).empty());
  EXPECT_EQ(Cut({{0, 0}}, 0x300, At(1, 2), 1), (CellList{{1, 2}}));
  // A larger unit's own cells touch each other.
  EXPECT_EQ(Cut({{1, 1}, {2, 0}}, 0x300, At(1, 1, 2)), (CellList{{3, 1}, {2, 2}}));
}

TEST_F(RangeCells, WallsBesideTheUnitComeBack) {
  Floor({"#####", "#...#", "#...#", "#####"});
  const logic::offset_list ring = Square(1);
  logic::offset_list with_far_wall = ring;
  with_far_wall.push_back({2, -1});  // the wall (3, 0), two cells away
  logic::sort_distinct(with_far_wall);
  EXPECT_EQ(InRows(Cut(ring, 0x200, At(1, 1))), (CellList{{2, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(InRows(Cut(with_far_wall, 0x8200, At(1, 1))),
            (CellList{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
}

TEST_F(RangeCells, CellsOffTheFloorAndWithoutAFloorAreVoidWalls) {
  Floor({"###", "#.#", "###"});
  EXPECT_TRUE(Cut({{-5, 0}, {40, 40}}, 0x200, At(1, 1)).empty());
  const logic::rangeinf_t walls = Entry(0x8200);
  EXPECT_EQ(logic::range_cells_on_floor({{1, 0}, {9, 0}}, &walls, nullptr, At(1, 1), std::nullopt, 0),
            (CellList{{2, 1}}));
}

TEST_F(RangeCells, FarOffsetsAndAUnitWithoutACellNeitherOverflowNorHang) {
  Floor(two_rooms);
  const logic::offset_list far = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}};
  for (const std::uint32_t flags : {0x0u, 0x200u, 0x900u, 0x8f00u, 0x600u}) {
    EXPECT_LE(Cut(far, flags, At(2, 2)).size(), 3u) << flags;
    EXPECT_LE(Cut(far, flags, tovrane::stratum::unset_rect).size(), 3u) << flags;
    EXPECT_LE(Cut(Square(2), flags, {INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX}).size(), 24u) << flags;
  }
}

}  // namespace
}  // namespace range_cells_test
