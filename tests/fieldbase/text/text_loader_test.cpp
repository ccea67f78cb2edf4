// The keyword text loader: tokens, comments, keywords, numbers and error lines.
#include "fieldbase/text/text_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/debug_output.h"
#include "support/test_names.h"
#include "tlib/sys/log.h"

namespace text_loader_test {

using namespace tovrane;

namespace {

// Collects every token; fails at a token "!" with a message quoting the next token.
class TokenLoader : public CTextLoader {
 public:
  // The name given to the base class is the first part of each error line the TextErrors tests
  // expect.
  TokenLoader() : CTextLoader("CXFileExtend") {}
  bool Parse(char* first) override {
    // The first token comes from the caller, the others from NextToken until it gives null. A null
    // first token skips the loop and counts as success.
    for (char* token = first; token != nullptr; token = NextToken()) {
      if (std::string(token) == "!") {
        // The argument is evaluated before ErrorF runs, so by then the reading position is past
        // the "!" and the token after it. At the end of the text NextToken gives null, which the
        // message shows as "null".
        ErrorF("bad %s", NextToken());
        return false;
      }
      // The token is copied into a string of its own, so the list stays valid after the loader is
      // gone.
      tokens.emplace_back(token);
    }
    return true;
  }
  std::vector<std::string> tokens;
};

std::vector<std::string> Tokens(const std::string& text) {
  TokenLoader loader;
  // The size is passed along with the pointer, so a NUL inside the text reaches the loader. A text
  // with a token "!" fails the expectation here.
  EXPECT_TRUE(loader.ParseBuffer(text.data(), text.size()));
  return loader.tokens;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct token_case_t {
  std::string name;
  std::string text;
  std::vector<std::string> tokens;
};

class Tokenizer : public ::testing::TestWithParam<token_case_t> {};

TEST_P(Tokenizer, SplitsAsExpected) { EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens); }

// Texts with a NUL give their byte count, because a string built from the literal alone would stop
// at the first NUL. For "quoted_comment" the opening quote does not protect the slashes: the rest
// of the line goes, "y" included, and only "z" is left.
INSTANTIATE_TEST_SUITE_P(
    Texts, Tokenizer,
    ::testing::Values(
        token_case_t{"runs_of_delimiters_collapse", "a,,b", {"a", "b"}},
        token_case_t{"leading_delimiter", ",a", {"a"}},
        token_case_t{"quoted_blanks", "\"x y\" z", {"x y", "z"}},
        token_case_t{"quote_directly_followed", "\"x\"y", {"x", "y"}},
        token_case_t{"unterminated_quote", "a \"x y", {"a", "x y"}},
        token_case_t{"two_quotes_make_an_empty_token", "\"\" b", {"", "b"}},
        token_case_t{"inner_quote_is_ordinary", "a\"b", {"a\"b"}},
        token_case_t{"slashes_inside_a_token", "a//b c", {"a//b", "c"}},
        token_case_t{"quoted_comment", "\"// x\" y\nz", {"z"}},
        token_case_t{"comment_on_last_line", "a // b c", {"a"}},
        token_case_t{"comment_then_lf", "a // b\nc", {"a", "c"}},
        token_case_t{"comment_then_cr", "a // b\rc", {"a", "c"}},
        token_case_t{"comment_then_crlf", "a //b\r\nc", {"a", "c"}},
        token_case_t{"comment_lines_follow", "//1\n//2\r\n// 3\rd", {"d"}},
        token_case_t{"only_comments_and_blanks", " \t//x\n ", {}},
        token_case_t{"byte_order_mark_stays", "\xEF\xBB\xBF@x y", {"\xEF\xBB\xBF@x", "y"}},
        token_case_t{"nul_ends_a_token", std::string("ab\0cd", 5), {"ab", "cd"}},
        token_case_t{"nul_after_a_delimiter", std::string("ab \0 cd", 7), {"ab", "cd"}},
        token_case_t{"nul_starts_the_text", std::string("\0ab", 3), {"ab"}},
        token_case_t{"nul_inside_a_comment", std::string("a // x\0y\nb", 10), {"a", "b"}},
        token_case_t{"nul_inside_quotes", std::string("\"x\0y\" z", 7), {"x", "z"}}),
    [](const auto& info) { return info.param.name; });

// The code page outlasts the test, so it is saved first and put back at the end.
TEST(TextTokenizer, ShiftJisEndingInALoneLeadByteStopsAtTheEnd) {
  const UINT saved = GetACP();
  ASSERT_TRUE(platform::SetAnsiCodePage(932));
  // "表" is 0x95 0x5C (its trail byte is a backslash); the text ends in a lone lead byte.
  EXPECT_EQ(Tokens("\x95\x5C \"\x95\x5C\x82"), (std::vector<std::string>{"\x95\x5C", "\x95\x5C\x82"}));
  // Outside quotes the lone lead byte is a token too; a step of two bytes from it would leave the
  // text.
  EXPECT_EQ(Tokens("a \x82"), (std::vector<std::string>{"a", "\x82"}));
  platform::SetAnsiCodePage(saved);
}

// A lead byte directly before the NUL counts as one byte, and from the NUL itself there is no
// step. Only a complete pair moves the pointer by two.
TEST(TextTokenizer, CharNextNeverStepsOverNul) {
  const UINT saved = GetACP();
  ASSERT_TRUE(platform::SetAnsiCodePage(932));
  const char lone[] = "\x82";
  EXPECT_EQ(CharNextExA(CP_THREAD_ACP, lone, 0), lone + 1);
  EXPECT_EQ(CharNextExA(CP_THREAD_ACP, lone + 1, 0), lone + 1);
  const char pair[] = "\x82\xA0x";
  EXPECT_EQ(CharNextExA(CP_THREAD_ACP, pair, 0), pair + 2);
  platform::SetAnsiCodePage(saved);
}

// The lookup gives -1 both for an unknown word and for null. The highest number checked, 78, fits
// a table of 79 entries counted from 0.
TEST(TextKeywords, TableHasItsNumbersAndIgnoresCase) {
  EXPECT_EQ(TextKeywordTable.size(), 79u);
  EXPECT_EQ(FindKeyword("@BLEND"), 2);
  EXPECT_EQ(FindKeyword("none"), 3);
  EXPECT_EQ(FindKeyword("@light_disable"), 50);
  EXPECT_EQ(FindKeyword("@title"), 51);
  EXPECT_EQ(FindKeyword("@Glare"), 78);
  EXPECT_EQ(FindKeyword("@nothing"), -1);
  EXPECT_EQ(FindKeyword(nullptr), -1);
}

TEST(TextNumbers, ReadAsTheRuntimeDoes) {
  EXPECT_EQ(TextToInt("12x"), 12);
  EXPECT_EQ(TextToInt("+7"), 7);
  EXPECT_EQ(TextToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(TextToInt("99999999999999999999"), INT32_MAX);
  EXPECT_EQ(TextToInt("-99999999999999999999"), INT32_MIN);
  EXPECT_DOUBLE_EQ(TextToReal(".5e1z"), 5.0);
  EXPECT_DOUBLE_EQ(TextToReal("-1.25"), -1.25);
  EXPECT_EQ(TextToReal("1e400"), HUGE_VAL);
  EXPECT_EQ(TextToReal("1e-400"), 0.0);
  EXPECT_EQ(TextToReal("-"), 0.0);
}

class TextErrors : public ::testing::Test {
 protected:
  // One test turns the switch off; without this the tests after it would find no error lines.
  void TearDown() override { SetLogSwitch(1); }
  bool Run(const std::string& text) {
    TokenLoader loader;
    loader.path = u"a.txt";
    return loader.ParseBuffer(text.data(), text.size());
  }
  platform::test::DebugOutputCapture log_;
};

TEST_F(TextErrors, LineOfTheFailingToken) {
  EXPECT_FALSE(Run("a\nb\r\n! x"));
  EXPECT_EQ(log_.Text(), u"CXFileExtend: error: file(a.txt): line(3): bad x\r\n");
}

TEST_F(TextErrors, FirstLineIsOne) {
  EXPECT_FALSE(Run("! x"));
  EXPECT_EQ(log_.Text(), u"CXFileExtend: error: file(a.txt): line(1): bad x\r\n");
}

TEST_F(TextErrors, AfterTheLastTokenCountsEveryBreak) {
  EXPECT_FALSE(Run("a\r\nb\r\r!\n"));
  EXPECT_EQ(log_.Text(), u"CXFileExtend: error: file(a.txt): line(5): bad null\r\n");
}

TEST_F(TextErrors, ANulIsAnOrdinaryByteForTheLineCount) {
  EXPECT_FALSE(Run(std::string("a\0\n// c\0d\r\nb\n! x", 16)));
  EXPECT_EQ(log_.Text(), u"CXFileExtend: error: file(a.txt): line(4): bad x\r\n");
}

TEST_F(TextErrors, SwitchOffWritesNothingWithTheSameResult) {
  SetLogSwitch(0);
  EXPECT_FALSE(Run("! x"));
  EXPECT_TRUE(Run("a b"));
  EXPECT_EQ(log_.Text(), u"");
}

// The token has 1,048,576 characters. The 64 leave room for the text around the message, and the
// 48 characters compared reach just to the first "x".
TEST_F(TextErrors, HugeTokenIsCutInTheMessage) {
  const std::string text = "! " + std::string(1 << 20, 'x');
  EXPECT_FALSE(Run(text));
  const std::u16string line = log_.Text();
  EXPECT_LT(line.size(), TextMessageBytes + 64);
  EXPECT_EQ(line.substr(0, 48), u"CXFileExtend: error: file(a.txt): line(1): bad x");
}

// The first text is one quote that is never closed. The second would exhaust the stack of a
// tokenizer that called itself once for each comment line.
TEST(TextHostile, LongTextsEndWithoutHangs) {
  EXPECT_EQ(Tokens("\"" + std::string(1 << 20, 'q')).size(), 1u);
  std::string comments;
  for (int i = 0; i < 200000; ++i) comments += "// note\n";
  EXPECT_EQ(Tokens(comments + "end"), (std::vector<std::string>{"end"}));
}

TEST(TextLoad, MissingFileIsFalseAndKeepsThePath) {
  TokenLoader loader;
  EXPECT_FALSE(loader.Load(u"no/such/file.txt"));
  EXPECT_EQ(loader.path, u"*");
}

}  // namespace

}  // namespace text_loader_test
