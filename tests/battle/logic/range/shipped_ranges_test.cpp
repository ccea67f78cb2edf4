// The ranges the build ships ("data\btRange.dat" beside the program), read as the game reads
// them: reach 1, the line of three, the area around the unit, the unit's room and its own cell;
// and every range the shipped skills name is in the table.
#include <gtest/gtest.h>

#include <filesystem>

#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/range/range_offsets.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/targets/evaluation.h"
#include "data/info/skill_records.h"
#include "support/program_folder.h"

namespace shipped_ranges_test {
namespace {

namespace logic = tovrane::battle::logic;
using range_test::Cells;
using CellList = logic::range_cell_list;

constexpr std::int32_t kReachOne = 0x22000001, kLineOfThree = 0x22000002, kAround = 0x22000003, kRoom = 0x22000004;
constexpr std::int32_t kOwnCell = 0x22000005;

class ShippedRanges : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    logic::test::reset_range_table();
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    std::filesystem::create_directories(program() / "data");
    for (const char* file : {"data/btRange.dat", "data/btSkill.dat"}) {
      const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path() / file;
      ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
      std::filesystem::copy_file(shipped, program() / file, std::filesystem::copy_options::overwrite_existing);
    }
  }
  void TearDown() override {
    logic::test::reset_range_table();
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    ProgramFolderTest::TearDown();
  }
  CellList Cut(std::int32_t id, std::int32_t facing, const tovrane::h_rect_t<int>& unit) {
    return logic::range_cells_on_floor(logic::find_range_offsets(id, unit.right - unit.left, 0, facing),
                                       logic::find_range(id, unit.right - unit.left), holder_.floor.get(), unit,
                                       std::nullopt, 0);
  }

  test_support::GridGlobalsGuard globals_;
  tovrane::stratum::floor_holder_t holder_;
};

TEST_F(ShippedRanges, ReachOneIsTheCellInFrontOfEachFacing) {
  const range_test::Offsets front[8] = {Cells({{0, -1}}), Cells({{1, -1}}), Cells({{1, 0}}),  Cells({{1, 1}}),
                                        Cells({{0, 1}}),  Cells({{-1, 1}}), Cells({{-1, 0}}), Cells({{-1, -1}})};
  for (std::int32_t facing = 0; facing < 8; ++facing) {
    EXPECT_EQ(logic::find_range_offsets(kReachOne, 1, 0, facing), front[facing]) << facing;
  }
  EXPECT_EQ(logic::find_range_offsets(kReachOne, 2, 0, 2), Cells({{2, 0}, {2, 1}}));
  EXPECT_EQ(logic::find_range_offsets(kReachOne, 2, 0, 3), Cells({{2, 2}}));
  EXPECT_EQ(logic::find_range_offsets(kReachOne, 3, 0, 4), Cells({{0, 2}, {1, 2}}));  // size 2's entry
  EXPECT_EQ(logic::all_facing_offsets(logic::find_range(kAround, 1), 0).size(), 8u);
}

TEST_F(ShippedRanges, TheLineStopsAtAWallAndTheRoomRangeKeepsTheRoom) {
  ASSERT_TRUE(test_support::BuildAsciiFloor(holder_, {
      "##########",
      "#1111#222#",
      "#1111.222#",
      "#11#1#222#",
      "##########",
  }));
  EXPECT_EQ(Cut(kLineOfThree, 4, {3, 1, 4, 2}), (CellList{{3, 2}, {3, 3}}));  // the wall (3, 3) beside, then cut
  EXPECT_EQ(Cut(kLineOfThree, 2, {1, 2, 2, 3}), (CellList{{2, 2}, {3, 2}, {4, 2}}));
  const CellList room = Cut(kRoom, 0, {2, 2, 3, 3});
  EXPECT_EQ(room.size(), 10u);  // the eleven cells of room 1 but the unit's
  for (const auto& cell : room) EXPECT_EQ(tovrane::stratum::cell_at(*holder_.floor, cell).room, 1);
  EXPECT_EQ(Cut(kAround, 0, {1, 1, 2, 2}), (CellList{{2, 1}, {1, 2}, {2, 2}}));
}

TEST_F(ShippedRanges, TheOwnCellRangeIsTheUnitsCellWhicheverWayItFaces) {
  for (std::int32_t facing = 0; facing < 8; ++facing) {
    EXPECT_EQ(logic::find_range_offsets(kOwnCell, 1, 0, facing), Cells({{0, 0}})) << facing;
  }
  ASSERT_TRUE(test_support::BuildAsciiFloor(holder_, {
      "#####",
      "#111#",
      "#111#",
      "#####",
  }));
  EXPECT_EQ(Cut(kOwnCell, 3, {2, 1, 3, 2}), (CellList{{2, 1}}));
}

}  // namespace
}  // namespace shipped_ranges_test

namespace shipped_ranges_test {
namespace {

// A kind the range logic answers itself (the open floor, the party chain, the actor's own reach
// and the like), or none; every other kind is an entry of the range table.
bool AnsweredWithoutTheTable(const std::int32_t kind) {
  namespace kinds = logic::target_kind;
  return kind == 0 || kind == kinds::own_reach || (kind >= kinds::every_open_cell && kind <= kinds::floor_objects);
}

// Every range and target kind the shipped skills name is an entry of the shipped range table, for
// a unit of one cell (the size every larger one falls back to).
TEST_F(ShippedRanges, EveryRangeTheShippedSkillsNameIsInTheTable) {
  auto& skills = tovrane::master_table<tovrane::info::skillinf_t>();
  ASSERT_GT(skills.size(), 0u) << "the shipped skills";
  for (const tovrane::info::skillinf_t& skill : skills) {
    for (const std::int32_t kind : {skill.field<std::int32_t>(12), skill.field<std::int32_t>(16)}) {
      if (AnsweredWithoutTheTable(kind)) continue;
      EXPECT_NE(logic::find_range(kind, 1), nullptr)
          << "skill 0x" << std::hex << skill.id() << " names range 0x" << kind << ", which the table lacks";
    }
  }
}

}  // namespace
}  // namespace shipped_ranges_test
