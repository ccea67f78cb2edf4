// The scripts' variable functions through the script module: integers cut toward zero, a new name
// created, an absent one read as 0, and the argument errors of the shared pattern; the game's
// integer, real and string variables written and read, with indices that can name no variable,
// and marked changed only when a value changes; the maze rank and the name queries.
#include <gtest/gtest.h>

#include <string>

#include "data/drop/game_mode.h"
#include "data/state/state_fixture.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "script/script_test_fixture.h"
#include "script/variables/script_variables.h"

namespace {

// Empties both the script variables and the game's tables before and after each test, so sizes and
// absent names can be checked exactly.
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
    // The maze rank test puts the game into a mode; without this reset, later tests would start
    // inside it.
    tovrane::data::reset_game_mode();
    ScriptTest::TearDown();
  }
};

TEST_F(VariableCommandsTest, SetVarStoresTheValueCutTowardZero) {
  // Cutting toward zero differs from rounding down for negatives: -2.9 becomes -2, not -3.
  ASSERT_TRUE(Run("SetVar('Up', 2.9) SetVar('Down', -2.9)"));
  EXPECT_EQ(Evaluate("GetVar('Up')"), "2");
  EXPECT_EQ(Evaluate("GetVar('Down')"), "-2");
  // The cell holds the 32-bit pattern of -2 in its first word, and the sign is not carried into
  // the second word, which stays 0.
  EXPECT_EQ(tovrane::script::get_script_var_cell("Down"), (tovrane::script::script_cell_t{0xFFFFFFFEu, 0}));
}

TEST_F(VariableCommandsTest, SetVarCreatesANewNameAndGetVarReadsAnAbsentOneAsZero) {
  EXPECT_FALSE(tovrane::script::has_script_var("Fresh"));
  // The absent name is read between two existence checks, so a getter that inserted a zero would
  // be caught.
  EXPECT_EQ(Evaluate("GetVar('Fresh')"), "0");
  EXPECT_FALSE(tovrane::script::has_script_var("Fresh")) << "reading creates nothing";
  ASSERT_TRUE(Run("SetVar('Fresh', 41)"));
  EXPECT_EQ(tovrane::script::get_script_var("Fresh"), 41);
}

TEST_F(VariableCommandsTest, GetVarReadsTheFirstWordOfTheCell) {
  // The cell is filled directly because SetVar sets only one number; GetVar must answer the 7 and
  // ignore the 9.
  tovrane::script::script_var_cell("Pair") = {7, 9};
  EXPECT_EQ(Evaluate("GetVar('Pair')"), "7");
  // A write replaces the whole cell: the second word goes from 9 to 0 rather than surviving beside
  // the new 3.
  ASSERT_TRUE(Run("SetVar('Pair', 3)"));
  EXPECT_EQ(tovrane::script::get_script_var_cell("Pair"), (tovrane::script::script_cell_t{3, 0}));
}

TEST_F(VariableCommandsTest, HugeAndNotANumberValuesStoreWithoutFailing) {
  // What 1e300 and 0/0 turn into is left open; the test asks only that the names exist afterwards.
  ASSERT_TRUE(Run("SetVar('Big', 1e300) SetVar('Nan', 0/0) SetVar(nil, 1)"));
  EXPECT_TRUE(tovrane::script::has_script_var("Big"));
  EXPECT_TRUE(tovrane::script::has_script_var("Nan"));
  EXPECT_EQ(Evaluate("GetVar(nil)"), "1") << "nil names the empty name";
}

TEST_F(VariableCommandsTest, MissingOrSurplusArgumentsAreErrors) {
  std::string error;
  // A missing argument is reported as '[no object]' in the place of the type found; for a surplus
  // one, below, the same words stand as the type expected.
  EXPECT_FALSE(Run("GetVar()", &error));
  EXPECT_NE(error.find("error in function 'GetVar'.\n     argument #1 is '[no object]'; 'string' expected."),
            std::string::npos)
      << error;
  EXPECT_FALSE(Run("GetVar('a', 1)", &error));
  EXPECT_NE(error.find("error in function 'GetVar'.\n     argument #2 is 'number'; '[no object]' expected."),
            std::string::npos)
      << error;
  // Both calls fail on their second argument, and the variable must still be absent afterwards:
  // arguments are checked before anything is stored.
  EXPECT_FALSE(Run("SetVar('a')", &error));
  EXPECT_FALSE(Run("SetVar('a', {})", &error));
  EXPECT_FALSE(tovrane::script::has_script_var("a"));
}

TEST_F(VariableCommandsTest, TheGamesIntegerVariablesAreWrittenAndReadCutTowardZero) {
  // The index is cut like the value, so 7.8 addresses variable 7, and -2.9 is stored there as -2.
  ASSERT_TRUE(Run("DAT_SetSigned(3, 500.9) DAT_SetSigned(7.8, -2.9)"));
  EXPECT_EQ(tovrane::data::get_signed(3), 500);
  EXPECT_EQ(tovrane::data::get_signed(7), -2);
  EXPECT_EQ(Evaluate("DAT_GetSigned(3)"), "500");
  EXPECT_EQ(Evaluate("DAT_GetSigned(7)"), "-2");
  EXPECT_EQ(Evaluate("DAT_GetSigned(1000)"), "0") << "past the end";
}

TEST_F(VariableCommandsTest, AnIndexThatNamesNoVariableReadsZeroAndIsNeverWritten) {
  // The four indices are negative, not a number, beyond any integer, and a whole number that is
  // too large. The store's size must stay 0, so none of them may grow it.
  ASSERT_TRUE(Run("DAT_SetSigned(-1, 5) DAT_SetSigned(0/0, 5) DAT_SetSigned(1e300, 5) DAT_SetSigned(70000, 5)"));
  EXPECT_EQ(tovrane::data::signed_values().size(), 0u) << "nothing grew";
  EXPECT_EQ(Evaluate("DAT_GetSigned(-1)"), "0");
  EXPECT_EQ(Evaluate("DAT_GetSigned(0/0)"), "0");
  std::string error;
  EXPECT_FALSE(Run("DAT_SetSigned(3)", &error));
  EXPECT_NE(error.find("error in function 'DAT_SetSigned'."), std::string::npos) << error;
}

// Whether a store's stored form went stale: it is made current first, then `change` runs.
template <class Holder, class Change>
bool MarksChanged(Holder& holder, Change change) {
  // Building the stored form first marks it valid; otherwise a holder that was already stale would
  // look as if the change had touched it.
  tovrane::data::lazy_stored(holder);
  change();
  // A write that really changes something clears valid, so zero here means the stored form must be
  // built again.
  return holder.valid == 0;
}

TEST_F(VariableCommandsTest, TheSameBitsReadSignedAndUnsigned) {
  // Signed and unsigned calls share one store of 32-bit values. -1 reads unsigned as 4294967295,
  // and 4000000000 reads signed as 4000000000 - 4294967296 = -294967296.
  ASSERT_TRUE(Run("DAT_SetSigned(2, -1) DAT_SetUnsigned(3, 4000000000.7) DAT_SetUnsigned(4, -2)"));
  EXPECT_EQ(Evaluate("DAT_GetUnsigned(2)"), "4294967295");
  EXPECT_EQ(Evaluate("DAT_GetSigned(2)"), "-1");
  EXPECT_EQ(Evaluate("DAT_GetUnsigned(3)"), "4000000000");
  EXPECT_EQ(Evaluate("DAT_GetSigned(3)"), "-294967296");
  EXPECT_EQ(Evaluate("DAT_GetUnsigned(4)"), "4294967294");
  // An index that names no variable answers the empty value of its kind: 0 for numbers and '' for
  // text.
  EXPECT_EQ(Evaluate("DAT_GetUnsigned(-1)"), "0");
  EXPECT_EQ(Evaluate("DAT_GetReal(-1)"), "0");
  EXPECT_EQ(Evaluate("DAT_GetString(-1)"), "");
}

TEST_F(VariableCommandsTest, ARealVariableIsStoredWithoutTrailingZeros) {
  ASSERT_TRUE(Run("DAT_SetReal(0, 1) DAT_SetReal(1, 0.5) DAT_SetReal(2, 2)"));
  auto& holder = tovrane::data::game_tables().real_values;
  // Index 10 lies past the three stored values, and an absent value already reads as 0, so storing
  // 0 there must neither grow the store nor mark it.
  EXPECT_FALSE(MarksChanged(holder, [] { ASSERT_TRUE(Run("DAT_SetReal(10, 0) DAT_SetReal(1, 0.5)")); }))
      << "a zero past the end and an equal value change nothing";
  EXPECT_EQ(tovrane::data::real_values().size(), 3u);
  // A nonzero value at index 10 grows the store to eleven entries, with zeros filling 3 to 9.
  EXPECT_TRUE(MarksChanged(holder, [] { ASSERT_TRUE(Run("DAT_SetReal(10, 1.5)")); }));
  EXPECT_EQ(tovrane::data::real_values(), (tovrane::data::real_store{1, 0.5, 2, 0, 0, 0, 0, 0, 0, 0, 1.5}));
  EXPECT_EQ(Evaluate("DAT_GetReal(10)"), "1.5");

  // Clearing index 10 trims back to the last nonzero value, the 2 at index 3. The zeros at 1 and 2
  // stay because they lie before it.
  ASSERT_TRUE(Run("DAT_SetReal(1, 0) DAT_SetReal(2, 0) DAT_SetReal(3, 2) DAT_SetReal(10, 0)"));
  ASSERT_EQ(tovrane::data::real_values(), (tovrane::data::real_store{1, 0, 0, 2}));
  // With index 3 gone, the zeros at 1 and 2 become trailing too, so one write shrinks the store
  // from four entries to one.
  ASSERT_TRUE(Run("DAT_SetReal(3, 0)"));
  EXPECT_EQ(tovrane::data::real_values(), (tovrane::data::real_store{1}));
}

TEST_F(VariableCommandsTest, AStringVariableIsMarkedOnlyWhenItsTextChanges) {
  auto& holder = tovrane::data::game_tables().string_values;
  EXPECT_TRUE(MarksChanged(holder, [] { ASSERT_TRUE(Run("DAT_SetString(1, 'Mirelle')")); }));
  // Writing the same text again must leave the stored form valid, so a script may repeat a write
  // without marking the table.
  EXPECT_FALSE(MarksChanged(holder, [] { ASSERT_TRUE(Run("DAT_SetString(1, 'Mirelle')")); }));
  EXPECT_EQ(Evaluate("DAT_GetString(1)"), "Mirelle");
  EXPECT_FALSE(MarksChanged(holder, [] { ASSERT_TRUE(Run("DAT_SetString(0, nil) DAT_SetString(7, '')")); }))
      << "nil or an empty text into an empty slot";
  // Slot 1 still holds its text from above, so the store now has three entries, which the two
  // clearing writes below trim from the end.
  ASSERT_TRUE(Run("DAT_SetString(0, 12) DAT_SetString(2, '\xC3\xA9t\xC3\xA9')"));
  EXPECT_EQ(Evaluate("DAT_GetString(0)"), "12") << "a number stores its text";
  EXPECT_EQ(tovrane::data::string_values()[2], "\xC3\xA9t\xC3\xA9");
  // Clearing slot 2 and then slot 1 removes both entries, not just their texts, and leaves only
  // "12".
  ASSERT_TRUE(Run("DAT_SetString(2, '') DAT_SetString(1, nil)"));
  EXPECT_EQ(tovrane::data::string_values(), (tovrane::data::string_store{"12"}));
  // The byte 0xFF cannot occur in UTF-8. The write clears slot 0, and as it was the last entry,
  // the store becomes empty.
  ASSERT_TRUE(Run("DAT_SetString(0, '\xFF')"));
  EXPECT_TRUE(tovrane::data::string_values().empty()) << "bytes that are no UTF-8 clear like nil";
}

TEST_F(VariableCommandsTest, WritesPastTheLargestIndexAreRefusedAndLogged) {
  // Index 65536 is already refused, as are the larger ones, for each of the three stores.
  ASSERT_TRUE(Run("DAT_SetSigned(70000, 1) DAT_SetUnsigned(65536, 1) DAT_SetReal(1e9, 1) DAT_SetString(70000, 'x')"));
  EXPECT_TRUE(tovrane::data::signed_values().empty());
  EXPECT_TRUE(tovrane::data::real_values().empty());
  EXPECT_TRUE(tovrane::data::string_values().empty());
  // The log line names the function and the index, so a script's mistake can be traced although
  // the call itself raises no error.
  EXPECT_NE(LogText().find("DAT_SetSigned: index 70000 is out of range."), std::string::npos) << LogText();
  // A bad index and a bad value differ: 0/0 as an index writes nothing, while 0/0 as a value is
  // stored at index 1.
  ASSERT_TRUE(Run("DAT_SetReal(0/0, 1) DAT_SetReal(1, 0/0) DAT_SetUnsigned(1, 0/0) DAT_SetString(0/0, 'x')"));
  // Both sides are compared as text because not-a-number never equals itself, and its spelling is
  // left to the C library.
  EXPECT_EQ(Evaluate("DAT_GetReal(1)"), Evaluate("0/0"));
  // As an unsigned variable, not-a-number becomes 2147483648, the pattern 0x80000000.
  EXPECT_EQ(Evaluate("DAT_GetUnsigned(1)"), "2147483648");
}

TEST_F(VariableCommandsTest, TheMazeRankIsTheCurrentFloorsRank) {
  EXPECT_EQ(Evaluate("DAT_GetMazeRank()"), "0");
  EXPECT_EQ(Evaluate("DAT_IsMazeLike()"), "false");
  // With a mode set, the rank follows the difficulty of 2, and the two yes-or-no queries turn true
  // as well.
  tovrane::data::test::set_game_mode_state({.mode = 1, .difficulty = 2});
  EXPECT_EQ(Evaluate("DAT_GetMazeRank()"), "2");
  EXPECT_EQ(Evaluate("DAT_IsMazeLike()"), "true");
  EXPECT_EQ(Evaluate("BTL_Is3D()"), "true");
}

TEST_F(VariableCommandsTest, NamesWithoutATextOrAWornPieceAnswerEmptyOrNil) {
  EXPECT_EQ(Evaluate("DAT_ToName(12345)"), "");
  EXPECT_EQ(Evaluate("DAT_ToName(0/0)"), "");
  // Without a worn piece the answer is nil rather than an empty text, and numbers far out of range
  // must end the same way.
  EXPECT_EQ(Evaluate("_DAT_GetEquipName(10, 7, nil, nil)"), "nil");
  EXPECT_EQ(Evaluate("_DAT_GetEquipName(1e300, -1e300, true, false)"), "nil");
}

TEST_F(VariableCommandsTest, SurplusAndMissingArgumentsOfTheImportAndNameFunctionsAreErrors) {
  std::string error;
  // This function takes no arguments, so even one is surplus and the call fails on the check.
  EXPECT_FALSE(Run("BTL_SalvageImported(1)", &error));
  EXPECT_NE(error.find("error in function 'BTL_SalvageImported'.\n     argument #1 is 'number'; '[no object]' expected."),
            std::string::npos)
      << error;
  EXPECT_FALSE(Run("DAT_SetString(1)", &error));
  EXPECT_NE(error.find("argument #2 is '[no object]'; 'string' expected."), std::string::npos) << error;
  // Three of the four arguments are given and have the right types, so the error must name the
  // fourth.
  EXPECT_FALSE(Run("_DAT_GetEquipName(1, 7, false)", &error));
  EXPECT_NE(error.find("argument #4 is '[no object]'; 'boolean' expected."), std::string::npos) << error;
}

}  // namespace
