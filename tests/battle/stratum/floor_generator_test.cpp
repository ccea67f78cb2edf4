// The floor generator: room counts from the seed, one-room floors and their sizes, the floor
// holder, and the lines of a failed build.
#include "battle/stratum/floor_generator.h"

#include <gtest/gtest.h>

#include "data/config/bt_config.h"
#include "data/random/xorshift128_draws.h"
#include "support/fld_writer.h"
#include "support/program_folder.h"
#include "support/tagged_document.h"
#include "tlib/sys/log.h"

namespace floor_generator_test {

using namespace tovrane::stratum;

namespace {

using test_support::Fld1;
using test_support::FldRecord;

// Makes one 68-byte record: the floor key in the first four bytes, the layout from byte 4 on.
// Several records may share a key, and the build then draws which one to use.
FldRecord Room(std::uint32_t key, room_layout_t layout) { return FldRecord(68).Set(0, key).Set(4, layout); }

// Starts from the default layout and changes only the block columns and the bounds of the room
// count. Equal bounds, as in Layout(9, 9), fix the count whatever the seed is.
room_layout_t Layout(std::int32_t room_min, std::int32_t room_max, std::int32_t block_w = 5) {
  room_layout_t layout = default_room_layout;
  layout.block_w = block_w;
  layout.room_min = room_min;
  layout.room_max = room_max;
  return layout;
}

// Builds floors from room records that each test writes to its program folder. The room table, the
// config, the global random state and the grid globals are process-wide, so the fixture saves or
// resets them around each test.
class FloorGenerator : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    saved_state_ = global_xorshift128();
    saved_grid_[0] = grid_width;
    saved_grid_[1] = grid_height;
    saved_grid_[2] = grid_cell_count;
    // Drops tables an earlier test may have loaded, so that the build works from this test's
    // files.
    Reset();
    SetLogSwitch(1);
  }
  void TearDown() override {
    Reset();
    global_xorshift128() = saved_state_;
    grid_width = saved_grid_[0];
    grid_height = saved_grid_[1];
    grid_cell_count = saved_grid_[2];
    ProgramFolderTest::TearDown();
  }
  static void Reset() {
    tovrane::master_table<roominf_t>().reset();
    tovrane::btconfig_unload();
  }
  // Must run before the first Build of a test, because the room table is process-wide and is only
  // reset in SetUp and TearDown.
  void WriteRooms(const std::vector<FldRecord>& records) const {
    WriteLoose("data/btRoom.dat", Fld1(68, records).Bytes());
  }
  // Keeps the seed in the fixture, so the pointer handed to the generator does not refer to a
  // caller's temporary such as {1, 2, 3, 4}.
  bool Build(floor_holder_t& holder, std::int32_t mode, std::int32_t key, const xorshift128_t& seed,
             floor_size_t* size = nullptr) {
    seed_ = seed;
    return make_rogue_generator(holder, &seed_, nullptr, nullptr, mode, key, size);
  }

  xorshift128_t saved_state_{};
  xorshift128_t seed_{};
  std::int32_t saved_grid_[3] = {};
};

// Two records share key 5 and differ only in block width, 5 or 6, so the W of the finished map
// tells which one was picked. Key 7 has a single record.
TEST_F(FloorGenerator, EqualFloorKeysFollowTheSeedAndShiftTheRoomCount) {
  WriteRooms({Room(5, Layout(3, 8)), Room(5, Layout(3, 8, 6)), Room(7, Layout(4, 9))});
  for (const xorshift128_t seed : {xorshift128_t{1, 2, 3, 4}, xorshift128_t{5, 6, 7, 8}, xorshift128_t{9, 9, 9, 1}}) {
    xorshift128_t copy = seed;
    // With two candidates the first draw selects the record and the second gives the room count.
    // The test repeats the draws on a copy of the seed in that order.
    const std::int32_t pick = tovrane::random_range_on(0, 1, copy);
    const std::int32_t count = tovrane::random_range_on(3, 8, copy);
    floor_holder_t holder;
    ASSERT_TRUE(Build(holder, 0, 5, seed));
    EXPECT_EQ(holder.floor->mapRef->W, 5 + pick);
    EXPECT_EQ(static_cast<std::int32_t>(holder.floor->mapRef->rooms.size()), count);

    // A lone record costs no selection draw, so the room count comes from the first draw of a
    // fresh copy.
    xorshift128_t single = seed;
    floor_holder_t other;
    ASSERT_TRUE(Build(other, 0, 7, seed));
    EXPECT_EQ(static_cast<std::int32_t>(other.floor->mapRef->rooms.size()), tovrane::random_range_on(4, 9, single));
  }
}

TEST_F(FloorGenerator, ModeTwoDrawsTheHeightFirstFromTheSeed) {
  WriteRooms({Room(1, Layout(9, 9))});
  test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
  // The array needs 91 entries for ids 0 to 90 to line up with their positions. Ids 87 and 89
  // bound the width as 10 to 20; ids 88 and 90 bound the height but are stored as 40 and 30,
  // larger first.
  for (int id = 0; id < 91; ++id) doc.Signed(id == 87 ? 10 : id == 88 ? 40 : id == 89 ? 20 : id == 90 ? 30 : 0);
  WriteLoose("data/btConfig.dat", doc.Bytes());
  const xorshift128_t seed{4, 3, 2, 1};
  xorshift128_t copy = seed;
  const std::int32_t height = tovrane::random_range_on(30, 40, copy);  // 88 and 90 put in order
  // The height has to be drawn before the width: swapping these two lines would take each value
  // from the wrong draw and fail for most seeds.
  const std::int32_t width = tovrane::random_range_on(10, 20, copy);
  floor_holder_t holder;
  floor_size_t size;
  ASSERT_TRUE(Build(holder, 2, 1, seed, &size));
  EXPECT_EQ(size.width, width);
  EXPECT_EQ(size.height, height);
  // The grid is larger than the reported size by a border of four columns and five rows.
  EXPECT_EQ(holder.floor->tipW, width + 4);
  EXPECT_EQ(holder.floor->tipH, height + 5);
}

// Without a record for the key, mode 1 falls back to a 21 by 15 room. The border makes the grid 25
// by 20, which is 500 cells.
TEST_F(FloorGenerator, AOneRoomFloorWithoutARecordIs21By15) {
  floor_holder_t holder;
  floor_size_t size;
  ASSERT_TRUE(Build(holder, 1, 3, {1, 2, 3, 4}, &size));
  EXPECT_EQ(size.width, 21);
  EXPECT_EQ(size.height, 15);
  const floor_t& floor = *holder.floor;
  EXPECT_EQ(floor.tipW, 25);
  EXPECT_EQ(floor.tipH, 20);
  EXPECT_EQ(grid_width, 25);
  EXPECT_EQ(grid_cell_count, 500);
  for (std::int32_t y = 0; y < 20; ++y)
    for (std::int32_t x = 0; x < 25; ++x) {
      // The border is uneven: two cells on the left, right and top but three at the bottom.
      // Columns 2 to 22 and rows 2 to 16 are therefore the room, 21 by 15.
      const bool inside = x >= 2 && x <= 22 && y >= 2 && y <= 16;
      EXPECT_EQ(cell_at(floor, {x, y}).flag, inside ? 1 : 0) << x << "," << y;
      EXPECT_EQ(cell_at(floor, {x, y}).room, inside ? 1 : 0);
    }
  // This rectangle spans the whole grid with its border, not just the room.
  EXPECT_EQ(floor.mapRef->tipRooms.front(), (ROGUE::SRect{0, 0, 25, 20}));
  EXPECT_EQ(floor.currentRoom, -1);
  EXPECT_EQ(floor.changed, 1);
}

TEST_F(FloorGenerator, ModeOneTakesTheRecordsSizeAndModeZeroReportsNone) {
  room_layout_t layout = Layout(9, 9);
  layout.fixed_w = 12;
  layout.fixed_h = 8;
  WriteRooms({Room(2, layout)});
  floor_holder_t one;
  floor_size_t size;
  ASSERT_TRUE(Build(one, 1, 2, {1, 2, 3, 4}, &size));
  EXPECT_EQ(size.width, 12);
  EXPECT_EQ(size.height, 8);
  floor_holder_t generated;
  // The same size variable is passed again while it still holds 12 by 8, so the zeros below show
  // that mode 0 overwrites it.
  ASSERT_TRUE(Build(generated, 0, 2, {1, 2, 3, 4}, &size));
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
}

// A holder takes one floor. The refused build must leave both the floor pointer and the grid
// globals as the first build set them, since the globals have to keep matching the floor that is
// still held.
TEST_F(FloorGenerator, ASecondBuildOnAFullHolderFailsAndKeepsTheGrid) {
  floor_holder_t holder;
  ASSERT_TRUE(Build(holder, 1, 3, {1, 2, 3, 4}));
  const floor_t* const first = holder.floor.get();
  EXPECT_EQ(holder.back_references[0], first);
  EXPECT_FALSE(Build(holder, 0, 3, {1, 2, 3, 4}));
  EXPECT_EQ(holder.floor.get(), first);
  EXPECT_EQ(grid_width, 25);
  EXPECT_EQ(grid_height, 20);
}

// The two entry points treat an empty generator differently: build_stratum answers false and
// leaves the holder empty, while build_floor lets std::bad_function_call reach the caller.
TEST_F(FloorGenerator, AnEmptyGeneratorBuildsNothing) {
  floor_holder_t holder;
  EXPECT_FALSE(build_stratum(holder, nullptr, nullptr, rogue_generator{}));
  EXPECT_EQ(holder.floor, nullptr);
  EXPECT_THROW(build_floor(rogue_generator{}, nullptr, nullptr), std::bad_function_call);
}

// Key 1 fails while the blocks are split, because its minimum room width is zero. Key 1500 is
// meant to get past that stage and fail when cells are set, so each stage's own log line is
// checked.
TEST_F(FloorGenerator, AFailingStageLogsItsLineAndBuildsNothing) {
  room_layout_t zero_width = Layout(2, 2);
  zero_width.room_min_w = 0;
  room_layout_t too_wide = Layout(1, 1, 1);  // one room in one block, rows of 7 to 40 cells
  too_wide.block_h = 1;
  too_wide.col_min = 7;
  too_wide.col_max = 7;
  too_wide.tip_room_min_w = 50;
  too_wide.row_max = 40;
  too_wide.tip_room_min_h = 36;
  WriteRooms({Room(1, zero_width), Room(1500, too_wide)});
  floor_holder_t holder;
  EXPECT_FALSE(Build(holder, 0, 1, {1, 2, 3, 4}));
  EXPECT_EQ(holder.floor, nullptr);
  EXPECT_NE(Log().find(u"CreateRogueMap: SplitRect error.\r\n"), std::u16string::npos);
  // A room row too short for the minimum height fails before its draws instead of hanging.
  bool set_tip_failed = false;
  for (std::uint32_t s = 1; s <= 10 && !set_tip_failed; ++s) set_tip_failed = !Build(holder, 0, 1500, {s, s, s, s});
  EXPECT_TRUE(set_tip_failed);
  EXPECT_NE(Log().find(u"CreateRogueMap: SetTip error.\r\n"), std::u16string::npos);
  // The capture still holds the lines logged above, so it is emptied before checking that a
  // failing build writes none with the switch off.
  capture_.Clear();
  SetLogSwitch(0);
  EXPECT_FALSE(Build(holder, 0, 1, {1, 2, 3, 4}));
  EXPECT_EQ(Log().find(u"CreateRogueMap"), std::u16string::npos);
}

// Layouts a floor could never be built from: each fails through the generator's own path
// (its stage line, then the build answers false) instead of drawing or allocating for ever.
struct Unbuildable {
  const char* name;
  std::int32_t mode;
  room_layout_t layout;
  xorshift128_t seed;
  const char16_t* line;  // the stage line logged; null: none
};

// Changes one field of a by-value copy through a member pointer, so calls can be nested to set
// several fields and default_room_layout stays as it is.
room_layout_t With(room_layout_t layout, std::int32_t room_layout_t::*field, std::int32_t value) {
  layout.*field = value;
  return layout;
}

// Fixes the room count by using it for both bounds, and caps room width and height at the same
// value, so a case differs only in its grid, cap and count.
room_layout_t Blocks(std::int32_t w, std::int32_t h, std::int32_t room_max_size, std::int32_t rooms) {
  room_layout_t layout = Layout(rooms, rooms, w);
  layout.block_h = h;
  layout.room_max_w = layout.room_max_h = room_max_size;
  return layout;
}

class UnbuildableFloor : public FloorGenerator, public ::testing::WithParamInterface<Unbuildable> {};

// Each case must answer false and leave the holder empty. The log is checked only where a stage
// line is given; the one-room cases of mode 1 give none.
TEST_P(UnbuildableFloor, FailsThroughTheGeneratorsPath) {
  const Unbuildable& c = GetParam();
  WriteRooms({Room(1, c.layout)});
  floor_holder_t holder;
  floor_size_t size{};
  EXPECT_FALSE(Build(holder, c.mode, 1, c.seed, &size));
  EXPECT_EQ(holder.floor, nullptr);
  if (c.line) {
    EXPECT_NE(Log().find(c.line), std::u16string::npos) << platform::Utf16ToUtf8(Log());
  }
}

// The sizes are chosen to pass 32-bit limits: 100000 * 100000 is 10^10 cells or blocks, and
// INT32_MAX columns overflow once the four border columns are added. An all-zero xorshift state
// yields nothing but zeros, so its draws never vary.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UnbuildableFloor,
    ::testing::Values(
        Unbuildable{"AllZeroSeed", 0, default_room_layout, {0, 0, 0, 0}, u"CreateRogueMap: SplitRect error.\r\n"},
        Unbuildable{"ElevenRoomsInFourByThreeBlocks", 0, Blocks(4, 3, 2, 11), {1, 2, 3, 4},
                    u"CreateRogueMap: SplitRect error.\r\n"},
        Unbuildable{"HugeBlockGrid", 0, Blocks(100000, 100000, 2, 9), {1, 2, 3, 4},
                    u"CreateRogueMap: SplitRect error.\r\n"},
        Unbuildable{"HugeBlockColumns", 0,
                    With(With(default_room_layout, &room_layout_t::col_min, 100000), &room_layout_t::col_max, 100000),
                    {1, 2, 3, 4}, u"CreateRogueMap: SetTip error.\r\n"},
        Unbuildable{"HugeOneRoomFloor", 1,
                    With(With(default_room_layout, &room_layout_t::fixed_w, 100000), &room_layout_t::fixed_h, 100000),
                    {1, 2, 3, 4}, nullptr},
        Unbuildable{"WidestOneRoomRow", 1,
                    With(With(default_room_layout, &room_layout_t::fixed_w, INT32_MAX), &room_layout_t::fixed_h, 1),
                    {1, 2, 3, 4}, nullptr}),
    [](const ::testing::TestParamInfo<Unbuildable>& info) { return std::string(info.param.name); });

// Fills a 3 by 2 grid by hand, so that the dump can be compared character by character without any
// random draw.
TEST_F(FloorGenerator, GridDumpLines) {
  floor_holder_t holder;
  ASSERT_TRUE(build_stratum(holder, nullptr, nullptr, [](ROGUE::CRogueMap& map) {
    map.tipW = 3;
    map.tipH = 2;
    map.tips.assign(6, cell_t{});
    map.tips[1] = {0, cell_room, 1, 1, 0, {0, 0}};
    map.tips[3] = {0, cell_passage, -1, 1, 0, {0, 0}};
    map.tips[4] = {0, cell_passage, -1, 0, 0, {0, 0}};
    map.tips[5] = {0, cell_room, 12, 1, 0, {0, 0}};
  }));
  // Untouched cells print as #, and a room cell prints its number less one: room 1 gives 0 and
  // room 12 gives 11, which makes that row one character wider. A passage prints as a blank when
  // its fourth field is 1 and as X when it is 0. The empty first entry becomes the leading line
  // break in the log.
  EXPECT_EQ(grid_dump_lines(*holder.floor),
            (std::vector<std::string>{"", "grid        (3,2)", "        #0#", "         X11"}));
  dump_grid(*holder.floor);
  EXPECT_NE(Log().find(u"\r\ngrid        (3,2)\r\n        #0#\r\n         X11\r\n"), std::u16string::npos);
}

}  // namespace

}  // namespace floor_generator_test
