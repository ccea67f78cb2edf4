// Master-data tables and tagged-value data files read by name from a temporary program folder.
#include <cstring>
#include <stdexcept>

#include "support/fld_writer.h"
#include "support/program_folder.h"
#include "tlib/tagged/deserialize.h"
#include "tlib/tagged/fld_table.h"

namespace {

// A packed 8-byte record: a signed id and a value.
struct test_record {
  std::uint8_t bytes[8];
  // The id is copied out with memcpy because a byte array guarantees no alignment for a direct
  // 32-bit read.
  std::int32_t key() const {
    std::int32_t id;
    std::memcpy(&id, bytes, 4);
    return id;
  }
  std::int32_t value() const {
    std::int32_t v;
    std::memcpy(&v, bytes + 4, 4);
    return v;
  }
  // The order looks at the id alone, so records with equal ids are equivalent and their relative
  // order rests on the table's sort being stable.
  struct fld_less {
    bool operator()(const test_record& a, const test_record& b) const { return a.key() < b.key(); }
  };
};

// Puts the id at offset 0 and the value at offset 4 of an 8-byte record, the offsets that key()
// and value() read back.
std::string fld1(const std::vector<std::pair<std::int32_t, std::int32_t>>& records) {
  std::vector<test_support::FldRecord> built;
  for (const auto& [id, value] : records) built.push_back(test_support::FldRecord(8).Set(0, id).Set(4, value));
  return test_support::Fld1(8, built).Bytes();
}

using sorted_table = tovrane::fld_t<test_record, test_record::fld_less>;
using file_order_table = tovrane::fld_t<test_record>;

class FldTable : public test_support::ProgramFolderTest {};

TEST_F(FldTable, LoadsOnFirstUseSortedStably) {
  WriteLoose("data/btTest.dat", fld1({{5, 50}, {2, 20}, {5, 51}, {1, 10}}));
  sorted_table table(u"btTest");
  // Constructing the table reads nothing; the size() call below is the first use and triggers the
  // load.
  EXPECT_FALSE(table.loaded());
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table.begin()[0].key(), 1);
  EXPECT_EQ(table.find(5)->value(), 50);  // the earlier of two equal ids
  // In the sorted ids 1, 2, 5, 5 a search for 3 stops at a larger id and one for 9 runs off the
  // end. Both must give null.
  EXPECT_EQ(table.find(3), nullptr);
  EXPECT_EQ(table.find(9), nullptr);
}

TEST_F(FldTable, EqualRangeGivesTheRunInFileOrder) {
  WriteLoose("data/btTest.dat", fld1({{5, 50}, {2, 20}, {7, 70}, {5, 51}, {5, 52}}));
  sorted_table table(u"btTest");
  const auto [first, last] = table.equal_range(5);
  ASSERT_EQ(last - first, 3);
  EXPECT_EQ(first[0].value(), 50);
  EXPECT_EQ(first[2].value(), 52);
  // The sorted ids are 2, 5, 5, 5, 7, so 6 falls between two records and gives an empty range.
  const auto [none_first, none_last] = table.equal_range(6);
  EXPECT_EQ(none_first, none_last);
}

TEST_F(FldTable, FileOrderTableKeepsOrder) {
  WriteLoose("data/btLevel.dat", fld1({{3, 0}, {1, 0}, {2, 0}}));
  // With no comparison type the records stay as read: 3, 1, 2.
  file_order_table table(u"btLevel");
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.begin()[0].key(), 3);
  EXPECT_EQ(table.begin()[2].key(), 2);
}

TEST_F(FldTable, ResetReadsTheFileAgainAndNeverLoadedStaysUntouched) {
  WriteLoose("data/btTest.dat", fld1({{1, 10}}));
  sorted_table table(u"btTest");
  table.reset();  // never loaded: nothing happens
  EXPECT_FALSE(table.loaded());
  EXPECT_EQ(table.find(1)->value(), 10);
  WriteLoose("data/btTest.dat", fld1({{1, 11}, {2, 22}}));
  EXPECT_EQ(table.find(1)->value(), 10);  // loaded once until reset
  // Unloading drops the records, so the next find() loads the rewritten file and sees 11 instead
  // of 10.
  tovrane::fld_t_unload(table);
  EXPECT_EQ(table.find(1)->value(), 11);
  EXPECT_EQ(table.size(), 2u);
}

TEST_F(FldTable, MissingOrDamagedFileGivesAnEmptyTable) {
  sorted_table missing(u"btNothing");
  EXPECT_EQ(missing.size(), 0u);
  EXPECT_EQ(missing.find(1), nullptr);
  // The file ends one byte after its four-letter mark. The table comes out empty without throwing,
  // and the log names it.
  WriteLoose("data/btBroken.dat", "FLD1\x05");
  sorted_table broken(u"btBroken");
  EXPECT_EQ(broken.size(), 0u);
  EXPECT_NE(Log().find(u"unknown file format. btBroken"), std::u16string::npos);
}

TEST_F(FldTable, LanguageFolderFileWins) {
  WriteLoose("data/btTest.dat", fld1({{1, 10}}));
  WriteLoose("lang_ja-JP/data/btTest.dat", fld1({{1, 99}}));
  sorted_table table(u"btTest");
  EXPECT_EQ(table.find(1)->value(), 99);
}

TEST_F(FldTable, DeserializeFileByName) {
  // The literal is split after \x01 because a hex escape would take the following 'a' as another
  // digit. The seven bytes are an object with the member a = 5.
  WriteLoose("data/btConfig.dat", std::string("\x09\x17\x01" "a\x14\x05\x80", 7));
  const auto loaded = tovrane::deserialize_file(u"btConfig", false, true);
  ASSERT_TRUE(loaded.root.is_object());
  EXPECT_EQ(tovrane::value_to_int(*loaded.root.find("a"), 0), 5);

  // The last argument picks how failure is reported: false returns an empty root and a null
  // buffer, true throws.
  const auto missing = tovrane::deserialize_file(u"btMissing", false, false);
  EXPECT_TRUE(missing.root.is_empty());
  EXPECT_EQ(missing.buffer, nullptr);
  try {
    tovrane::deserialize_file(u"btMissing", false, true);
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "can't load. btMissing");
  }
  // The file loads, but its root is a bare integer and not a container, so the message differs
  // from that of a missing file.
  WriteLoose("data/btScalar.dat", std::string("\x14\x05", 2));
  try {
    tovrane::deserialize_file(u"btScalar", false, true);
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "can't deserialize. btScalar");
  }
}

}  // namespace
