// The edition's script functions through the script module: every fixed answer and product flag,
// the maker's pages and the files `_ShowWebSite` hands to the desktop (recorded, nothing
// started), the product's names, and the argument checks.
#include <gtest/gtest.h>

#include <string>

#include "app/maker_pages.h"
#include "platform/kernel/strings.h"
#include "platform/windows/shell_execute.h"
#include "script/script_test_fixture.h"
#include "tlib/sys/product_info.h"

namespace edition_commands_test {
namespace {

using platform::test::ShellExecuteCalls;

// Sets up a running engine with desktop launches recorded instead of carried out. The list of
// recorded calls outlives a single test, so it is cleared on both sides; otherwise the counts
// below would include calls made by another test. Recording is switched on before the engine
// starts, so no script can launch anything for real.
class EditionCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    platform::test::SetShellExecuteRecording(true);
    platform::test::ClearShellExecuteCalls();
    StartEngine();
  }
  void TearDown() override {
    platform::test::ClearShellExecuteCalls();
    ScriptTest::TearDown();
  }
};

TEST_F(EditionCommandsTest, TheFixedAnswersOfThisProgram) {
  struct Case {
    const char* call;
    const char* answer;
  };
  // Answers are compared as text, so false and 0 remain distinct. The 0/0 argument is Lua's NaN,
  // which must be accepted and give the same empty text as a mode number.
  for (const Case& c : {Case{"IsDebug()", "false"}, Case{"IsCapture()", "false"}, Case{"IsLeague()", "false"},
                        Case{"IsStreaming()", "false"}, Case{"_IsSteam()", "false"}, Case{"IsSkipBattle()", "false"},
                        Case{"IsSkipTrain()", "false"}, Case{"IsEntryRanking()", "false"},
                        Case{"get_btlskipmode_id()", "0"}, Case{"get_btlskipmode_text(3)", ""},
                        Case{"get_btlskipmode_text(0/0)", ""}, Case{"_GetQuarnest()", "0"}, Case{"_GetBelthor()", "0"},
                        Case{"_GetDrumwick()", "0"}, Case{"_GetFelsparow()", "0"}, Case{"_GetGlimcrow()", "0"},
                        Case{"_GetZerin()", "1"}}) {
    EXPECT_EQ(Evaluate(c.call), c.answer) << c.call;
  }
  // The string '2' passes as a number because Lua converts numeric strings. A string such as 'x'
  // does not, as the argument test below shows.
  ASSERT_TRUE(Run("set_btlskipmode_id(5) set_btlskipmode_id(0/0) set_btlskipmode_id('2')"));
  EXPECT_EQ(Evaluate("get_btlskipmode_id()"), "0") << "the mode read is kept nowhere";
}

TEST_F(EditionCommandsTest, AFileOrAddressIsOpenedOnceAndOtherPagesOpenNothing) {
  WriteLoose("readme.txt", "read me");
  const std::string readme = (program() / "readme.txt").string();
  // None of these may open anything: 10 and -1 lie outside the pages, 0/0 is not a number, and
  // page 0 has nothing to open when its text is nil or empty. They must still run without a script
  // error.
  ASSERT_TRUE(Run("_ShowWebSite(10, '') _ShowWebSite(-1, 'x') _ShowWebSite(0/0, '') _ShowWebSite(0, nil)"));
  ASSERT_TRUE(Run("_ShowWebSite(0, '')"));
  EXPECT_TRUE(ShellExecuteCalls().empty());
  // The page number loses its fraction, so 0.9 means page 0, the page that opens the text given as
  // second argument. The file was written above because a path has to exist to be opened.
  ASSERT_TRUE(Run("_ShowWebSite(0.9, '" + readme + "')"));
  ASSERT_EQ(ShellExecuteCalls().size(), 1u);
  const platform::test::ShellExecuteCall call = ShellExecuteCalls()[0];
  EXPECT_EQ(call.verb, u"open");
  EXPECT_EQ(platform::Utf16ToUtf8(call.file), readme);
  EXPECT_EQ(call.show, 1) << "a normal window";
  EXPECT_EQ(call.argv, (std::vector<std::string>{"xdg-open", readme}));
  // An address needs no file behind it and is handed on unchanged, with its space neither escaped
  // nor cut.
  ASSERT_TRUE(Run("_ShowWebSite(0, 'https://example.org/a b')"));
  ASSERT_EQ(ShellExecuteCalls().size(), 2u);
  EXPECT_EQ(ShellExecuteCalls()[1].file, u"https://example.org/a b");
  // A path of 100000 characters is far longer than a file system accepts. The lookup has to end as
  // a missing file, without an error reaching the script.
  ASSERT_TRUE(Run("_ShowWebSite(0, string.rep('n', 100000))"));
  EXPECT_EQ(ShellExecuteCalls().size(), 2u) << "no such file";
}

// Pages 1 to 9 bring their own address, so the text argument may be nil. An address may be empty
// but not null; null is kept for numbers outside the range, such as 0 and 10. Counting the filled
// addresses first lets the test hold whether or not the project has them.
TEST_F(EditionCommandsTest, TheMakersPagesOpenTheirAddressesWhenTheProjectHasThem) {
  std::size_t known = 0;
  for (int page = 1; page <= 9; ++page) {
    const char16_t* const address = tovrane::maker_page_address(page);
    ASSERT_NE(address, nullptr) << page;
    known += *address != u'\0';
    ASSERT_TRUE(Run("_ShowWebSite(" + std::to_string(page) + ", nil)")) << page;
  }
  EXPECT_EQ(ShellExecuteCalls().size(), known) << "an empty address opens nothing";
  // This compares pointers, not characters, so both pages must return the very same string.
  EXPECT_EQ(tovrane::maker_page_address(5), tovrane::maker_page_address(6)) << "the same shop";
  EXPECT_EQ(tovrane::maker_page_address(0), nullptr);
  EXPECT_EQ(tovrane::maker_page_address(10), nullptr);
}

TEST_F(EditionCommandsTest, TheProductsNames) {
  EXPECT_EQ(Evaluate("_QueryName(1)"), platform::Utf16ToUtf8(GetProductInfoString()));
  // 2.5 is cut to 2 and gives the title. In the loop further down, numbers without a name, NaN and
  // a value too large for an int all give an empty text instead of an error.
  EXPECT_EQ(Evaluate("_QueryName(2.5)"), platform::Utf16ToUtf8(GetProductTitle()));
  EXPECT_EQ(Evaluate("_QueryName(3)"), platform::Utf16ToUtf8(GetProductBrand()));
  EXPECT_FALSE(GetProductBrand().empty()) << "the maker's folder name at the least";
  for (const char* which : {"4", "0", "-1", "0/0", "1e300"}) EXPECT_EQ(Evaluate(std::string("_QueryName(") + which + ")"), "") << which;
}

// A missing argument and nil are different things to the checks. `_ShowWebSite(0)` fails for want
// of a second argument, while the test above passes nil there and succeeds. A number is stricter:
// `_QueryName(nil)` is refused. For functions without parameters, '[no object]' is what they
// expect, so even an explicit nil is one argument too many.
TEST_F(EditionCommandsTest, ArgumentsAreCheckedAsEveryBindingChecksThem) {
  struct Case {
    const char* call;
    const char* message;
  };
  for (const Case& c : {
           Case{"IsDebug(1)", "error in function 'IsDebug'.\n     argument #1 is 'number'; '[no object]' expected."},
           Case{"_IsSteam(nil)", "error in function '_IsSteam'.\n     argument #1 is 'nil'; '[no object]' expected."},
           Case{"set_btlskipmode_id()", "error in function 'set_btlskipmode_id'.\n     argument #1 is '[no object]'; 'number' expected."},
           Case{"_ShowWebSite(0)", "error in function '_ShowWebSite'.\n     argument #2 is '[no object]'; 'string' expected."},
           Case{"_ShowWebSite('x', '')", "error in function '_ShowWebSite'.\n     argument #1 is 'string'; 'number' expected."},
           Case{"_QueryName(nil)", "error in function '_QueryName'.\n     argument #1 is 'nil'; 'number' expected."},
       }) {
    std::string error;
    EXPECT_FALSE(Run(c.call, &error)) << c.call;
    // The message is searched for inside the error, so text that is put before or after it does
    // not matter.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  EXPECT_TRUE(ShellExecuteCalls().empty());
}

}  // namespace
}  // namespace edition_commands_test
