// The scripts' utility functions, as a table of expressions and their answers.
#include "script/utility/utility_functions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "script/script_test_fixture.h"
#include "support/test_names.h"

namespace {

// show(...) writes its argument count and the arguments' texts.
constexpr const char* kShow = R"(
function show(...)
  local texts = {}
  for i = 1, select('#', ...) do texts[i] = tostring((select(i, ...))) end
  return select('#', ...) .. ':' .. table.concat(texts, ',')
end
function count(t) return #t end
)";

// Lua expressions are paired with the text they should give, and one parameterised test evaluates
// them in a freshly started engine. The helper script is loaded first: show puts the number of
// results before their texts, which makes "no result" and "one nil" distinguishable, and count
// gives a table's length. Folder listings need real files, so they have a frame of their own that
// builds a small tree and sorts what comes back.
struct UtilityCase {
  std::string name;
  std::string expression;
  std::string answer;  // or "error: " and the message after the script position
};

class UtilityFunctionsTest : public script_test::ScriptTest, public ::testing::WithParamInterface<UtilityCase> {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    StartEngine();
    ASSERT_TRUE(Run(kShow));
  }
};

TEST_P(UtilityFunctionsTest, Answers) {
  const std::string answer = Evaluate(GetParam().expression);
  const std::string& expected = GetParam().answer;
  // An expected text that starts with "error: " selects the comparison for failures; the 7 below
  // is the length of that prefix.
  if (expected.rfind("error: ", 0) == 0) {
    EXPECT_EQ(answer.rfind("error: ", 0), 0u) << answer;
    // Only the end of the answer is compared, because the script position stands between prefix
    // and message. For an expected "error: abc", the last 10 - 7 = 3 characters must be "abc".
    EXPECT_EQ(answer.substr(answer.size() - (expected.size() - 7)), expected.substr(7)) << answer;
  } else {
    EXPECT_EQ(answer, expected);
  }
}

// Negative positions count from the end: of two arguments -1 is b, -2 is a, and -3 is out of range
// like 0 and 3, which gives one nil. _reduce drops that many arguments from the front, or from the
// back when negative; dropping more than there are gives no result at all, "0:" and not "1:nil".
// Calling it without any arguments is an error.
INSTANTIATE_TEST_SUITE_P(
    Variadic, UtilityFunctionsTest,
    ::testing::Values(UtilityCase{"argc counts nils", "show(_argc(nil, nil))", "1:2"},
                      UtilityCase{"argv 0", "show(_argv(0, 'a', 'b'))", "1:nil"},
                      UtilityCase{"argv beyond", "show(_argv(3, 'a', 'b'))", "1:nil"},
                      UtilityCase{"argv minus 3 of two", "show(_argv(-3, 'a', 'b'))", "1:nil"},
                      UtilityCase{"argv minus 2 of two", "show(_argv(-2, 'a', 'b'))", "1:a"},
                      UtilityCase{"argv minus 1 of two", "show(_argv(-1, 'a', 'b'))", "1:b"},
                      UtilityCase{"argv 2 of three", "show(_argv(2, 'a', 'b', 'c'))", "1:b"},
                      UtilityCase{"reduce minus 5", "show(_reduce(-5, 'a', 'b'))", "0:"},
                      UtilityCase{"reduce 5", "show(_reduce(5, 'a', 'b'))", "0:"},
                      UtilityCase{"reduce 0", "show(_reduce(0, 'a', 'b'))", "2:a,b"},
                      UtilityCase{"reduce 1", "show(_reduce(1, 'a', 'b', 'c'))", "2:b,c"},
                      UtilityCase{"reduce minus 1", "show(_reduce(-1, 'a', 'b', 'c'))", "2:a,b"},
                      UtilityCase{"reduce of nothing", "_reduce()", "error: There is nothing in the arguments."},
                      UtilityCase{"nil coalescing skips only nil", "show(_nil_coalescing(nil, false, 3))", "1:false"},
                      UtilityCase{"nil coalescing of nils", "_nil_coalescing(nil, nil)",
                                  "error: There is no non-nil arguments."}),
    test_support::ByName());

// Division by zero gives infinity in Lua, but 0/0 is not a number and so counts as neither
// infinite nor finite. A word is not NaN either, while the string '12' is accepted as a number,
// and a missing argument answers false.
INSTANTIATE_TEST_SUITE_P(
    Numbers, UtilityFunctionsTest,
    ::testing::Values(UtilityCase{"infinite of 1 by 0", "IsInfinite(1/0)", "true"},
                      UtilityCase{"infinite of minus infinity", "IsInfinite(-1/0)", "true"},
                      UtilityCase{"infinite of 0 by 0", "IsInfinite(0/0)", "false"},
                      UtilityCase{"nan of 0 by 0", "IsNaN(0/0)", "true"},
                      UtilityCase{"nan of a word", "IsNaN('abc')", "false"},
                      UtilityCase{"finite of a numeric string", "IsFinite('12')", "true"},
                      UtilityCase{"finite of nothing", "IsFinite()", "false"},
                      UtilityCase{"finite of infinity", "IsFinite(1/0)", "false"}),
    test_support::ByName());

// The doubled backslashes leave decimal escapes for Lua. \195\169 is one letter in UTF-8 but two
// bytes, so the byte array has 2 entries. \204\129 is a combining accent that joins the e before
// it, so with the x there are 2 clusters. The last argument of _remove_no_print_char decides about
// the leading "&+a*" only; bracketed and braced codes go in both cases.
INSTANTIATE_TEST_SUITE_P(
    Texts, UtilityFunctionsTest,
    ::testing::Values(UtilityCase{"bytes of a two-byte letter", "count(ToCharacterArray('\\195\\169'))", "2"},
                      UtilityCase{"first byte", "ToCharacterArray('ab')[1]", "a"},
                      UtilityCase{"bytes of nil", "count(ToCharacterArray(nil))", "0"},
                      UtilityCase{"letter with combining mark", "count(ToGraphemeArray('e\\204\\129x'))", "2"},
                      UtilityCase{"cluster keeps its bytes", "ToGraphemeArray('e\\204\\129x')[1] == 'e\\204\\129'", "true"},
                      UtilityCase{"clusters of empty text", "count(ToGraphemeArray(''))", "0"},
                      UtilityCase{"prefixes and codes stripped",
                                  "_remove_no_print_char('&+a*Hello [ff0000]red[] {01}x', true)", "Hello red x"},
                      UtilityCase{"only codes stripped", "_remove_no_print_char('&+a*Hello [ff0000]red[] {01}x', false)",
                                  "&+a*Hello red x"},
                      UtilityCase{"tab becomes a space", "_remove_no_print_char('a\\tb')", "a b"},
                      UtilityCase{"control characters vanish", "_remove_no_print_char('a\\1b\\127c')", "abc"},
                      UtilityCase{"nil gives empty text", "_remove_no_print_char(nil)", ""}),
    test_support::ByName());

class FileListingTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Creating the subfolders makes "listed" as well. A leading dot marks the entries that the
    // listings must leave out.
    for (const char* folder : {"listed/one", "listed/two", "listed/.hidden"}) {
      std::filesystem::create_directories(program() / folder);
    }
    WriteLoose("listed/file.txt", "x");
    WriteLoose("listed/.secret", "x");
    StartEngine();
    // Directory order is not specified, so the names are sorted before they are joined and
    // compared.
    ASSERT_TRUE(Run("function sorted(t) table.sort(t) return table.concat(t, ',') end"));
  }
};

TEST_F(FileListingTest, FoldersWithoutHiddenOnesOrDots) {
  // Four backslashes here become two in the Lua text and one in the pattern, listed\*.
  EXPECT_EQ(Evaluate("sorted(_find_dir('listed\\\\*'))"), "one,two");
  EXPECT_EQ(Evaluate("sorted(_find_file('listed\\\\*'))"), "file.txt");
  // Given two arguments, the function takes its pattern from the second.
  EXPECT_EQ(Evaluate("sorted(_find_file('ignored', 'listed\\\\*.txt'))"), "file.txt");
}

TEST_F(FileListingTest, DefaultPatternListsTheProgramFolder) {
  // This holds only as long as the test frame puts no other visible folder into the program
  // folder.
  EXPECT_EQ(Evaluate("sorted(_find_dir())"), "listed");
  // A folder that does not exist gives an empty table and not nil, since taking the length of nil
  // would raise an error.
  EXPECT_EQ(Evaluate("#_find_file('nowhere\\\\*')"), "0");
}

}  // namespace
