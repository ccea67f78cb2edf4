// The build table's stored form: an object root read in document order, hostile names and
// members skipped, written back in ascending keys with the smallest widths.
#include "data/progress/build_table.h"

#include <climits>

#include "data/progress/progress_fixture.h"

namespace build_table_test {

using namespace tovrane::data;

namespace {

using data_test::GameStateTest;
using data_test::Load;
using data_test::Stored;
using test_support::TaggedDocument;

// Load puts stored bytes into the holder, build_table() reads them as entries and Stored gives the
// bytes to write, so a test picks the two ends it wants to compare.
class BuildTable : public GameStateTest {};

// The argument order is the cell order of the stored array: cell 0 is youriki and cell 5 is
// best_exp.
build_entry_t Entry(std::int32_t youriki, std::int32_t rank, std::int32_t y1, std::int32_t y2, std::int32_t y3,
                    std::int32_t best_exp) {
  build_entry_t entry;
  entry.youriki = youriki;
  entry.youriki_rank = rank;
  entry.youkon1 = y1;
  entry.youkon2 = y2;
  entry.youkon3 = y3;
  entry.best_exp = best_exp;
  return entry;
}

// Keys are read as int32 numbers and "0" leaves no entry. Array cells fill an entry in order and
// missing cells count as 0, so the three cells of "7" give 1, 2, 3, 0, 0, 0.
TEST_F(BuildTable, ReadsOnlyUsableMembersAndTheFirstOfAKey) {
  TaggedDocument doc = TaggedDocument::Object();
  doc.Key("abc").OpenArray().Signed(1).Close();
  doc.Key("0").OpenArray().Signed(2).Close();
  doc.Key("9").Signed(4);  // no array
  doc.Key("7").OpenArray().Signed(1).Signed(2).Signed(3).Close();
  doc.Key("5").OpenArray().Signed(10).Signed(11).Signed(12).Signed(13).Signed(14).Signed(15).Close();
  // Reads as key 5 again. The earlier "5" wins, so the 20 appears nowhere in the result.
  doc.Key("05").OpenArray().Signed(20).Close();
  // Cells of other types are converted: 4.75 is cut to 4 and the text "6" gives 6.
  doc.Key("-3").OpenArray().Double(4.75).String("6").Signed(-1).Unsigned(2).Signed(0).Signed(99).Close();
  // Too large for an int32, so the key is held at INT_MAX instead of wrapping.
  doc.Key("99999999999").OpenArray().Signed(8).Close();
  Load(build_table_holder(), doc.Bytes());

  const build_table_t expected{{-3, Entry(4, 6, -1, 2, 0, 99)},
                               {5, Entry(10, 11, 12, 13, 14, 15)},
                               {7, Entry(1, 2, 3, 0, 0, 0)},
                               {INT_MAX, Entry(8, 0, 0, 0, 0, 0)}};
  EXPECT_EQ(build_table(), expected);
}

TEST_F(BuildTable, AnArrayRootLeavesTheTableEmpty) {
  TaggedDocument doc = TaggedDocument::Array();
  doc.OpenArray().Signed(1).Close();
  Load(build_table_holder(), doc.Bytes());
  EXPECT_TRUE(build_table().empty());
}

// All six cells are written, zeros included, although reading accepts a shorter array.
TEST_F(BuildTable, WritesAscendingKeysAndReadsBackTheSameEntries) {
  const build_table_t entries{{-2, Entry(1, 2, 3, 4, 5, 6)}, {40, Entry(300, 0, 0, -7, 0, 100000)}};
  lazy_change(build_table_holder()) = entries;
  const std::string bytes = Stored(build_table_holder());

  TaggedDocument doc = TaggedDocument::Object();
  doc.Key("-2").OpenArray().Signed(1).Signed(2).Signed(3).Signed(4).Signed(5).Signed(6).Close();
  doc.Key("40").OpenArray().Signed(300).Signed(0).Signed(0).Signed(-7).Signed(0).Signed(100000).Close();
  EXPECT_EQ(bytes, doc.Bytes());

  // Emptied first, so that the entries compared below can only come from the stored bytes.
  build_table_holder() = {};
  Load(build_table_holder(), bytes);
  EXPECT_EQ(build_table(), entries);
}

// Encoding the entry afresh would give the key "5" and six cells. Equal bytes show that reading
// the table, as the size check does, leaves the loaded form in place.
TEST_F(BuildTable, ALoadedTableIsWrittenBackByteForByte) {
  TaggedDocument doc = TaggedDocument::Object();
  doc.Key("05").OpenArray().Signed(1).Close();
  const std::string bytes = doc.Bytes();
  Load(build_table_holder(), bytes);
  EXPECT_EQ(build_table().size(), 1u);
  EXPECT_EQ(Stored(build_table_holder()), bytes);
}

// An empty table is stored as an empty object; an array root would be the wrong kind for the
// reader.
TEST_F(BuildTable, ClearingEmptiesTheTable) {
  lazy_change(build_table_holder()) = {{3, Entry(1, 0, 0, 0, 0, 0)}};
  clear_build_table();
  EXPECT_TRUE(build_table().empty());
  EXPECT_EQ(Stored(build_table_holder()), TaggedDocument::Object().Bytes());
}

}  // namespace

}  // namespace build_table_test
