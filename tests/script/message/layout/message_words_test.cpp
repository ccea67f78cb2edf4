// The message words and lengths: the global words from "Result" and "Code", their expansion in
// text, the mark-up selector, and the lengths in bytes, graphemes and code units.
#include "script/message/layout/message_words.h"

#include <gtest/gtest.h>

#include <string>

#include "script/message/message_fixture.h"
#include "script/variables/script_variables.h"
#include "tlib/language/localize.h"
#include "tlib/fonts/font_description.h"

namespace message_words_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

// Gives the tests two script variables with known values. Result is negative so that its signed
// and unsigned words differ.
class WordsTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    clear_script_vars();
    set_script_var("Result", -5);
    set_script_var("Code", 7);
  }
  void TearDown() override {
    clear_script_vars();
    // Also serves LengthTest, which sets an override and has no TearDown of its own.
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    MessageTest::TearDown();
  }
};

// A text with "#" numbers and what is left once they are replaced.
struct ExpandCase {
  const char* name;
  const char16_t* text;
  const char16_t* expanded;
};

class ExpandTest : public WordsTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(ExpandTest, NumbersBecomeWords) {
  EXPECT_EQ(expand_global_words(GetParam().text), GetParam().expanded);
}

// Words 0 and 1 are Result and Code as signed numbers, 2 is Result read as unsigned (4294967296 -
// 5 = 4294967291), and 4 and 5 are the floating forms. A "#" without digits means word 0, so "##1"
// gives "-5" and then "7". The digits are used up even when the number has no word: "a#9b" becomes
// "ab".
INSTANTIATE_TEST_SUITE_P(
    Texts, ExpandTest,
    ::testing::Values(ExpandCase{"SignedResult", u"#0", u"-5"}, ExpandCase{"SignedCode", u"#1", u"7"},
                      ExpandCase{"UnsignedResult", u"#2", u"4294967291"}, ExpandCase{"FloatingResult", u"#4", u"-5"},
                      ExpandCase{"FloatingCode", u"#5", u"7"}, ExpandCase{"OutOfRangeLeavesNothing", u"a#9b", u"ab"},
                      ExpandCase{"HashAloneIsWordZero", u"x#", u"x-5"},
                      ExpandCase{"TwoHashesThenOne", u"##1", u"-57"},
                      ExpandCase{"ScanGoesOnAfterTheDigits", u"#1#0!", u"7-5!"},
                      ExpandCase{"HugeNumberLeavesNothing", u"#99999999999999999999z", u"z"},
                      ExpandCase{"EmptyText", u"", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Floating words keep six significant digits, so 1234567 turns into exponent form. An unknown
// number gives an empty word and a log entry, and a null text gives an empty string.
TEST_F(WordsTest, FloatingWordsHaveSixDigitsAndAnUnknownNumberIsLogged) {
  script_var_cell("Result") = {};
  set_script_var("Result", 1234567);
  EXPECT_EQ(GetGlobalWord(4), u"1.23457e+06");
  EXPECT_EQ(GetGlobalWord(9), u"");
  EXPECT_NE(Log().find(u"GetGlobalWord: error. no(9)"), std::u16string::npos);
  EXPECT_EQ(expand_global_words(nullptr), u"");
}

// The expected answers are the closing character for each opening one, or 0 where the character
// opens nothing.
struct SelectorCase {
  const char* name;
  std::uint32_t flags;
  int brace, bracket, angle;
};

class SelectorTest : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(SelectorTest, OpensByTheFontsFlags) {
  const SelectorCase& c = GetParam();
  EXPECT_EQ(Script_QualifySelector(c.flags, u'{'), c.brace);
  EXPECT_EQ(Script_QualifySelector(c.flags, u'['), c.bracket);
  EXPECT_EQ(Script_QualifySelector(c.flags, u'<'), c.angle);
  EXPECT_EQ(Script_QualifySelector(c.flags, u'a'), 0);
}

// Angle brackets open when kDrawTransformTags is set. kDrawNoMarkup switches off square and angle
// brackets, even together with that flag, but leaves braces working.
INSTANTIATE_TEST_SUITE_P(
    Flags, SelectorTest,
    ::testing::Values(SelectorCase{"Plain", 0, u'}', u']', 0},
                      SelectorCase{"Transforms", kDrawTransformTags, u'}', u']', u'>'},
                      SelectorCase{"NoMarkup", kDrawNoMarkup | kDrawTransformTags, u'}', 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same text measured in the three ways that message_length's last argument selects: 1 for
// bytes, 2 for graphemes, 0 for code units.
struct LengthCase {
  const char* name;
  const char16_t* text;
  std::int32_t bytes, graphemes, units;
};

class LengthTest : public WordsTest, public ::testing::WithParamInterface<LengthCase> {
 protected:
  void SetUp() override {
    WordsTest::SetUp();
    // Byte lengths depend on the code page. In 932 a kanji takes two bytes, so the two of the
    // first case give 4.
    info_.codepage = 932;
    INTERNATIONAL::test::OverrideLocalizeInfo(&info_);
  }
  INTERNATIONAL::LocalizeInfoEx info_;
};

TEST_P(LengthTest, ByType) {
  const LengthCase& c = GetParam();
  // A first argument of -1 measures the whole text.
  EXPECT_EQ(message_length(-1, c.text, 1), c.bytes);
  EXPECT_EQ(message_length(-1, c.text, 2), c.graphemes);
  EXPECT_EQ(message_length(-1, c.text, 0), c.units);
}

// A brace with a slash counts its base alone, so the reading adds nothing and "{/x}" is 0. Without
// a slash the content counts in full but the braces do not. "\r\n" is one in all three measures:
// "ab\r\nc" gives 4.
INSTANTIATE_TEST_SUITE_P(
    Texts, LengthTest,
    ::testing::Values(LengthCase{"KanjiWithAKanaReading", u"{\u6F22\u5B57/\u304B\u3093\u3058}", 4, 2, 2},
                      LengthCase{"BraceStartingWithSlashIsNothing", u"{/x}", 0, 0, 0},
                      LengthCase{"BraceWithoutSlashIsWhole", u"{abc}", 3, 3, 3},
                      LengthCase{"ColourMarkupIsNothing", u"a[ff0000]b", 2, 2, 2},
                      LengthCase{"LineBreakCountsOne", u"ab\r\nc", 4, 4, 4},
                      LengthCase{"CombinedGraphemeIsOne", u"e\u0301", 2, 1, 2},
                      LengthCase{"EmptyText", u"", 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Colours and readings are dropped and "\r\n" becomes "\n", while "<1>" stays as text.
TEST_F(WordsTest, PlainTextKeepsBasesAndLineFeeds) {
  EXPECT_EQ(message_plain_text(u"[ff0000]{\u6F22/\u304B\u3093}x\r\ny<1>"), u"\u6F22x\ny<1>");
  EXPECT_EQ(message_length(-1, nullptr, 2), 0);
  // A first argument of 2 stops the count after two of the four characters.
  EXPECT_EQ(message_length(2, u"abcd", 0), 2);
}

}  // namespace

namespace {

// Very long or unclosed mark-up still gives a definite answer. An open "[" drops the rest of the
// text, while an open brace still counts its base: "{a/b" has length 1.
TEST_F(WordsTest, HostileTextsEndWithPlainAnswers) {
  const std::u16string braces(1 << 20, u'{');
  EXPECT_EQ(message_length(-1, braces.c_str(), 2), 1 << 19);  // each doubled brace is one literal "{"
  const std::u16string hashes(1 << 16, u'#');
  EXPECT_EQ(expand_global_words(hashes.c_str()).size(), 2u << 16);  // "-5" for each
  EXPECT_EQ(message_plain_text(u"a[unclosed"), u"a");
  EXPECT_EQ(message_length(-1, u"{a/b", 0), 1);
}

}  // namespace

}  // namespace message_words_test
