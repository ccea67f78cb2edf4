// The variable commands over the 8-byte cells (a double, two words), the global variables beside
// the script variables, the memory variables and `_include`, through their bindings; nil names
// read as the empty name.
#include "script/bindings/global_variable_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "script/save/memory_variables.h"
#include "script/save/save_image.h"
#include "script/script_test_fixture.h"
#include "script/variables/global_variables.h"
#include "script/variables/script_variables.h"

namespace global_variable_commands_test {

using namespace tovrane::script;

namespace {

// Both variable stores outlive a test and are cleared on either side of it. The engine is not
// started here, because some tests must first write a script or a save file and one needs to call
// a command without an engine.
class GlobalVariableCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    clear_script_vars();
    clear_global_vars();
  }
  void TearDown() override {
    clear_script_vars();
    clear_global_vars();
    ScriptTest::TearDown();
  }
};

TEST_F(GlobalVariableCommandsTest, TheCellReadsAsADoubleOrAsTwoWords) {
  StartEngine();
  // All these commands share one cell of two 32-bit words, low word first. SetVar puts 1 in the
  // low word, which read as a double is the smallest value above zero. 1.5 has the bits 0x3FF80000
  // 00000000, so its low word reads 0 and its high word 1073217536.
  ASSERT_TRUE(Run("SetVar('One', 1) SetVarF('Half', 1.5) _SetVarB('Pair', 3, -1)"));
  EXPECT_EQ(Evaluate("GetVarF('One')"), "4.9406564584125e-324") << "the smallest denormal, not 1";
  EXPECT_EQ(Evaluate("GetVar('Half')"), "0");
  EXPECT_EQ(Evaluate("_GetVarB2nd('Half')"), "1073217536");
  EXPECT_EQ(Evaluate("GetVarF('Half')"), "1.5");
  EXPECT_EQ(Evaluate("_GetVarB1st('Pair')"), "3");
  EXPECT_EQ(Evaluate("_GetVarB2nd('Pair')"), "-1");
  EXPECT_EQ(get_script_var_cell("Pair"), (script_cell_t{3, 0xFFFFFFFFu}));
  // Fractions are cut towards zero, so -2.9 is stored as -2, or 0xFFFFFFFE in the unsigned word.
  ASSERT_TRUE(Run("_SetVarB('Cut', 2.9, -2.9) SetVarF('Nan', 0/0)"));
  EXPECT_EQ(get_script_var_cell("Cut"), (script_cell_t{2, 0xFFFFFFFEu}));
  EXPECT_EQ(Evaluate("IsNaN(GetVarF('Nan'))"), "true");
  // A missing variable reads as zero in each of the three views, so the sum is 0.
  EXPECT_EQ(Evaluate("GetVarF('Absent') + _GetVarB1st('Absent') + _GetVarB2nd('Absent')"), "0");
  EXPECT_FALSE(has_script_var("Absent")) << "reading creates nothing";
}

TEST_F(GlobalVariableCommandsTest, HasAndEraseFollowTheName) {
  StartEngine();
  ASSERT_TRUE(Run("SetVar('Here', 1)"));
  EXPECT_EQ(Evaluate("HasVar('Here')"), "true");
  // Erasing a name that was never set is allowed and does not create it.
  ASSERT_TRUE(Run("EraseVar('Here') EraseVar('Never')"));
  EXPECT_EQ(Evaluate("HasVar('Here')"), "false");
  EXPECT_EQ(Evaluate("HasVar('Never')"), "false");
  ASSERT_TRUE(Run("_SetVarB(nil, 4, 5)"));
  EXPECT_EQ(get_script_var_cell(""), (script_cell_t{4, 5})) << "nil is the empty name";
  EXPECT_EQ(Evaluate("HasVar(nil)"), "true");
  ASSERT_TRUE(Run("EraseVar(nil)"));
  EXPECT_FALSE(has_script_var(""));
}

// The two stores must not see each other's names in either direction. Global numbers are cut
// towards zero as well, so 2.9 reads back as 2 and -2.9 as -2.
TEST_F(GlobalVariableCommandsTest, GlobalVariablesAreAStoreOfTheirOwn) {
  WriteScript("_global", "function initialized() end");
  StartEngine();
  ASSERT_TRUE(Run("SetGlobalVar('Run', 2.9) SetGlobalVar('Down', -2.9)"));
  EXPECT_EQ(Evaluate("GetGlobalVar('Run')"), "2");
  EXPECT_EQ(Evaluate("GetGlobalVar('Down')"), "-2");
  EXPECT_EQ(Evaluate("HasGlobalVar('Run')"), "true");
  EXPECT_EQ(Evaluate("HasVar('Run')"), "false");
  EXPECT_EQ(Evaluate("GetVar('Run')"), "0");
  ASSERT_TRUE(Run("SetVar('Local', 1)"));
  EXPECT_EQ(Evaluate("HasGlobalVar('Local')"), "false");
  EXPECT_EQ(Evaluate("GetGlobalVar('Absent')"), "0");
  EXPECT_FALSE(has_global_var("Absent"));
  // What a load and the story reset do to the script variables leaves the global ones.
  script_variable_store loaded{{"Loaded", {1, 0}}};
  take_script_vars(loaded);
  init_script_vars(true, true);
  EXPECT_EQ(Evaluate("GetGlobalVar('Run')"), "2");
  // Only this command empties the global store; the load and the reset above left it as it was.
  ASSERT_TRUE(Run("InitGlobalVar()"));
  EXPECT_EQ(Evaluate("HasGlobalVar('Run')"), "false");
  EXPECT_EQ(Evaluate("HasGlobalVar('Down')"), "false");
}

// The list may already hold names when the test begins, so it is compared with a copy taken
// beforehand. Of the three calls only the first adds an entry: 'Ending' is then listed, and
// 'SystemFlag' must not lengthen the list either.
TEST_F(GlobalVariableCommandsTest, AMemoryNameIsListedOnce) {
  StartEngine();
  const std::vector<std::string> before = memory_var_names();
  ASSERT_TRUE(Run("_AddMemoryVerName('Ending') _AddMemoryVerName('Ending') _AddMemoryVerName('SystemFlag')"));
  std::vector<std::string> expected = before;
  expected.push_back("Ending");
  EXPECT_EQ(memory_var_names(), expected);
}

// The global game data file holding these variables and a stand-in game-state tree.
void WriteGlobalFile(const script_variable_store& variables) {
  // The script section has to come first in the data, because parse_script_section is later given
  // the start of it. The bytes after it stand for the rest of the file, so that rewriting the
  // variables is tried on data that does not end with them.
  save_image_t image;
  image.header.type = kGameSaveType;
  append_script_section(variables, image.data);
  const std::uint8_t tree[] = {0x0C, 0x11, 0x22, 0x33, 0x80};
  image.data.insert(image.data.end(), std::begin(tree), std::end(tree));
  ASSERT_TRUE(write_save_file(save_file_path(kGlobalGameDataNumber).c_str(), image));
}

TEST_F(GlobalVariableCommandsTest, RedefiningWritesTheMemoryRecordThatARestoreReadsBack) {
  // The file starts with an old value for 'Ending' and with 'Other', which no command here
  // touches. Redefining has to replace the first, 1 becoming 3, and carry the second over.
  ASSERT_NO_FATAL_FAILURE(WriteGlobalFile({{"Ending", {1, 0}}, {"Other", {7, 0}}}));
  StartEngine();
  ASSERT_TRUE(Run("_AddMemoryVerName('Ending') _AddMemoryVerName('Seen') SetVar('Ending', 3) SetVar('Seen', 4)"));
  ASSERT_TRUE(Run("SetVar('Loose', 9) _RedefinitionMemoryVar('') _RedefinitionMemoryVar(nil)"));
  // '*all' writes the listed memory names, here 'Ending' and 'Seen'. 'Loose' is not listed, so it
  // reaches the file only through the call that names it.
  ASSERT_TRUE(Run("_RedefinitionMemoryVar('*all')"));
  ASSERT_TRUE(Run("_RedefinitionMemoryVar('Loose') _RedefinitionMemoryVar('Unset')"));
  // Emptying the store first proves that the values checked next come from the file. The restore
  // brings back listed names only, so 'Loose' stays absent although the file holds it.
  clear_script_vars();
  ASSERT_TRUE(restore_memory_vars());
  EXPECT_EQ(get_script_var("Ending"), 3);
  EXPECT_EQ(get_script_var("Seen"), 4);
  EXPECT_FALSE(has_script_var("Loose")) << "not a memory variable";
  save_image_t image;
  ASSERT_TRUE(read_save_file(save_file_path(kGlobalGameDataNumber).c_str(), 0, image));
  script_variable_store stored;
  ASSERT_TRUE(parse_script_section(image.data.data(), image.data.size(), stored));
  const script_variable_store expected{
      {"Ending", {3, 0}}, {"Loose", {9, 0}}, {"Other", {7, 0}}, {"Seen", {4, 0}}, {"Unset", {0, 0}}};
  for (const auto& [name, cell] : expected) EXPECT_EQ(stored[name], cell) << name;
  EXPECT_FALSE(stored.contains("")) << "an empty name writes nothing";
}

// The script adds 7 to a Lua global, so reading 7 afterwards shows that it ran exactly once and in
// the same Lua state. A missing file or a nil name returns false and raises no script error, so a
// script can test the result.
TEST_F(GlobalVariableCommandsTest, IncludeRunsAScriptFileOfTheRunningEngine) {
  WriteScript("extra", "included = (included or 0) + 7");
  EXPECT_FALSE(script_cmd_include("extra")) << "no engine";
  StartEngine();
  EXPECT_EQ(Evaluate("_include('extra')"), "true");
  EXPECT_EQ(Evaluate("included"), "7");
  EXPECT_EQ(Evaluate("_include('missing')"), "false");
  EXPECT_EQ(Evaluate("_include(nil)"), "false");
}

}  // namespace

}  // namespace global_variable_commands_test
