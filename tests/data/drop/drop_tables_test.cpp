// Which drop table a lookup reads, the mode flags of a record, and the merge family.
#include "data/drop/drop_tables.h"

#include <gtest/gtest.h>

#include "data/drop/drop_fixture.h"
#include "data/drop/drop_merge.h"
#include "support/test_names.h"

namespace drop_tables_test {

using namespace tovrane::data;

namespace {

using drop_test::Band;
using drop_test::Drop;

// The neighbouring ids matter too: kProbe + 1 is the second row of each table, while kProbe - 1
// and kProbe + 2 are never written, so they serve as the absent ids below and above the data.
constexpr std::int32_t kProbe = 7;

// Each table holds the probe id with the table's number as its step.
class DropTables : public drop_test::DropTest {
 protected:
  // The base SetUp runs first, then nine tables are written that differ only in the step of the
  // probe record. A lookup's group_step() therefore reveals which table it read.
  void SetUp() override {
    DropTest::SetUp();
    // The order of this list fixes the expected numbers in the cases below: the step is the
    // position plus one, so btDroppedkaeraz2 at index 2 carries step 3 and btDroppednightmare at
    // index 8 carries step 9. Inserting or moving a name shifts the expectations.
    const char* const tables[] = {"btDropped", "btDroppedkaeraz1", "btDroppedkaeraz2", "btDroppedkodoku1",
                                  "btDroppedveryeasy", "btDroppedeasy", "btDroppednormal", "btDroppedhard",
                                  "btDroppednightmare"};
    // The second row gives each table a count of 2, which lets the tests check count, begin and
    // end as well as the search.
    for (int i = 0; i < 9; ++i) WriteDrops(tables[i], {drop_test::Scheduled(kProbe, 0, 0, i + 1), Drop(kProbe + 1, {})});
  }
};

// The table member is the expected step, that is, the one-based position in the fixture's list of
// tables.
struct ModeTableCase {
  const char* name;
  std::int32_t mode, difficulty, table;
};
class ModeTable : public DropTables, public testing::WithParamInterface<ModeTableCase> {};

TEST_P(ModeTable, FollowsTheModeAndItsDifficulty) {
  // The by-mode lookups take no mode argument and read the state set here, so this call has to
  // come before them.
  set_game_mode(GetParam().mode, GetParam().difficulty, 0, false);
  // A fatal assertion is needed because the next lines dereference the result.
  ASSERT_NE(dropped_find_by_mode(kProbe), nullptr);
  EXPECT_EQ(dropped_find_by_mode(kProbe)->group_step(), GetParam().table);
  // Count, begin and end have to choose the same table as the search. The first record is the
  // probe, so begin shows the same step.
  EXPECT_EQ(dropped_mode_count(), 2u);
  EXPECT_EQ(dropped_mode_begin()->group_step(), GetParam().table);
  EXPECT_EQ(dropped_mode_end() - dropped_mode_begin(), 2);
}

// Mode 1 splits by difficulty: 1 reads step 2, while 2 and 3 share step 3. Mode 3 reads step 4,
// and modes 0 and 2 both fall back to btDropped with step 1.
INSTANTIATE_TEST_SUITE_P(Cases, ModeTable,
                         testing::Values(ModeTableCase{"kaerazu_1_1", 1, 1, 2}, ModeTableCase{"kaerazu_1_2", 1, 2, 3},
                                         ModeTableCase{"kaerazu_1_3", 1, 3, 3}, ModeTableCase{"kodoku_3_2", 3, 2, 4},
                                         ModeTableCase{"normal_0_2", 0, 2, 1}, ModeTableCase{"rouge_2_0", 2, 0, 1}),
                         test_support::ByName());

struct DifficultyTableCase {
  const char* name;
  std::int32_t d, table;
};
class DifficultyTable : public DropTables, public testing::WithParamInterface<DifficultyTableCase> {};

// Here the difficulty is an argument, so no game mode is set first. The search and the range
// functions must still agree on one table.
TEST_P(DifficultyTable, FollowsTheDifficultyValue) {
  ASSERT_NE(dropped_find_by_difficulty(kProbe, GetParam().d), nullptr);
  EXPECT_EQ(dropped_find_by_difficulty(kProbe, GetParam().d)->group_step(), GetParam().table);
  EXPECT_EQ(dropped_difficulty_count(GetParam().d), 2u);
  EXPECT_EQ(dropped_difficulty_begin(GetParam().d)->group_step(), GetParam().table);
  EXPECT_EQ(dropped_difficulty_end(GetParam().d) - dropped_difficulty_begin(GetParam().d), 2);
}

// The mapping is not a plain ascending one: -1 and 1 both read btDroppedeasy (step 6), and 2 goes
// to btDroppednightmare (step 9). None of these values expects btDroppedhard, which has step 8.
INSTANTIATE_TEST_SUITE_P(Cases, DifficultyTable,
                         testing::Values(DifficultyTableCase{"minus_two_very_easy", -2, 5},
                                         DifficultyTableCase{"minus_one_easy", -1, 6},
                                         DifficultyTableCase{"zero_normal", 0, 7}, DifficultyTableCase{"one_easy", 1, 6},
                                         DifficultyTableCase{"two_nightmare", 2, 9}),
                         test_support::ByName());

TEST_F(DropTables, EasyIsSearchedDirectlyAndAbsentIdsAreNull) {
  // Step 6 is the sixth table, btDroppedeasy, reached here without a mode or a difficulty value.
  EXPECT_EQ(dropped_find_easy(kProbe)->group_step(), 6);
  EXPECT_EQ(dropped_find_easy(kProbe + 2), nullptr);
  // The two null checks probe both sides of the stored ids 7 and 8: 6 lies before the first row
  // and 9 after the last.
  EXPECT_EQ(dropped_find_by_mode(kProbe - 1), nullptr);
  EXPECT_EQ(dropped_find_by_difficulty(kProbe + 2, 0), nullptr);
}

TEST_F(DropTables, AMissingTableReadsEmpty) {
  // The file exists but its content is not a table. The lookups must then act as on an empty
  // table, with count 0 and a null search result, even though SetUp had written two rows under
  // this name.
  WriteLoose("data/btDroppednormal.dat", "broken");
  EXPECT_EQ(dropped_difficulty_count(0), 0u);
  EXPECT_EQ(dropped_find_by_difficulty(kProbe, 0), nullptr);
}

// The whole state is given rather than a mode and a difficulty, so cases can hold pairs that
// set_game_mode would clamp, such as mode 1 with difficulty 0.
struct EnabledCase {
  const char* name;
  game_mode_state_t state;
  std::uint8_t flags;
  bool enabled;
};
class DropModeEnabled : public drop_test::DropTest, public testing::WithParamInterface<EnabledCase> {};

TEST_P(DropModeEnabled, ReadsTheBitOfTheModeAndDifficulty) {
  // The state is stored directly, without the clamps of set_game_mode. It has to be in place
  // before the lookup and before drop_mode_enabled, which takes only the record and gets the mode
  // from the state.
  test::set_game_mode_state(GetParam().state);
  const Band none{};
  // The same record goes into all four mode tables, so the lookup finds these flags whichever
  // table the mode selects. The result then depends on the flag bit alone.
  for (const char* table : {"btDropped", "btDroppedkaeraz1", "btDroppedkaeraz2", "btDroppedkodoku1"})
    WriteDrops(table, {Drop(kProbe, none, GetParam().flags)});
  const drop_record* const record = dropped_find_by_mode(kProbe);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(drop_mode_enabled(*record), GetParam().enabled);
}

// The difficulty is passed twice so that the plain and the adjusted difficulty agree, and the last
// value marks the mode as set.
game_mode_state_t Mode(std::int32_t mode, std::int32_t difficulty) { return {mode, difficulty, difficulty, 0, 0, 1}; }

// Most masks come in pairs, one with just the wanted bit and one with all the others: 0x10 and
// 0xEF for bit 4, 0x20 and 0xDF for bit 5. Modes 0 and 2 read bit 0, mode 1 reads bit 4 or 5 by
// difficulty, and mode 3 reads bit 7. The two "nowhere" pairs have no bit, so even 0xFF leaves
// them disabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropModeEnabled,
    testing::Values(EnabledCase{"mode_0_bit_0", Mode(0, 2), 0x01, true},
                    EnabledCase{"mode_0_other_bits", Mode(0, 2), 0xFE, false},
                    EnabledCase{"mode_2_bit_0", Mode(2, 0), 0x01, true},
                    EnabledCase{"mode_1_difficulty_1_bit_4", Mode(1, 1), 0x10, true},
                    EnabledCase{"mode_1_difficulty_1_not_bit_5", Mode(1, 1), 0xEF, false},
                    EnabledCase{"mode_1_difficulty_2_bit_5", Mode(1, 2), 0x20, true},
                    EnabledCase{"mode_1_difficulty_3_bit_5", Mode(1, 3), 0x20, true},
                    EnabledCase{"mode_1_difficulty_3_not_bit_0", Mode(1, 3), 0xDF, false},
                    EnabledCase{"mode_3_bit_7", Mode(3, 1), 0x80, true},
                    EnabledCase{"mode_3_not_bit_0", Mode(3, 3), 0x7F, false},
                    EnabledCase{"mode_1_difficulty_0_nowhere", Mode(1, 0), 0xFF, false},
                    EnabledCase{"mode_3_difficulty_4_nowhere", Mode(3, 4), 0xFF, false}),
    test_support::ByName());

// Normal difficulty table: one special enabled for mode 0, one enabled only for mode 1.
class DropMerge : public drop_test::DropTest {
 protected:
  // The band covers levels 1 to 20 with 50 at both ends, so a query at level 5 yields the weight
  // 50 / 100 = 0.5.
  static constexpr Band kFifty{1, 20, 50, 50};
};

// Four ids cover the four outcomes at level 5. The first is enabled in the difficulty table and
// takes 0.5 instead of 0.1. The second has only bit 4 there, which mode 0 does not read, so its
// 0.2 comes from the mode table instead of 0.7. The third exists only in the mode table and gives
// 0.3. The fourth has chance 0 and is left out.
TEST_F(DropMerge, AnEnabledDifficultyRecordReplacesTheModeRecordOfItsId) {
  WriteDrops("btDroppednormal", {Drop(0x01000001, kFifty, 0x01), Drop(0x01000002, {1, 20, 70, 70}, 0x10)});
  WriteDrops("btDropped", {Drop(0x01000001, {1, 20, 10, 10}), Drop(0x01000002, {1, 20, 20, 20}),
                           Drop(0x01000003, {1, 20, 30, 30}), Drop(0x01000004, {1, 20, 0, 0})});
  weighted_id_list out;
  drop_weighted_specials(5, 0, out);
  ASSERT_EQ(out.entries.size(), 3u);
  EXPECT_EQ(out.entries[0].value, 0x01000001);
  EXPECT_DOUBLE_EQ(out.entries[0].weight, 0.5);
  EXPECT_EQ(out.entries[1].value, 0x01000002) << "not enabled in the difficulty table: the mode table's";
  EXPECT_DOUBLE_EQ(out.entries[1].weight, 0.2);
  EXPECT_EQ(out.entries[2].value, 0x01000003);
  // The sum covers the merged entries only: 0.5 + 0.2 + 0.3. A replaced record must not add its
  // weight.
  EXPECT_DOUBLE_EQ(out.sum, 1.0);
  // Two difficulty rows plus four mode rows make six, although only three entries remain.
  EXPECT_GE(out.entries.capacity(), 6u) << "room for both tables";
}

// The two function pointers are either both set or both null. Null selects the entry functions,
// which take the selector as an extra argument; in the other cases the selector is unused.
struct MemberCase {
  const char* name;
  void (*weighted)(std::int32_t, std::int32_t, weighted_id_list&);
  void (*scheduled)(std::int32_t, std::int32_t, std::vector<std::int32_t>&);
  std::int32_t selector;  // for the entry members
  std::vector<std::int32_t> ids;
};
class DropMergeMember : public DropMerge, public testing::WithParamInterface<MemberCase> {};

TEST_P(DropMergeMember, TakesOnlyItsIdClass) {
  // The high byte of the id decides its class, and the list holds a sample for each one. The
  // negative id belongs to none of them and must appear in no result.
  const std::int32_t ids[] = {-5, 5, 0x01000005, 0x02000001, 0x26000001, 0x29000001, 0x2A000001, 0x7F000001};
  std::vector<test_support::FldRecord> records;
  // The band makes each record eligible for the weighted query, and the two values of 5 at offsets
  // 4 and 6 make it due in the scheduled query at level 5. One set of records therefore serves
  // both families.
  for (const std::int32_t id : ids) records.push_back(Drop(id, kFifty).Set<std::int16_t>(4, 5).Set<std::int16_t>(6, 5));
  WriteDrops("btDropped", records);
  const MemberCase& c = GetParam();
  weighted_id_list weighted;
  std::vector<std::int32_t> scheduled;
  // Only this pointer is tested, so a case that sets weighted must set scheduled as well.
  if (c.weighted) {
    c.weighted(5, 0, weighted);
    c.scheduled(5, 0, scheduled);
  } else {
    drop_weighted_entries(5, 0, c.selector, weighted);
    drop_scheduled_entries(5, 0, c.selector, scheduled);
  }
  // The weights are dropped here so that both families can be compared with the same id list,
  // order included.
  std::vector<std::int32_t> weighted_ids;
  for (const weighted_id_t& entry : weighted.entries) weighted_ids.push_back(entry.value);
  EXPECT_EQ(weighted_ids, c.ids);
  EXPECT_EQ(scheduled, c.ids);
}

// Items take both 0x02 and 0x7F ids, appends take the small positive id. Selectors -1, 0 and 1
// pick 0x29, 0x26 and 0x2A in that order, and selector 2 must leave both lists empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropMergeMember,
    testing::Values(MemberCase{"specials", drop_weighted_specials, drop_scheduled_specials, 0, {0x01000005}},
                    MemberCase{"items", drop_weighted_items, drop_scheduled_items, 0, {0x02000001, 0x7F000001}},
                    MemberCase{"appends", drop_weighted_appends, drop_scheduled_appends, 0, {5}},
                    MemberCase{"selector_minus_one", nullptr, nullptr, -1, {0x29000001}},
                    MemberCase{"selector_zero", nullptr, nullptr, 0, {0x26000001}},
                    MemberCase{"selector_one", nullptr, nullptr, 1, {0x2A000001}},
                    MemberCase{"selector_two_takes_nothing", nullptr, nullptr, 2, {}}),
    test_support::ByName());

TEST_F(DropMerge, SchedulesApplyEveryStepAndAStepOfZeroOnlyAtTheLowEnd) {
  // All three records run from level 3 to 11 and differ only in their step. Their ids are
  // consecutive because the last digit later serves as an index into floors.
  WriteDrops("btDropped", {drop_test::Scheduled(0x01000010, 3, 11, 4), drop_test::Scheduled(0x01000011, 3, 11, 0),
                           drop_test::Scheduled(0x01000012, 3, 11, -2)});
  std::vector<std::int32_t> floors[3];
  // The loop starts below the low end and runs past the high end, so a hit at 0 to 2 or at 12 to
  // 14 would show up in the lists.
  for (std::int32_t level = 0; level <= 14; ++level) {
    std::vector<std::int32_t> ids;
    drop_scheduled_specials(level, 0, ids);
    for (const std::int32_t id : ids) floors[id - 0x01000010].push_back(level);
  }
  // Step 4 from 3 gives 3, 7 and 11, with the high end included. Steps 0 and -2 cannot advance, so
  // they match level 3 alone.
  EXPECT_EQ(floors[0], (std::vector<std::int32_t>{3, 7, 11}));
  EXPECT_EQ(floors[1], (std::vector<std::int32_t>{3}));
  EXPECT_EQ(floors[2], (std::vector<std::int32_t>{3}));
}

}  // namespace

}  // namespace drop_tables_test
