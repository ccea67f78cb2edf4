// The read-text and choice records under a temporary home: marks and picks, the shared entry of
// one script name, the skip request at unread text, the files' round trips, and damaged files
// that read as empty records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "platform/files/files.h"
#include "platform/kernel/local_memory.h"
#include "script/records/choice_record.h"
#include "script/records/read_record.h"
#include "script/save/save_image.h"
#include "script/state/scene_state.h"
#include "support/program_folder.h"
#include "tlib/files/file_load.h"
#include "tlib/files/save_file.h"

namespace records_test {

using namespace tovrane::script;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the read-text record (file 900) and the choice record (file 901), both in memory and byte
// by byte on disk. The records are shared by the whole program and load their file on first use,
// so SetUp and TearDown reset them together with the scene state and the skip setting. A test that
// resets a record itself acts as a new run over the file just written. Read marks are written by
// read_record_save, while choice_record_add writes its file itself when it stores a new option.
class RecordsTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    ProgramFolderTest::TearDown();
  }
  // Clears memory only: the record files stay, which the round-trip tests depend on when they
  // reset a record halfway.
  static void Reset() {
    tovrane::script::test::ResetReadRecord();
    tovrane::script::test::ResetChoiceRecord();
    tovrane::script::test::ResetSceneState();
    tovrane::Settings().MsgSkipUnseen = 0;
  }
  static bool Exists(const int number) { return FindFileInfo(save_file_path(number).c_str(), nullptr, nullptr); }
  // The loaded buffer belongs to the caller, so it is copied and then given back with LocalFree,
  // which accepts null. A file that cannot be loaded comes out as no bytes.
  static Bytes File(const int number) {
    DWORD size = 0;
    BYTE* const raw = LoadDataFile(save_file_path(number).c_str(), &size, 0);
    const Bytes bytes = raw ? Bytes(raw, raw + size) : Bytes();
    LocalFree(raw);
    return bytes;
  }
  static void Write(const int number, const Bytes& bytes) {
    const std::u16string path = save_file_path(number);
    ASSERT_TRUE(SaveBufferToFile(path.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), false));
  }
  static void Remove(const int number) { ASSERT_TRUE(DeleteFileW(save_file_path(number).c_str())); }
};

TEST_F(RecordsTest, MarkingPageNineOfANewScriptSetsBitOneOfByteOne) {
  EXPECT_TRUE(read_record_mark(u"script\\ch01.scb", 9));
  ASSERT_EQ(read_record().entries.size(), 1u);
  // The entry is kept under the bare file name; the folder is dropped.
  EXPECT_EQ(read_record().entries[0].script, u"ch01.scb");
  // Each page is one bit, lowest first: 9 / 8 = 1 picks the second byte and 9 % 8 = 1 gives 1 << 1
  // = 0x02. The first byte is filled in as zero because none of pages 0 to 7 is marked.
  EXPECT_EQ(read_record().entries[0].bits, (Bytes{0x00, 0x02}));
  EXPECT_EQ(read_record().page_unread, 1);
  EXPECT_EQ(read_record().dirty, 1);
  EXPECT_EQ(read_record().last_page, 9);
}

TEST_F(RecordsTest, APageIsUnreadOnlyTheFirstTime) {
  EXPECT_TRUE(read_record_mark(u"ch01.scb", 3));
  EXPECT_FALSE(read_record_mark(u"ch01.scb", 3));
  EXPECT_EQ(read_record().page_unread, 0);
  EXPECT_TRUE(read_record_mark(u"ch01.scb", 20));  // the bits grow
  // Page 20 lies in byte 20 / 8 = 2, so three bytes are needed.
  EXPECT_EQ(read_record().entries[0].bits.size(), 3u);
  // Pages below 0 or from the limit upward are refused and leave last_page at 20. A false answer
  // thus means either read before or not marked at all.
  EXPECT_FALSE(read_record_mark(u"ch01.scb", -1));
  EXPECT_FALSE(read_record_mark(u"ch01.scb", kReadRecordPageLimit));
  EXPECT_EQ(read_record().last_page, 20);
  read_record_clear();
  EXPECT_TRUE(read_record().entries.empty());
  // Page 0 is a real page, so -1 stands for none.
  EXPECT_EQ(read_record().last_page, -1);
}

TEST_F(RecordsTest, OneScriptNameInTwoFoldersOrCasesSharesAnEntry) {
  EXPECT_TRUE(read_record_mark(u"script\\a\\Ch01.scb", 1));
  // Both kinds of slash end the folder part and case is ignored, so this is the same script as
  // above and its page 1 is already read.
  EXPECT_FALSE(read_record_mark(u"script/b/CH01.SCB", 1));
  EXPECT_TRUE(choice_record_add(u"a\\Ch01.scb", 0, 5));
  EXPECT_TRUE(choice_record_add(u"b/ch01.SCB", 0, 6));
  EXPECT_EQ(read_record().entries.size(), 1u);
  ASSERT_EQ(choice_record().entries.size(), 1u);
  EXPECT_EQ(choice_record().entries[0].menus, (std::vector<std::vector<std::uint32_t>>{{5, 6}}));
}

class SkipAtUnreadText : public RecordsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SkipAtUnreadText, StopsUnlessSkippingUnseenTextIsOn) {
  tovrane::Settings().MsgSkipUnseen = GetParam() ? 1 : 0;
  read_record_mark(u"ch01.scb", 1);
  // Set only after page 1 is marked: with the setting off, that first mark of an unread page would
  // have put the mode back to 0.
  scene_state().flags.MsgSkipMode = 1;
  read_record_mark(u"ch01.scb", 1);  // read before: never stops
  EXPECT_EQ(scene_state().flags.MsgSkipMode, 1);
  read_record_mark(u"ch01.scb", 2);
  EXPECT_EQ(scene_state().flags.MsgSkipMode, GetParam() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(MsgSkipUnseen, SkipAtUnreadText, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST_F(RecordsTest, TheReadRecordRoundTripsThroughItsFile) {
  read_record_mark(u"ch01.scb", 9);
  read_record_mark(u"ch02.scb", 0);
  ASSERT_TRUE(read_record_save());
  // The file starts with the number of scripts as four bytes, lowest first. Each script follows as
  // a UTF-16 name with a zero end, the number of its bit bytes and those bytes: 00 02 for page 9
  // of ch01, 01 for page 0 of ch02.
  EXPECT_EQ(File(900), (Bytes{2, 0, 0, 0, 'c', 0, 'h', 0, '0', 0, '1', 0, '.', 0, 's', 0, 'c', 0, 'b', 0, 0, 0,
                              2, 0, 0, 0, 0x00, 0x02, 'c', 0, 'h', 0, '0', 0, '2', 0, '.', 0, 's', 0, 'c', 0,
                              'b', 0, 0, 0, 1, 0, 0, 0, 0x01}));
  tovrane::script::test::ResetReadRecord();  // a new run
  // The first mark after the reset loads the file, so page 9 is known again, under a name in
  // another case too.
  EXPECT_FALSE(read_record_mark(u"CH01.scb", 9));
  EXPECT_TRUE(read_record_mark(u"ch02.scb", 1));
  EXPECT_EQ(read_record().entries.size(), 2u);
}

TEST_F(RecordsTest, TheSameOptionTwiceIsStoredOnceAndNotWrittenAgain) {
  // A negative menu number is refused before anything is written, so no file appears.
  EXPECT_FALSE(choice_record_add(u"ch01.scb", -1, 1));
  EXPECT_FALSE(Exists(901));
  EXPECT_TRUE(choice_record_add(u"ch01.scb", 2, 7));
  EXPECT_TRUE(Exists(901));
  // With the file gone, a second write would show as a new file.
  Remove(901);
  // True means that the option is in the record, not that it was new.
  EXPECT_TRUE(choice_record_add(u"ch01.scb", 2, 7));
  EXPECT_FALSE(Exists(901));
  // Menu 2 is the first one used, so empty lists are put in for menus 0 and 1 to keep the position
  // equal to the number.
  EXPECT_EQ(choice_record().entries[0].menus, (std::vector<std::vector<std::uint32_t>>{{}, {}, {7}}));
}

TEST_F(RecordsTest, TheChoiceRecordRoundTripsThroughItsFile) {
  choice_record_add(u"ch01.scb", 1, 7);
  choice_record_add(u"ch01.scb", 1, 3);
  choice_record_add(u"ch02.scb", 0, 0xFFFFFFFFu);
  // Each name is followed by the number of menus, then for each menu a count and its four-byte
  // options. For ch01 that is 2 menus: menu 0 with 0 options and menu 1 with 2, 7 before 3 in the
  // order of picking.
  EXPECT_EQ(File(901), (Bytes{2, 0, 0, 0, 'c', 0, 'h', 0, '0', 0, '1', 0, '.', 0, 's', 0, 'c', 0, 'b', 0, 0, 0,
                              2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0,
                              'c', 0, 'h', 0, '0', 0, '2', 0, '.', 0, 's', 0, 'c', 0, 'b', 0, 0, 0,
                              1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  const std::vector<ChoiceRecordEntry> before = choice_record().entries;
  tovrane::script::test::ResetChoiceRecord();
  EXPECT_TRUE(choice_record_add(u"ch03.scb", 0, 1));  // loads the file first
  // Two scripts from the file and the new one; without the load there would be one.
  ASSERT_EQ(choice_record().entries.size(), 3u);
  EXPECT_EQ(choice_record().entries[0].menus, before[0].menus);
  EXPECT_EQ(choice_record().entries[1].menus, before[1].menus);
  EXPECT_TRUE(choice_record_load(save_file_path(901)));
  EXPECT_TRUE(choice_record_save(save_file_path(901)));
  EXPECT_FALSE(choice_record_load(save_file_path(902)));  // unreadable
}

// A valid file and the same with one count made too large (the count's offset).
struct DamagedCase {
  const char* name;
  bool choice;
  Bytes bytes;
  // Index of the count's lowest byte; the highest lies three further on.
  std::size_t count_offset;
};

// One script at offset 0, the name in bytes 4 to 7, the count of 2 at offset 8, then the bits:
// 0x01 marks page 0 and 0x80 page 15.
const Bytes kReadFile = {1, 0, 0, 0, 'a', 0, 0, 0, 2, 0, 0, 0, 0x01, 0x80};
// The counts lie at offset 0 (1 script), 8 (1 menu) and 12 (2 options); the options 7 and 9 fill
// the rest of the 24 bytes.
const Bytes kChoiceFile = {1, 0, 0, 0, 'a', 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};

class DamagedRecordFile : public RecordsTest, public ::testing::WithParamInterface<DamagedCase> {
 protected:
  static bool Parse(const DamagedCase& c, const Bytes& bytes) {
    std::vector<ReadRecordEntry> read;
    std::vector<ChoiceRecordEntry> choices;
    return c.choice ? choice_record_parse(bytes.data(), bytes.size(), choices)
                    : read_record_parse(bytes.data(), bytes.size(), read);
  }
};

TEST_P(DamagedRecordFile, ReadsAsAnEmptyRecord) {
  const DamagedCase& c = GetParam();
  ASSERT_TRUE(Parse(c, c.bytes));
  // Tries each shorter length, from no bytes at all to one byte missing, so a cut inside a count,
  // a name or the values is refused alike.
  for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
    EXPECT_FALSE(Parse(c, Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
  }
  Bytes large = c.bytes;
  // Together with the next line this makes the count 0x7F0000FF: positive even as a signed number,
  // but far beyond what the buffer holds.
  large[c.count_offset] = 0xFF;
  large[c.count_offset + 3] = 0x7F;
  EXPECT_FALSE(Parse(c, large));
  // The nearest too-large count: one more than the bytes hold.
  Bytes one_more = c.bytes;
  ++one_more[c.count_offset];
  EXPECT_FALSE(Parse(c, one_more));
  // Through the file: an empty record, marked as loaded.
  Write(c.choice ? 901 : 900, large);
  if (c.choice) {
    EXPECT_TRUE(choice_record_add(u"b.scb", 0, 1));
    EXPECT_EQ(choice_record().entries.size(), 1u);
  } else {
    // The intact file has page 0 of this very script marked, so an unread answer shows that
    // nothing was taken over from the damaged one.
    EXPECT_TRUE(read_record_mark(u"a", 0));
    EXPECT_EQ(read_record().entries.size(), 1u);
  }
  EXPECT_NE(Log().find(u"damaged record, read as empty"), std::u16string::npos);
}

TEST_F(RecordsTest, AnUnreadableFileMarksNothingAndIsTriedAgain) {
  read_record_mark(u"ch01.scb", 4);
  ASSERT_TRUE(read_record_save());
  tovrane::script::test::ResetReadRecord();
  // One failing read is enough: the file exists, but its marks cannot be known.
  platform::test::FailFileCall("ReadFile", 30, 0, 1);
  // False although page 5 is new: nothing is marked while the old marks are unknown. Unlike a
  // damaged file, an unreadable one leaves loaded at 0, so the next mark tries the file again.
  EXPECT_FALSE(read_record_mark(u"ch01.scb", 5));
  EXPECT_TRUE(read_record().entries.empty());
  EXPECT_EQ(read_record().loaded, 0);
  platform::test::ClearFileFailures();
  EXPECT_FALSE(read_record_mark(u"ch01.scb", 4));
  EXPECT_EQ(read_record().loaded, 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, DamagedRecordFile,
                         ::testing::Values(DamagedCase{"ReadEntries", false, kReadFile, 0},
                                           DamagedCase{"ReadBytes", false, kReadFile, 8},
                                           DamagedCase{"ChoiceEntries", true, kChoiceFile, 0},
                                           DamagedCase{"ChoicePoints", true, kChoiceFile, 8},
                                           DamagedCase{"ChoiceValues", true, kChoiceFile, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordsTest, ANameWithoutItsEndReadsAsEmpty) {
  std::vector<ReadRecordEntry> read;
  // After the count come only five bytes, ending in half a character with no zero, so the search
  // for the name's end has to stop at the end of the buffer.
  const Bytes bytes = {1, 0, 0, 0, 'a', 0, 'b', 0, 'c'};
  EXPECT_FALSE(read_record_parse(bytes.data(), bytes.size(), read));
  EXPECT_TRUE(read.empty());
}

}  // namespace

}  // namespace records_test
