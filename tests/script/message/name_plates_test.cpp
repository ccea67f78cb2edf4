// Name plates: a two-record file, look-ups (record 0 never by name), the default record, a file
// cut inside a record, long fields and the formats used only when they read one string.
#include "script/message/name_plates.h"

#include <gtest/gtest.h>

#include "support/program_folder.h"
#include "tlib/files/stored_fields.h"

namespace name_plates_test {

using namespace tovrane::script;

namespace {

struct Plate {
  std::u16string name, format;
  std::int32_t x_offset, style;
};

// Lays each record out by hand: the name at byte 0, the format at 64, the x offset at 128 and the
// style at 132, so the last field ends at byte 136 and kNamePlateRecordSize must be at least that.
// The record starts zeroed, so a short text is followed by zeros, while one of 32 units fills its
// field and has no terminator. Longer texts are cut at 32.
std::string Records(const std::vector<Plate>& plates) {
  std::string bytes;
  for (const Plate& p : plates) {
    std::uint8_t record[kNamePlateRecordSize] = {};
    for (std::size_t i = 0; i < p.name.size() && i < 32; ++i) stored::PutU16(record + 2 * i, p.name[i]);
    for (std::size_t i = 0; i < p.format.size() && i < 32; ++i) stored::PutU16(record + 64 + 2 * i, p.format[i]);
    stored::PutU32(record + 128, static_cast<std::uint32_t>(p.x_offset));
    stored::PutU32(record + 132, static_cast<std::uint32_t>(p.style));
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  return bytes;
}

class NamePlatesTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // The table is read once and then kept, so without this a test would see the records of the
    // test before it.
    test::ResetNamePlates();
  }
  void TearDown() override {
    test::ResetNamePlates();
    ProgramFolderTest::TearDown();
  }
  // Call this before the first look-up of a test: a file written after the table has been read has
  // no effect on it.
  void File(const std::string& bytes) const { WriteLoose("data/mainName.dat", bytes); }
};

// Neither record uses the default record's name or format, so a test can tell whether its file was
// read.
const std::vector<Plate> kTwo = {{u"Narrator", u"[%s]", 1, 2}, {u"Aoi", u"%s:", 3, 4}};

TEST_F(NamePlatesTest, MatchFindsItsRecord) {
  File(Records(kTwo));
  const NamePlateRecord& r = name_plate_find(u"Aoi");
  EXPECT_EQ(r.format, u"%s:");
  EXPECT_EQ(r.x_offset, 3);
  EXPECT_EQ(r.style, 4);
}

TEST_F(NamePlatesTest, NoMatchAndRecordZerosNameGiveRecordZero) {
  File(Records(kTwo));
  EXPECT_EQ(name_plate_find(u"aoi").name, u"Narrator");  // exact, case and all
  EXPECT_EQ(name_plate_find(u"Narrator").x_offset, 1);    // record 0 answers as the default
  // Comparing addresses shows that the answer is record 0 itself and not an equal copy.
  EXPECT_EQ(&name_plate_find(u"Narrator"), &name_plates()[0]);
  EXPECT_EQ(&name_plate_find(u""), &name_plates()[0]);
}

TEST_F(NamePlatesTest, MissingFileGivesTheDefaultRecord) {
  ASSERT_EQ(name_plates().size(), 1u);
  const NamePlateRecord& r = name_plate_find(u"Aoi");
  EXPECT_EQ(r.name, u"*");
  EXPECT_EQ(r.format, u"%s");
  EXPECT_EQ(r.x_offset, 0);
  EXPECT_EQ(r.style, 0);
}

TEST_F(NamePlatesTest, FileCutInsideARecordKeepsTheWholeRecords) {
  const std::string bytes = Records(kTwo);
  // The second record is cut 70 bytes in, after its whole 64-byte name and 6 bytes of its format.
  // Its name is complete, and still the record must be dropped.
  File(bytes.substr(0, kNamePlateRecordSize + 70));
  ASSERT_EQ(name_plates().size(), 1u);
  EXPECT_EQ(name_plates()[0].name, u"Narrator");
}

TEST_F(NamePlatesTest, FullFieldsEndAtThirtyTwoCharacters) {
  const std::u16string name(32, u'n');
  // With no terminator in either field, the reader has to stop at the field's length, or the name
  // would run on into the format. The long name sits in record 1 because record 0 is never found
  // by name.
  File(Records({{u"x", u"%s", 0, 0}, {name, std::u16string(32, u'f'), 0, 0}}));
  EXPECT_EQ(name_plates()[1].name, name);
  EXPECT_EQ(name_plates()[1].format, std::u16string(32, u'f'));
  EXPECT_EQ(name_plate_find(name).format.size(), 32u);
}

TEST_F(NamePlatesTest, TableIsReadOnce) {
  File(Records(kTwo));
  ASSERT_EQ(name_plates().size(), 2u);
  // The second file holds one record, so reading it again would change the size from 2 to 1.
  File(Records({kTwo[0]}));
  EXPECT_EQ(name_plates().size(), 2u);
}

struct FormatCase {
  const char* name;
  std::u16string format, expected;
};

class NameFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NameFormatTest, AppliesOnlyOneStringFormats) {
  NamePlateRecord r;
  r.format = GetParam().format;
  EXPECT_EQ(name_plate_format(r, u"Aoi"), GetParam().expected);
}

// A format that does not read exactly one string comes back as it stands, without the name. In
// "%5s" the three letters of Aoi are padded with two spaces, and in "%n%s" the first part stays as
// text while the second takes the name.
INSTANTIATE_TEST_SUITE_P(Formats, NameFormatTest,
                         ::testing::Values(FormatCase{"Plain", u"%s", u"Aoi"},
                                           FormatCase{"Decorated", u"\u3010%s\u3011", u"\u3010Aoi\u3011"},
                                           FormatCase{"Width", u"%5s", u"  Aoi"},
                                           FormatCase{"IntegerFirst", u"%d%s", u"%d%s"},
                                           FormatCase{"TwoStrings", u"%s%s", u"%s%s"},
                                           FormatCase{"NoConversion", u"Someone", u"Someone"},
                                           FormatCase{"WriteCountNeverHonoured", u"%n%s", u"%nAoi"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NameFormat, ResultIsCutAtFiveHundredTwelve) {
  NamePlateRecord r;
  EXPECT_EQ(name_plate_format(r, std::u16string(600, u'a')).size(), 512u);
}

}  // namespace

}  // namespace name_plates_test
