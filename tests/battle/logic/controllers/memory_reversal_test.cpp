// The memory reversal of a computer controller on a 10 x 8 grid: its trail becomes the
// neighbour cells it did not remember, its exit memory the exits it did not remember.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <vector>

#include "battle/logic/records/logic_types.h"

namespace {

namespace logic = tovrane::battle::logic;
namespace stratum = tovrane::stratum;
using cells_t = std::deque<std::int32_t>;

class MemoryReversal : public testing::Test {
 protected:
  // The grid sizes are globals shared with other tests, so the old values are saved here and put
  // back in TearDown.
  void SetUp() override {
    saved_ = {stratum::grid_width, stratum::grid_height, stratum::grid_cell_count};
    stratum::grid_width = 10;
    stratum::grid_height = 8;
    stratum::grid_cell_count = 80;
  }
  void TearDown() override {
    stratum::grid_width = saved_[0];
    stratum::grid_height = saved_[1];
    stratum::grid_cell_count = saved_[2];
  }
  static std::vector<std::vector<stratum::grid_no>> Rooms(const std::vector<std::vector<std::int32_t>>& rooms) {
    std::vector<std::vector<stratum::grid_no>> table;
    for (const auto& exits : rooms) {
      table.emplace_back();
      for (const std::int32_t exit : exits) table.back().push_back(static_cast<stratum::grid_no>(exit));
    }
    return table;
  }

  std::array<std::int32_t, 3> saved_{};
  logic::ai_t ai;
};

// A cell index is y * 10 + x, so {4, 4} is cell 44. The neighbours start at 34, in the row of
// lower y, and go round by 35 and 45 to 33. The first call starts with an empty trail and so
// yields all eight.
TEST_F(MemoryReversal, InTheMiddleTheTrailBecomesTheUnrememberedNeighboursInDirectionOrder) {
  ai.goal_cell = 17;
  ai.reverse_memory({}, {4, 4});
  EXPECT_EQ(ai.trail, (cells_t{34, 35, 45, 55, 54, 53, 43, 33}));
  EXPECT_EQ(ai.goal_cell, -1);

  ai.trail = {35, 12, 53};  // 12 is no neighbour: it is forgotten
  ai.reverse_memory({}, {4, 4});
  EXPECT_EQ(ai.trail, (cells_t{34, 45, 55, 54, 43, 33}));
}

TEST_F(MemoryReversal, InTheCornerOutsideNeighboursCountAsNoCell) {
  // Only 1, 11 and 10 lie on the grid. The other five directions still hold their places as -1.
  ai.reverse_memory({}, {0, 0});
  EXPECT_EQ(ai.trail, (cells_t{-1, -1, 1, 11, 10, -1, -1, -1}));

  // A remembered -1 removes every outside neighbour at once, and 10 removes itself, which leaves 1
  // and 11.
  ai.trail = {10, -1};
  ai.reverse_memory({}, {0, 0});
  EXPECT_EQ(ai.trail, (cells_t{1, 11}));
}

TEST_F(MemoryReversal, TheExitMemoryBecomesEveryUnrememberedExitRoomByRoom) {
  const auto rooms = Rooms({{3, 7}, {7, 20}, {}, {41}});
  ai.reverse_memory(rooms, {4, 4});
  EXPECT_EQ(ai.exit_memory, (cells_t{3, 7, 7, 20, 41}));  // an exit of two rooms comes twice

  // Remembering 7 removes both of its occurrences, in the first and in the second room.
  ai.exit_memory = {20, 7};
  ai.reverse_memory(rooms, {4, 4});
  EXPECT_EQ(ai.exit_memory, (cells_t{3, 41}));
}

TEST_F(MemoryReversal, AUnitWithoutACellGetsNoCellsAround) {
  ai.reverse_memory({}, {stratum::grid_none, stratum::grid_none});
  // The parentheses matter: they make eight entries of -1, whereas braces would make the two
  // entries 8 and -1.
  EXPECT_EQ(ai.trail, cells_t(8, -1));
}

}  // namespace
