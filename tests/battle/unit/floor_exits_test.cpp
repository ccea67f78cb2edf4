// The battle system's floor exit among the traps, by exit type and in several orders, and its
// barrier and blocking-unit cell lists.
#include <gtest/gtest.h>

#include "battle/stratum/hand_map.h"
#include "battle/stratum/grid.h"
#include "battle/unit/lower_fixture.h"

namespace {

using unit_test::kExit;

// Builds traps from a small btUnit table, one to a cell along row 1, and asks find_floor_exit
// which one it picks. The record's master decides whether a trap counts as an exit at all, and its
// no carries the exit type that ranks it. The last test uses the same table for a barrier record
// and for units on an 8 by 8 grid.
class FloorExits : public unit_test::LowerTest {
 protected:
  void SetUp() override {
    LowerTest::SetUp();
    WriteTable("btUnit", test_support::Fld1(76, {
        test_support::FldRecord(76).Set(0, kExit).Set(12, 12).Set(20, 2), test_support::FldRecord(76).Set(0, kNotExit).Set(12, 3),
        test_support::FldRecord(76).Set(0, kBarrier).Set(12, 3), test_support::FldRecord(76).Set(0, unit_test::kObjectUnit).Set(16, 1)
            .Set<std::uint8_t>(70, 0x02), test_support::FldRecord(76).Set(0, unit_test::kPlainUnit).Set(16, 1)}));
    // Comes after the write, so that lookups read the rows above and not those LowerTest::SetUp
    // wrote under the same table name.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
  }
  // A trap of the record on its own cell (one per call, left to right) with the exit type.
  std::shared_ptr<unit_test::ltrap_t> Trap(std::uint32_t type, std::int32_t master = kExit) {
    auto record = Record(master, {next_x_++, 1});
    // Exit types have the top bit set, so they turn negative here; the tests cast back to unsigned
    // before comparing.
    record.no = static_cast<std::int32_t>(type);
    auto trap = std::make_shared<unit_test::ltrap_t>(record);
    system.cells.add(trap);
    return trap;
  }
  static constexpr std::int32_t kNotExit = 0x32, kBarrier = 1015;
  std::int32_t next_x_ = 0;
};

TEST_F(FloorExits, ExitTypesInSeveralOrders) {
  struct exit_case_t {
    std::vector<std::uint32_t> types;  // left to right, the walk's order
    std::int32_t chosen;               // index of the chosen trap, -1 none
  };
  for (const exit_case_t& test : {
           // Among equal types the later trap wins, so two of type 1 give index 1, while type 2 is
           // kept against a later 1. In the last case neither trap is chosen: 4 is no usable type,
           // and 7 lacks the top bit that the chosen types have.
           exit_case_t{{0x80000001u}, 0},
           exit_case_t{{0x80000001u, 0x80000002u, 0x80000001u}, 1},  // 1 never replaces 2
           exit_case_t{{0x80000002u, 0x80000001u}, 0},
           exit_case_t{{0x80000001u, 0x80000001u}, 1},
           exit_case_t{{0x80000002u, 0x80000005u, 0x80000002u}, 1},  // the walk stops at 5
           exit_case_t{{0x80000003u, 0x80000007u}, 0},
           exit_case_t{{0x80000004u, 7u}, -1},
       }) {
    // Traps left from the case before would still be walked and could be chosen.
    system.cells = {};
    next_x_ = 0;
    std::vector<std::shared_ptr<unit_test::ltrap_t>> traps;
    for (const std::uint32_t type : test.types) traps.push_back(Trap(type));
    const tovrane::battle::floor_exit_t found = system.find_floor_exit();
    const std::string label = std::to_string(test.types.size()) + " traps, case " + std::to_string(test.chosen);
    if (test.chosen < 0) {
      EXPECT_EQ(found.trap, nullptr) << label;
      EXPECT_EQ(found.kind, -1) << label;
      continue;
    }
    EXPECT_EQ(found.trap, traps[static_cast<std::size_t>(test.chosen)]) << label;
    EXPECT_EQ(found.kind, 4) << label;
    EXPECT_EQ(static_cast<std::uint32_t>(found.type), test.types[static_cast<std::size_t>(test.chosen)]) << label;
  }
}

TEST_F(FloorExits, OnlyExitRecordsCountAndTheCriteriaPassThrough) {
  Trap(0x80000003u, kNotExit);
  // With no exit on the floor the criteria come back as given, kind 9 and type 3, although the
  // trap has an exit type. Once an exit is found, kind becomes 4 while value and flag keep what
  // was passed in.
  const tovrane::battle::floor_exit_t none = system.find_floor_exit({9, 3, 17, true});
  EXPECT_EQ(none.trap, nullptr);
  EXPECT_EQ(none.kind, 9);
  EXPECT_EQ(none.type, 3);
  const auto exit = Trap(0x80000001u);
  const tovrane::battle::floor_exit_t found = system.find_floor_exit({9, 3, 17, true});
  EXPECT_EQ(found.trap, exit);
  EXPECT_EQ(found.kind, 4);
  EXPECT_EQ(found.value, 17);
  EXPECT_TRUE(found.flag);
}

TEST_F(FloorExits, BarrierAndBlockingCells) {
  test_support::GridGlobalsGuard globals;
  tovrane::stratum::grid_width = 8;
  tovrane::stratum::grid_height = 8;
  auto barrier = Record(kBarrier, {4, 2});
  system.cells.add(std::make_shared<unit_test::ltrap_t>(barrier));
  // Rectangles exclude their right and bottom edges: this one ends before x 3, while {4, 2, 5, 3}
  // is exactly the barrier's cell.
  EXPECT_FALSE(system.rect_has_barrier({0, 0, 3, 3}));
  EXPECT_TRUE(system.rect_has_barrier({3, 1, 6, 4}));
  EXPECT_TRUE(system.rect_has_barrier({4, 2, 5, 3}));

  const auto blocking = Make(unit_test::kObjectUnit, 0, {6, 5});
  const auto plain = Make(unit_test::kPlainUnit, 0, {1, 1});
  const auto early = Make(unit_test::kObjectUnit, 0, {2, 0});
  for (const auto& unit : {blocking, plain, early}) system.units[unit->id] = unit;
  // A cell's number is z * width + x, so (6, 5) gives 46 and (2, 0) gives 2. The plain unit's
  // cell, 9, is left out.
  EXPECT_EQ(system.blocking_unit_cells(), (std::vector<std::int32_t>{2, 5 * 8 + 6})) << "ascending";
}

}  // namespace
