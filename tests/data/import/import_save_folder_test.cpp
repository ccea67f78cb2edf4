// Where an earlier game's saves are.
#include "data/import/import_save_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_home.h"

namespace {
namespace fs = std::filesystem;

// Checks the search that turns a game's folder name into a path below the documents folder once a
// save lies in its "save" subfolder. The answer outlives the call that found it, so the cache is
// cleared on both sides of each test.
class ImportSaveFolder : public testing::Test {
 protected:
  void SetUp() override { tovrane::data::test::ClearImportSaveFolderCache(); }
  void TearDown() override { tovrane::data::test::ClearImportSaveFolderCache(); }
  fs::path SaveFolder(const char* game) const { return home_.documents() / "HalvicorWorks" / game / "save"; }
  test_support::TempHome home_;
};

TEST_F(ImportSaveFolder, AnySaveFileNamesTheFolderAndTheAnswerIsKeptForTheRun) {
  fs::create_directories(SaveFolder("quarnest_1"));
  std::ofstream(SaveFolder("quarnest_1") / "save007.dat") << "x";
  EXPECT_EQ(tovrane::data::find_import_save_folder(u"quarnest_1"), u"HalvicorWorks\\quarnest_1");
  // With its sole save gone the folder no longer qualifies, so the same answer now can come from
  // nothing but the cache.
  fs::remove(SaveFolder("quarnest_1") / "save007.dat");
  EXPECT_EQ(tovrane::data::find_import_save_folder(u"quarnest_1"), u"HalvicorWorks\\quarnest_1");
}

TEST_F(ImportSaveFolder, AFolderNamedLikeASaveOrNoSavesGiveNothing) {
  // A directory bears the save's name and the one regular file does not, so neither entry passes
  // both conditions.
  fs::create_directories(SaveFolder("belthor_2") / "save001.dat");
  std::ofstream(SaveFolder("belthor_2") / "notes.txt") << "x";
  EXPECT_EQ(tovrane::data::find_import_save_folder(u"belthor_2"), u"");
  EXPECT_EQ(tovrane::data::find_import_save_folder(u"missing_1"), u"");
}

}  // namespace
