// The import sources: which game a folder belongs to, the slots' load ids, and how the scripts'
// choices change the current source, the queue and the save-source folder.
#include "script/import/import_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/import/import_save_folder.h"
#include "script/save/slot_files.h"
#include "support/program_folder.h"
#include "support/test_names.h"

namespace import_source_test {

using namespace tovrane::script;

namespace {

struct ImportFolderCase {
  std::string name;
  std::u16string folder;
  // The flag, then the number. A case left at {} expects the name to match no game.
  import_game_t game;
};

class ImportFolderNames : public ::testing::TestWithParam<ImportFolderCase> {};

TEST_P(ImportFolderNames, NameTheirGame) { EXPECT_EQ(identify_import_folder(GetParam().folder), GetParam().game); }

// The accepted form is blanks or tabs, at most one underscore, the game's word, an underscore and
// ASCII digits; what follows the digits is ignored. The number is cut to 16 bits, so 70000 becomes
// 4464 instead of being refused.
INSTANTIATE_TEST_SUITE_P(
    Folders, ImportFolderNames,
    ::testing::Values(ImportFolderCase{"ThisGame", u"zerin_1", {64, 1}},
                      ImportFolderCase{"BlanksAndAnUnderscoreFirst", u" _belthor_12", {2, 12}},
                      ImportFolderCase{"TabsFirst", u"\t\tdrumwick_3", {8, 3}},
                      ImportFolderCase{"AnythingAfterTheNumber", u"felsparow_7 copy", {16, 7}},
                      ImportFolderCase{"LeadingZeros", u"glimcrow_0042", {32, 42}},
                      ImportFolderCase{"TheNumberKeepsItsLow16Bits", u"quarnest_70000", {1, 70000 - 65536}},
                      ImportFolderCase{"TextBeforeTheWord", u"abc_quarnest_1", {}},
                      ImportFolderCase{"TwoUnderscores", u"__zerin_1", {}},
                      ImportFolderCase{"NoNumber", u"zerin_", {}},
                      ImportFolderCase{"OtherDigits", u"zerin_\u0661", {}},
                      ImportFolderCase{"Empty", u"", {}}),
    test_support::ByName());

TEST(ImportGame, ItsKeyIsTheFlagAndTheNumberTimes65536) {
  EXPECT_EQ((import_game_t{64, 1}.key()), 65600u);
  EXPECT_EQ((import_game_t{2, 12}.key()), 2u + 12u * 65536u);
  // The largest number fills the upper 16 bits exactly: 65535 * 65536 is 0xFFFF0000, so the flag
  // below it stays readable.
  EXPECT_EQ((import_game_t{1, 65535}.key()), 1u + 0xFFFF0000u);
}

// The id is 40200 plus the slot. Zero stands for "no such slot", so an index out of range cannot
// yield the id of something else.
TEST(ImportSlotKey, IsTheLoadIdOfSlots0To110Only) {
  EXPECT_EQ(import_slot_key(0), 40200u);
  EXPECT_EQ(import_slot_key(110), 40310u);
  EXPECT_EQ(import_slot_key(111), 0u);
  EXPECT_EQ(import_slot_key(-1), 0u);
}

// The import state and the folder cache outlive a single test, so both are cleared before and
// after each one; otherwise a queue or a folder lookup could carry over.
class ImportSources : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    tovrane::data::test::ClearImportSaveFolderCache();
    test::ResetImportState();
  }
  void TearDown() override {
    test::ResetImportState();
    tovrane::data::test::ClearImportSaveFolderCache();
    ProgramFolderTest::TearDown();
  }
  void WriteSaveOf(const char* game) const {
    const std::filesystem::path folder = home_.documents() / "HalvicorWorks" / game / "save";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is on disk when the
    // method returns. One byte is enough for the folder to count as having a save.
    std::ofstream(folder / "save001.dat") << "x";
  }
  static std::deque<import_source_t> Queue() { return import_state().queue; }
};

TEST_F(ImportSources, ANegativeSlotChangesOnlyTheCurrentSourceAndTheSaveSourceFolder) {
  WriteSaveOf("belthor_2");
  set_import_source(u"quarnest_1", u"First", 3, 4);
  set_import_source(u"belthor_2", u"Second", -1, 4);
  EXPECT_EQ(import_state().folder, u"belthor_2");
  EXPECT_EQ(import_state().title, u"Second");
  EXPECT_EQ(Queue(), (std::deque<import_source_t>{{u"quarnest_1", u"First", 3, 4}}));
  // Only the folder name is looked for, because the start of the path depends on the test's own
  // documents folder.
  EXPECT_NE(source_slot_save_path(0).find(u"belthor_2"), std::u16string::npos);
  EXPECT_TRUE(is_available_import());
}

// The last argument decides which queued source is replaced: the third call shares flags 4 with
// the first, so it takes over index 0 and the source with flags 1 keeps its place behind it.
TEST_F(ImportSources, OneSourceIsQueuedPerFlagsAndANewOneReplacesItInPlace) {
  set_import_source(u"quarnest_1", u"First", 3, 4);
  set_import_source(u"belthor_2", u"Second", 0, 1);
  set_import_source(u"zerin_1", u"Third", 7, 4);
  EXPECT_EQ(Queue(), (std::deque<import_source_t>{{u"zerin_1", u"Third", 7, 4}, {u"belthor_2", u"Second", 0, 1}}));
  EXPECT_FALSE(is_available_import()) << "no save in the folder";
  reset_import_data();
  EXPECT_TRUE(Queue().empty());
}

// The same call acts in two ways. With flags 4 queued it removes that source; repeated, it finds
// none and appends an empty one for slot 0. With slot -1 it can only remove.
TEST_F(ImportSources, NoFolderDropsTheQueuedSourceOfItsFlagsOrQueuesAnEmptyOne) {
  set_import_source(u"quarnest_1", u"First", 3, 4);
  set_import_source(u"belthor_2", u"Second", 0, 1);
  set_import_source(u"", u"", 0, 4);
  EXPECT_EQ(Queue(), (std::deque<import_source_t>{{u"belthor_2", u"Second", 0, 1}}));
  set_import_source(u"", u"", 0, 4);
  EXPECT_EQ(Queue(), (std::deque<import_source_t>{{u"belthor_2", u"Second", 0, 1}, {u"", u"", 0, 4}}));
  set_import_source(u"", u"", -1, 8);
  EXPECT_EQ(Queue().size(), 2u) << "nothing to drop and no slot to queue";
  EXPECT_EQ(import_state().folder, u"");
  EXPECT_FALSE(is_available_import());
}

// An empty game name joined into the path would lead to exactly this folder, which does hold a
// save, so the empty name has to be ruled out before the disk is asked.
TEST_F(ImportSources, WithoutAFolderTheMakersOwnSaveFolderIsNobodys) {
  const std::filesystem::path folder = home_.documents() / "HalvicorWorks" / "save";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "save001.dat") << "x";
  set_import_source(u"", u"", -1, 4);
  EXPECT_FALSE(is_available_import());
}

}  // namespace

}  // namespace import_source_test
