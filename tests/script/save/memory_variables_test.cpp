// The memory variables in the global game data file, and the reset of the variables.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/paths.h"
#include "script/save/memory_variables.h"
#include "script/save/save_image.h"
#include "script/script_test_fixture.h"
#include "script/variables/script_variables.h"

namespace memory_variables_test {

using namespace tovrane::script;

namespace {

// The tests write a global game data file, change the live variables and check which side wins.
// Live values differ from those in the file, so each expectation tells where a value came from.
class MemoryVariablesTest : public script_test::ScriptTest {
 protected:
  // Writes the global game data file with these variables and a stand-in game-state tree.
  static void WriteGlobalFile(const script_variable_store& variables) {
    save_image_t image;
    image.header.type = kGameSaveType;
    // The script section must come first and the tree directly behind it, since the section's
    // length word is what marks where the tree begins.
    append_script_section(variables, image.data);
    image.data.insert(image.data.end(), kGameState.begin(), kGameState.end());
    ASSERT_TRUE(write_save_file(save_file_path(kGlobalGameDataNumber).c_str(), image));
  }
  static save_image_t ReadGlobalFile() {
    save_image_t image;
    // EXPECT rather than ASSERT, because an ASSERT can only be used in a function returning void.
    EXPECT_TRUE(read_save_file(save_file_path(kGlobalGameDataNumber).c_str(), 0, image));
    return image;
  }

  // Only the bytes matter: they have to reappear unchanged behind a script section that has grown.
  static constexpr std::array<std::uint8_t, 5> kGameState = {0x0C, 0x11, 0x22, 0x33, 0x80};
};

// Four cases in one restore: "Known" is registered and in the file, so it becomes 7; "Lacking" is
// registered but absent, so its 5 becomes 0; "Other" is only in the file and is not created;
// "Local" is not registered and keeps its 4.
TEST_F(MemoryVariablesTest, RestoreCopiesTheRegisteredNamesAndZeroesThoseTheFileLacks) {
  WriteGlobalFile({{"Known", {7, 0}}, {"Other", {9, 0}}});
  add_memory_var_name("Known");
  add_memory_var_name("Lacking");
  set_script_var("Lacking", 5);
  set_script_var("Local", 4);
  ASSERT_TRUE(restore_memory_vars());
  EXPECT_EQ(get_script_var("Known"), 7);
  EXPECT_TRUE(has_script_var("Lacking"));
  EXPECT_EQ(get_script_var("Lacking"), 0);
  EXPECT_FALSE(has_script_var("Other"));
  EXPECT_EQ(get_script_var("Local"), 4);
}

// Both calls report failure when there is no file. The restore must not zero "Known" in that case,
// unlike a file that exists but lacks the name.
TEST_F(MemoryVariablesTest, WithoutTheFileNothingChanges) {
  add_memory_var_name("Known");
  set_script_var("Known", 3);
  EXPECT_FALSE(restore_memory_vars());
  EXPECT_FALSE(redefine_memory_var(nullptr));
  EXPECT_EQ(get_script_var("Known"), 3);
}

// Only the named variable is written. "A" is 10 in memory and 1 in the file, and the file must
// still say 1 afterwards.
TEST_F(MemoryVariablesTest, RedefiningANewNameAppendsItAndTheFileStaysLoadable) {
  WriteGlobalFile({{"A", {1, 0}}, {"C", {3, 0}}});
  set_script_var("A", 10);
  set_script_var("B", 20);
  const std::string name = "B";
  ASSERT_TRUE(redefine_memory_var(&name));

  const save_image_t image = ReadGlobalFile();
  std::vector<std::uint8_t> section;
  append_script_section({{"A", {1, 0}}, {"C", {3, 0}}}, section);
  // The new entry follows the old ones, whose values are untouched.
  const std::vector<std::uint8_t> entry = {'B', 0, 20, 0, 0, 0, 0, 0, 0, 0};
  section.insert(section.end(), entry.begin(), entry.end());
  // The section's length word, which has to count the new entry. One byte is enough while the
  // section is shorter than 256 bytes, and the tree is appended afterwards because the length does
  // not include it.
  section[8] = static_cast<std::uint8_t>(section.size());
  section.insert(section.end(), kGameState.begin(), kGameState.end());
  EXPECT_EQ(image.data, section);

  // Emptied first, so that the values read below come from the written file and not from the
  // earlier calls.
  clear_script_vars();
  ASSERT_TRUE(load_script_vars(image.data.data(), image.data.size()));
  EXPECT_EQ(get_script_var("B"), 20);
  EXPECT_EQ(get_script_var("A"), 1);
}

// A null name stands for every registered name. "C" is overwritten where it stands, "Absent" is
// added although it has no live value, and "A", which is not registered, keeps its value and its
// place at the front.
TEST_F(MemoryVariablesTest, RedefiningAllWritesEveryMemoryVariableInPlace) {
  WriteGlobalFile({{"A", {1, 0}}, {"C", {3, 0}}});
  add_memory_var_name("C");
  add_memory_var_name("Absent");
  set_script_var("C", 30);
  ASSERT_TRUE(redefine_memory_var(nullptr));
  clear_script_vars();
  const save_image_t image = ReadGlobalFile();
  ASSERT_TRUE(load_script_vars(image.data.data(), image.data.size()));
  EXPECT_EQ(get_script_var("A"), 1);
  EXPECT_EQ(get_script_var("C"), 30);
  EXPECT_TRUE(has_script_var("Absent"));
  EXPECT_EQ(script_variables().begin()->first, "A");
}

// An empty name is an error, not another way to ask for all variables. The file exists here, so
// the refusal cannot be due to a missing one.
TEST_F(MemoryVariablesTest, EmptyNameIsRefused) {
  WriteGlobalFile({});
  const std::string empty;
  EXPECT_FALSE(redefine_memory_var(&empty));
}

// The store is emptied before the memory variables are restored, so "Stale" goes and "SystemFlag"
// returns with the file's 6. The first argument is handed on to the script's `initialized`
// function.
TEST_F(MemoryVariablesTest, InitEmptiesTheStoreRestoresMemoryVariablesAndTellsTheScripts) {
  WriteScript("_global", "function initialized(first) print('initialized ' .. tostring(first)) end");
  WriteGlobalFile({{"SystemFlag", {6, 0}}});
  set_script_var("Stale", 1);
  init_script_vars(true, false);
  EXPECT_FALSE(has_script_var("Stale"));
  EXPECT_EQ(get_script_var("SystemFlag"), 6);
  EXPECT_EQ(LogCount("initialized true"), 1u);
  init_script_vars(false, false);
  EXPECT_EQ(LogCount("initialized false"), 1u);
}

// Tells a kept reading from a fresh one by giving each version of the file its own value: 7 at
// first, 9 put in from outside, 5 written by the program.
TEST_F(MemoryVariablesTest, UnderAHoldTheFileIsReadOnceUntilThisProgramChangesAFile) {
  add_memory_var_name("Known");
  const std::string host = platform::HostPath(save_file_path(kGlobalGameDataNumber));
  WriteGlobalFile({{"Known", {9, 0}}});
  const std::string other = host + ".other";
  std::filesystem::rename(host, other);  // the second version, put in place behind the program's back
  WriteGlobalFile({{"Known", {7, 0}}});
  {
    const GlobalFileHold hold;
    ASSERT_TRUE(restore_memory_vars());
    EXPECT_EQ(get_script_var("Known"), 7);
    // Copying through the standard library bypasses the program's own file calls, so the hold does
    // not learn that the file now says 9.
    std::filesystem::copy_file(other, host, std::filesystem::copy_options::overwrite_existing);
    // Moves the variable away from 7, so that the next check sees the restore at work and not the
    // value left from before.
    set_script_var("Known", 1);
    ASSERT_TRUE(restore_memory_vars());
    EXPECT_EQ(get_script_var("Known"), 7);  // the reading kept
    WriteGlobalFile({{"Known", {5, 0}}});  // this program's own change is read
    ASSERT_TRUE(restore_memory_vars());
    EXPECT_EQ(get_script_var("Known"), 5);
    // The file says 9 again while the last reading under the hold was 5, so the 9 expected after
    // the block proves a new read.
    std::filesystem::copy_file(other, host, std::filesystem::copy_options::overwrite_existing);
  }
  ASSERT_TRUE(restore_memory_vars());  // without a hold every restore reads the file
  EXPECT_EQ(get_script_var("Known"), 9);
}

// A failed lookup must not be kept for good: once the program itself writes the file, the next
// restore under the same hold finds it.
TEST_F(MemoryVariablesTest, UnderAHoldAMissingFileIsLookedForAgainAfterAChange) {
  add_memory_var_name("Known");
  set_script_var("Known", 3);
  const GlobalFileHold hold;
  EXPECT_FALSE(restore_memory_vars());
  EXPECT_FALSE(restore_memory_vars());
  WriteGlobalFile({{"Known", {8, 0}}});
  ASSERT_TRUE(restore_memory_vars());
  EXPECT_EQ(get_script_var("Known"), 8);
}

}  // namespace

}  // namespace memory_variables_test
