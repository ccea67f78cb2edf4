// The scripts' variable functions through the script module: integers cut toward zero, a new name
// created, an absent one read as 0, and the argument errors of the shared pattern; the game's
// integer variables written and read, with indices that can name no variable.
#include <gtest/gtest.h>

#include <string>

#include "data/state/state_fixture.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "script/script_test_fixture.h"
#include "script/variables/script_variables.h"

namespace {

class VariableCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::clear_script_vars();
    data_test::GameStateTest::Forget();
    StartEngine();
  }
  void TearDown() override {
    tovrane::script::clear_script_vars();
    data_test::GameStateTest::Forget();
    ScriptTest::TearDown();
  }
};

TEST_F(VariableCommandsTest, SetVarStoresTheValueCutTowardZero) {
  ASSERT_TRUE(Run("SetVar('Up', 2.9) SetVar('Down', -2.9)"));
  EXPECT_EQ(Evaluate("GetVar('Up')"), "2");
  EXPECT_EQ(Evaluate("GetVar('Down')"), "-2");
  EXPECT_EQ(tovrane::script::get_script_var_cell("Down"), (tovrane::script::script_cell_t{0xFFFFFFFEu, 0}));
}

TEST_F(VariableCommandsTest, SetVarCreatesANewNameAndGetVarReadsAnAbsentOneAsZero) {
  EXPECT_FALSE(tovrane::script::has_script_var("Fresh"));
  EXPECT_EQ(Evaluate("GetVar('Fresh')"), "0");
  EXPECT_FALSE(tovrane::script::has_script_var("Fresh")) << "reading creates nothing";
  ASSERT_TRUE(Run("SetVar('Fresh', 41)"));
  EXPECT_EQ(tovrane::script::get_script_var("Fresh"), 41);
}

TEST_F(VariableCommandsTest, GetVarReadsTheFirstWordOfTheCell) {
  tovrane::script::script_var_cell("Pair") = {7, 9};
  EXPECT_EQ(Evaluate("GetVar('Pair')"), "7");
  ASSERT_TRUE(Run("SetVar('Pair', 3)"));
  EXPECT_EQ(tovrane::script::get_script_var_cell("Pair"), (tovrane::script::script_cell_t{3, 0}));
}

TEST_F(VariableCommandsTest, HugeAndNotANumberValuesStoreWithoutFailing) {
  ASSERT_TRUE(Run("SetVar('Big', 1e300) SetVar('Nan', 0/0) SetVar(nil, 1)"));
  EXPECT_TRUE(tovrane::script::has_script_var("Big"));
  EXPECT_TRUE(tovrane::script::has_script_var("Nan"));
  EXPECT_EQ(Evaluate("GetVar(nil)"), "1") << "nil names the empty name";
}

TEST_F(VariableCommandsTest, MissingOrSurplusArgumentsAreErrors) {
  std::string error;
  EXPECT_FALSE(Run("GetVar()", &error));
  EXPECT_NE(error.find("error in function 'GetVar'.\n     argument #1 is '[no object]'; 'string' expected."),
            std::string::npos)
      << error;
  EXPECT_FALSE(Run("GetVar('a', 1)", &error));
  EXPECT_NE(error.find("error in function 'GetVar'.\n     argument #2 is 'number'; '[no object]' expected."),
            std::string::npos)
      << error;
  EXPECT_FALSE(Run("SetVar('a')", &error));
  EXPECT_FALSE(Run("SetVar('a', {})", &error));
  EXPECT_FALSE(tovrane::script::has_script_var("a"));
}

TEST_F(VariableCommandsTest, TheGamesIntegerVariablesAreWrittenAndReadCutTowardZero) {
  ASSERT_TRUE(Run("DAT_SetSigned(3, 500.9) DAT_SetSigned(7.8, -2.9)"));
  EXPECT_EQ(tovrane::data::get_signed(3), 500);
  EXPECT_EQ(tovrane::data::get_signed(7), -2);
  EXPECT_EQ(Evaluate("DAT_GetSigned(3)"), "500");
  EXPECT_EQ(Evaluate("DAT_GetSigned(7)"), "-2");
  EXPECT_EQ(Evaluate("DAT_GetSigned(1000)"), "0") << "past the end";
}

TEST_F(VariableCommandsTest, AnIndexThatNamesNoVariableReadsZeroAndIsNeverWritten) {
  ASSERT_TRUE(Run("DAT_SetSigned(-1, 5) DAT_SetSigned(0/0, 5) DAT_SetSigned(1e300, 5) DAT_SetSigned(70000, 5)"));
  EXPECT_EQ(tovrane::data::signed_values().size(), 0u) << "nothing grew";
  EXPECT_EQ(Evaluate("DAT_GetSigned(-1)"), "0");
  EXPECT_EQ(Evaluate("DAT_GetSigned(0/0)"), "0");
  std::string error;
  EXPECT_FALSE(Run("DAT_SetSigned(3)", &error));
  EXPECT_NE(error.find("error in function 'DAT_SetSigned'."), std::string::npos) << error;
}

}  // namespace
