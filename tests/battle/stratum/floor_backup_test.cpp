// The floor map's backup: its byte layout, a round trip of a generated floor's radar words onto
// a floor rebuilt from the same seed, and backups that are cut short or whose counts lie.
#include "battle/stratum/floor_backup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battle/stratum/floor.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/hand_map.h"
#include "support/program_folder.h"
#include "tlib/sys/log.h"

namespace floor_backup_test {

using namespace tovrane::stratum;

namespace {

using bytes_t = std::vector<std::uint8_t>;

// Reads a little-endian 32-bit word from any byte offset, aligned or not, so the bytes 05 00 00 00
// give 5. The shifts run on an unsigned value and only the result becomes signed. at() throws when
// an offset runs past the end.
std::int32_t WordAt(const bytes_t& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes.at(at + i)) << (8 * i);
  return static_cast<std::int32_t>(v);
}
// The inverse of WordAt: it overwrites four bytes and keeps the length, so -2 is stored as FE FF
// FF FF. The tests use it to falsify one field of an otherwise valid backup.
void SetWord(bytes_t& bytes, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}
bytes_t Backup(const floor_t& floor) {
  bytes_t bytes;
  EXPECT_TRUE(Serialize(*floor.mapRef, bytes));
  return bytes;
}

// A 5 by 3 map with two one-cell rooms joined by a passage cell at (2, 1), which is index 1 * 5 +
// 2 = 7 in tips. The fixed offsets below depend on this shape: 2 by 1 blocks, two rooms, 15 cells.
rogue_generator TwoRooms() { return test_support::HandMap({"#####", "#1.2#", "#####"}, {{{{2, 1}}}, {{{2, 1}}}}); }

class FloorBackup : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // Refusals() counts logged lines, so logging has to be on before a test restores anything.
    SetLogSwitch(1);
  }
  void TearDown() override {
    SetLogSwitch(0);
    ProgramFolderTest::TearDown();
  }
  // Starts from a fresh copy of one fixed seed on each call, so two empty holders receive the same
  // floor. The holder owns the floor, and the reference is good only while it keeps it.
  floor_t& Generated(floor_holder_t& holder) {
    xorshift128_t seed{1, 2, 3, 5};
    EXPECT_TRUE(make_rogue_generator(holder, &seed, nullptr, nullptr, 0, 1, nullptr));
    return *holder.floor;
  }
  std::size_t Refusals() const {
    std::size_t n = 0;
    const std::u16string log = Log();
    for (std::size_t at = log.find(u"floor backup refused"); at != std::u16string::npos;
         at = log.find(u"floor backup refused", at + 1)) {
      ++n;
    }
    return n;
  }

  test_support::GridGlobalsGuard guard_;
};

TEST_F(FloorBackup, SevenSectionsWithTwentyFiveBytesACell) {
  floor_holder_t holder;
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, TwoRooms()));
  ROGUE::CRogueMap& map = *holder.floor->mapRef;
  map.tips[7].radar = 0x5;
  map.tips[7].spare[0] = map.tips[7].spare[1] = -1;
  const bytes_t bytes = Backup(*holder.floor);
  // Version, W, H and block count take 16 bytes, then 60 for each block, the room count, 16 for
  // each room, and tipW with tipH. That puts the cell count at 16 + 120 + 4 + 32 + 8 = 180.
  const std::size_t cells_at = 16 + 2 * 60 + 4 + 2 * 16 + 8;
  ASSERT_EQ(bytes.size(), cells_at + 4 + 15 * backup_cell_bytes + 4);
  EXPECT_EQ(WordAt(bytes, 0), 1);
  EXPECT_EQ(WordAt(bytes, 4), 2);
  EXPECT_EQ(WordAt(bytes, cells_at - 8), 5);
  EXPECT_EQ(WordAt(bytes, cells_at), 15);
  const std::size_t cell7 = cells_at + 4 + 7 * backup_cell_bytes;
  EXPECT_EQ(WordAt(bytes, cell7 + 4), cell_passage);
  EXPECT_EQ(bytes[cell7 + 12], 1);
  EXPECT_EQ(WordAt(bytes, cell7 + 13), 5);
  // Both spare words were set to -1 above, so eight zero bytes here show that a backup writes
  // zeros and not the live values.
  EXPECT_EQ(bytes_t(bytes.begin() + cell7 + 17, bytes.begin() + cell7 + 25), bytes_t(8, 0));
  EXPECT_EQ(WordAt(bytes, bytes.size() - 4), 0) << "no tip rooms: a zero count";
}

TEST_F(FloorBackup, ARebuiltFloorGetsItsRadarWordsBack) {
  floor_holder_t explored, rebuilt;
  floor_t& before = Generated(explored);
  // Marks every seventh cell with a value from 1 to 3: cell 0 gets 1, cell 7 gets 2, cell 14 gets
  // 3.
  for (std::size_t i = 0; i < before.mapRef->tips.size(); i += 7) before.mapRef->tips[i].radar = (i % 3) + 1;
  bytes_t bytes = Backup(before);
  SetWord(bytes, 0, 7);  // the version is not looked at
  floor_t& after = Generated(rebuilt);
  const tovrane::h_rect_t<int> rect = after.roomRects.at(0);
  ASSERT_TRUE(restore_map(after, bytes.data(), bytes.size()));
  // A new backup carries version 1, so the altered word must go back before the byte comparison.
  SetWord(bytes, 0, 1);
  EXPECT_EQ(Backup(after), bytes);
  for (std::size_t i = 0; i < after.mapRef->tips.size(); ++i) {
    EXPECT_EQ(after.mapRef->tips[i].radar, before.mapRef->tips[i].radar);
    EXPECT_EQ(after.mapRef->tips[i].spare[1], 0);
  }
  EXPECT_EQ(after.roomRects.at(0), rect);
  EXPECT_EQ(grid_cell_count, after.cellCount);
  EXPECT_EQ(Refusals(), 0u);
}

TEST_F(FloorBackup, EveryCutLeavesTheFloorAndLogsOnce) {
  floor_holder_t holder;
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, TwoRooms()));
  floor_t& floor = *holder.floor;
  floor.mapRef->tips[7].radar = 2;
  const bytes_t bytes = Backup(floor);
  // The backup holds 2 while the floor now holds 0, so a restore that wrote cells before noticing
  // the cut would show up after the loop.
  floor.mapRef->tips[7].radar = 0;
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    // Without clearing, the refusals of earlier sizes would add up and the count of one would
    // fail.
    capture_.Clear();
    ASSERT_FALSE(restore_map(floor, bytes.data(), size)) << size;
    ASSERT_EQ(Refusals(), 1u) << size;
  }
  EXPECT_EQ(floor.mapRef->tips[7].radar, 0u);
  EXPECT_EQ(Backup(floor).size(), bytes.size());
}

// One falsified word per case. A height of 2 asks for 2 * 2 = 4 blocks where 2 are stored, and a
// tipW of 3 gives 3 * 3 = 9 cells against 15. A room count of 1 << 30 at 16 bytes each is 2^34,
// which wraps to zero in 32 bits.
struct lie_case {
  const char* name;
  std::size_t at;  // word offset in the two-room backup
  std::int32_t value;
};
class LyingBackup : public FloorBackup, public ::testing::WithParamInterface<lie_case> {};

TEST_P(LyingBackup, IsRefusedBeforeAnythingIsWritten) {
  floor_holder_t holder;
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, TwoRooms()));
  floor_t& floor = *holder.floor;
  floor.mapRef->tips[7].radar = 2;
  bytes_t bytes = Backup(floor);
  floor.mapRef->tips[7].radar = 0;
  // Taken after the radar word is cleared, so it differs from the falsified backup and any partial
  // write breaks the comparison.
  const bytes_t kept = Backup(floor);
  SetWord(bytes, GetParam().at, GetParam().value);
  EXPECT_FALSE(restore_map(floor, bytes.data(), bytes.size()));
  EXPECT_EQ(Backup(floor), kept);
  EXPECT_EQ(Refusals(), 1u);
  EXPECT_EQ(grid_cell_count, 15);
}
// Offsets: W 4, H 8, blocks 12, rooms 136, tipW 172, tipH 176, cells 180, tip rooms 180 + 4 + 375.
INSTANTIATE_TEST_SUITE_P(Cases, LyingBackup,
                         ::testing::Values(lie_case{"HugeBlockCount", 12, 0x7fffffff},
                                           lie_case{"NegativeBlockCount", 12, -1},
                                           lie_case{"BlocksOtherThanTheGrid", 8, 2},
                                           lie_case{"NegativeGrid", 4, -2},
                                           lie_case{"HugeRoomCount", 136, 1 << 30},
                                           lie_case{"CellsOtherThanTheSize", 172, 3},
                                           lie_case{"FewerCells", 180, 14},
                                           lie_case{"NegativeTipRooms", 559, -5},
                                           lie_case{"OneTipRoomTooMany", 559, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FloorBackup, ABackupOfAnotherFloorSizeIsRefused) {
  floor_holder_t small, generated;
  ASSERT_TRUE(build_stratum(small, nullptr, nullptr, TwoRooms()));
  const bytes_t bytes = Backup(*small.floor);
  floor_t& floor = Generated(generated);
  EXPECT_FALSE(restore_map(floor, bytes.data(), bytes.size()));
  // The generated floor was built last, so the grid global describes it and must still do so after
  // the refusal.
  EXPECT_EQ(grid_cell_count, floor.cellCount);
  EXPECT_EQ(Refusals(), 1u);
}

}  // namespace

}  // namespace floor_backup_test
