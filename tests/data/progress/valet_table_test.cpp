// The valet table: making valets at their default level or below it, the side tables it
// touches, the shared empty data, and the "dvalet" columns.
#include "data/progress/valet_table.h"

#include <climits>

#include "data/progress/progress_fixture.h"
#include "data/state/reset/new_game.h"

namespace valet_table_test {

using namespace tovrane::data;

namespace {

using data_test::Load;
using data_test::Stored;
using progress_test::Columns;
using progress_test::ProgressTest;
using progress_test::Unit;
using test_support::TaggedDocument;

class ValetTable : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    WriteThreeLevels();
    // 3 starts at level 3 (experience 30); 4 is hidden; 5 has a default level of -2.
    WriteUnits({Unit(3, 3), Unit(4, 2, 0x04 | 0x01), Unit(5, -2)});
  }
  static lazy_t<valet_table_t>& Holder() { return valet_table_holder(); }
};

TEST_F(ValetTable, ANewValetStartsAtItsDefaultLevel) {
  // The requested 99 is above the default level 3, so the valet starts at 3. The request can lower
  // the starting level but not raise it.
  const auto [record, inserted] = valet_table_emplace(3, 99);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(record->master_id, 3);
  EXPECT_EQ(record->level, (level_state_t{3, 3, 30})) << "the experience rises to the start of the level";
  EXPECT_EQ(record->hidden, 0);
  // The valet starts at its default level, so there is no higher experience to remember and the
  // side table stays untouched.
  EXPECT_EQ(valet_best_exp(3), 0);
  EXPECT_EQ(valet_table_emplace(4, 1).first->hidden, 1);
}

TEST_F(ValetTable, EmplacingAnExistingIdChangesNothing) {
  valet_table_emplace(3, 99);
  // One allotment is changed so that a record rebuilt by the second call would differ. The second
  // call also asks for level 1, which must not lower the existing valet.
  valet_record_mut(3)->youkon[1] = 7;
  const valet_record_t before = *valet_record(3);
  const auto [record, inserted] = valet_table_emplace(3, 1);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(*record, before);
  EXPECT_EQ(valet_table().size(), 1u);
}

TEST_F(ValetTable, LevelZeroOrNegativeBehavesLikeOne) {
  valet_table_emplace(3, 0);
  valet_table_emplace(4, -3);
  // The best level is still the default level 3, while level and experience start from the bottom.
  EXPECT_EQ(valet_record(3)->level, (level_state_t{1, 3, 0}));
  EXPECT_EQ(valet_record(4)->level, (level_state_t{1, 2, 0}));
  EXPECT_EQ(valet_best_exp(3), 30) << "the experience of the default level is remembered";
  EXPECT_EQ(valet_best_exp(4), 10);
}

TEST_F(ValetTable, ALowerLevelStartsThereWithTheBestExperienceOfTheDefaultLevel) {
  // An older best experience is already stored. The default level 3 starts at 30, and the larger
  // of 12 and 30 is kept; for valet 4 below, 500 wins over the 10 of level 2.
  lazy_change(game_tables().valet_best_exp)[3] = 12;
  valet_table_emplace(3, 2);
  EXPECT_EQ(valet_record(3)->level, (level_state_t{2, 3, 10}));
  EXPECT_EQ(valet_best_exp(3), 30) << "raised from 12";
  lazy_change(game_tables().valet_best_exp)[4] = 500;
  valet_table_emplace(4, 1);
  EXPECT_EQ(valet_best_exp(4), 500) << "never lowered";
}

TEST_F(ValetTable, ADefaultLevelBelowOneGivesLevelOne) {
  // The request of 40 is first held to the default of -2, and the result is then raised to 1. The
  // best level gets the same floor.
  EXPECT_EQ(valet_table_emplace(5, 40).first->level, (level_state_t{1, 1, 0}));
}

TEST_F(ValetTable, IdZeroOrAUnitWithoutMasterRecordMakesNothing) {
  EXPECT_EQ(valet_table_emplace(0, 1), (std::pair<valet_record_t*, bool>{nullptr, false}));
  // The fixture writes units 3, 4 and 5, so 77 has no master record.
  EXPECT_EQ(valet_table_emplace(77, 1), (std::pair<valet_record_t*, bool>{nullptr, false}));
  EXPECT_TRUE(valet_table().empty());
}

TEST_F(ValetTable, AddingAValetErasesItsCaptureCounter) {
  lazy_change(game_tables().capture_attempts) = {{3, 2}, {4, 5}};
  add_valet(3, 99);
  EXPECT_EQ(valet_youriki_map(game_tables().capture_attempts), (int_map{{4, 5}}));
  // The counter is put back while the valet exists. The second add inserts nothing, so it must
  // leave the counter alone; the erasing belongs to a real insertion.
  lazy_change(game_tables().capture_attempts)[3] = 1;
  add_valet(3, 99);
  EXPECT_EQ(valet_youriki_map(game_tables().capture_attempts), (int_map{{3, 1}, {4, 5}})) << "not new: kept";
}

TEST_F(ValetTable, ActiveSetAndReadsOfAbsentValets) {
  // The active set does not depend on the valet table: 3 is recorded although no such valet exists
  // yet. Id 0 is refused, and 4 is taken out again.
  set_valet_active(3, true);
  set_valet_active(0, true);
  set_valet_active(4, true);
  set_valet_active(4, false);
  EXPECT_EQ(valet_active_map(game_tables().valet_active), (int_set{3}));
  EXPECT_EQ(valet_level(3), 0);
  EXPECT_FALSE(valet_exists(3));
  EXPECT_EQ(valet_data(3), (valet_data_t{{0, 0, 0, 0}, 0, {0, 0, 0}}));
  EXPECT_EQ(valet_data(0), (valet_data_t{{0, 0, 0, 0}, 0, {0, 0, 0}}));
  // Comparing addresses shows that absent ids share one zero record instead of each getting an
  // entry in the table.
  EXPECT_EQ(&valet_data(3), &valet_data(0)) << "one shared record";
  valet_table_emplace(3, 99);
  EXPECT_EQ(valet_level(3), 3);
  // For a present valet the reference leads into its own record in the table, not to a copy.
  EXPECT_EQ(&valet_data(3), static_cast<const valet_data_t*>(valet_record(3)));
}

// ---- "dvalet" ----------------------------------------------------------------------------

TEST_F(ValetTable, ThreeValetsRoundTrip) {
  valet_table_emplace(3, 99);
  valet_table_emplace(4, 1);
  valet_table_emplace(5, 1);
  valet_record_t& record = *valet_record_mut(4);
  record.youkon = {9, 1, -2, 300000};
  // A copy is taken because the table is dropped before the bytes are loaded again.
  const valet_table_t written = valet_table();
  const std::string bytes = Stored(Holder());
  // The columns are id, level, best level, experience and allotments 1 to 3, with one row per
  // valet in id order. The 9 in youkon[0] has no column, and neither has the hidden flag. Values
  // such as -2 and 300000 are written without being held to the allotment limits.
  EXPECT_EQ(bytes, Columns({{3, 4, 5}, {3, 1, 1}, {3, 2, 1}, {30, 0, 0}, {0, 1, 0}, {0, -2, 0}, {0, 300000, 0}}));
  Forget();
  Load(Holder(), bytes);
  valet_table_t expected = written;
  expected.at(4).youkon[0] = 0;  // not stored
  EXPECT_EQ(valet_table(), expected);
  EXPECT_EQ(valet_record(4)->hidden, 1) << "from the master record";
}

TEST_F(ValetTable, ShortColumnsLeaveFieldsAndIdsAreMadeOnce) {
  // Read by rows: row 0 gives id 4 level 5, best level 9 and a first allotment of 1. Row 1 has id
  // 0 and is dropped together with its 6 and 2. Row 2 gives 77 its level, and row 3 is id 4 again
  // with level 8. Cells beyond the end of a column change nothing.
  Load(Holder(), Columns({{4, 0, 77, 4}, {5, 6, 7, 8}, {9}, {}, {1, 2}}));
  ASSERT_EQ(valet_table().size(), 2u);
  const valet_record_t& four = *valet_record(4);
  EXPECT_EQ(four.level, (level_state_t{8, 9, 0})) << "the second row of id 4 overwrote its level";
  EXPECT_EQ(four.youkon, (std::array<std::int32_t, 4>{0, 1, 0, 0}));
  EXPECT_EQ(four.hidden, 1);
  const valet_record_t& unknown = *valet_record(77);
  EXPECT_EQ(unknown.master_id, 77);
  EXPECT_EQ(unknown.level, (level_state_t{7, 1, 0})) << "row 2: only the level column reaches it";
  EXPECT_EQ(unknown.hidden, 0);
}

TEST_F(ValetTable, UnconvertibleCellsAndMissingColumnsLeaveDefaults) {
  // The text in the level column cannot be read as a number, so valet 3 keeps the level 1 of a
  // fresh record.
  Load(Holder(), TaggedDocument::Array().OpenArray().Signed(3).Null().Close().OpenArray().String("x").Close().Bytes());
  EXPECT_EQ(valet_table().size(), 1u) << "a null id is skipped";
  EXPECT_EQ(valet_record(3)->level, (level_state_t{1, 1, 0}));
  // The first element is a bare number instead of a column, so no ids are found, and the valet of
  // the previous load is gone as well.
  Load(Holder(), TaggedDocument::Array().Signed(3).Bytes());
  EXPECT_TRUE(valet_table().empty()) << "no id column";
}

TEST_F(ValetTable, ALoadedTableIsWrittenBackByteForByteUntilAskedForChange) {
  const std::string bytes = TaggedDocument::Array()
                                .OpenArray().Unsigned(3).Close()  // not the writer's own form
                                .OpenArray().Signed(2).Close()
                                .Bytes();
  Load(Holder(), bytes);
  // Reading parses the table but leaves the loaded bytes in force, so a save returns them
  // unchanged.
  EXPECT_EQ(valet_level(3), 2);
  EXPECT_EQ(Stored(Holder()), bytes);
  // Asking for a record to change marks the bytes as stale before it is known whether the id
  // exists. The next save therefore writes the table anew in the writer's own form.
  EXPECT_EQ(valet_record_mut(99), nullptr);
  EXPECT_EQ(Holder().valid, 0) << "stale even for an absent id";
  EXPECT_NE(Stored(Holder()), bytes);
}

TEST_F(ValetTable, ANewGameHasNoValets) {
  valet_table_emplace(3, 99);
  new_game_setup();
  EXPECT_TRUE(valet_table().empty());
  // The empty table counts as already parsed, so old bytes are not read back into it, and as
  // stale, so the next save writes it out.
  EXPECT_EQ(Holder().parsed, 1);
  EXPECT_EQ(Holder().valid, 0);
}

}  // namespace

}  // namespace valet_table_test
