// Formatting into engine strings and wide buffers, the checked form of data patterns, copies and
// joins of wide texts, the regular-expression replacement and the digit count.
#include "tlib/text/string_format.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/debug_output.h"
#include "tlib/text/regex_replace.h"

namespace {

using tovrane::string_t;
using tovrane::wstring_t;

// Copies by the stored length instead of stopping at the terminator, so a wrong length or a stray
// zero makes the comparison fail.
std::u16string FormattedText(const wstring_t& text) { return std::u16string(text.c_str(), static_cast<std::size_t>(text.length())); }

TEST(EngineStringFormat, FormatsWithMicrosoftMeanings) {
  wstring_t text(u"old");
  // In the Microsoft dialect %I32i reads a 32-bit integer, and %s in a wide pattern reads wide
  // text.
  text.format(u"%I32i%s", 42, u"x");
  EXPECT_EQ(FormattedText(text), u"42x");
  EXPECT_EQ(text.length(), 3);
}

TEST(EngineStringFormat, AnEmptyResultOrANullPatternLeavesTheStringNull) {
  wstring_t text(u"old");
  text.format(u"%s", u"");
  EXPECT_TRUE(text.empty());
  // Filled again, because the string is already empty and the null pattern would otherwise have
  // nothing to clear.
  text = wstring_t(u"old");
  text.format(nullptr);
  EXPECT_TRUE(text.empty());
}

TEST(EngineStringFormat, FormattingReleasesOnlyItsOwnReference) {
  wstring_t text(u"shared");
  // Both strings now share one block, so format has to give text a block of its own and leave the
  // shared one intact for other.
  const wstring_t other = text;
  text.format(u"%d", 7);
  EXPECT_EQ(FormattedText(other), u"shared");
  EXPECT_EQ(FormattedText(text), u"7");
}

TEST(EngineStringFormat, AppendAddsTheFormattedTextAfterTheOwn) {
  wstring_t text(u"ab");
  const wstring_t before = text;
  text.append_format(u"%d", 12);
  EXPECT_EQ(FormattedText(text), u"ab12");
  EXPECT_EQ(FormattedText(before), u"ab") << "the old block is not written";
}

TEST(EngineStringFormat, AppendOfNothingKeepsTheString) {
  wstring_t text(u"ab");
  // Comparing block addresses shows that appending nothing keeps the very same block, which equal
  // text alone would not prove.
  const wstring_t::block_t* const block = text.block();
  text.append_format(u"%s", u"");
  EXPECT_EQ(text.block(), block);
  text.append_format(nullptr);
  EXPECT_EQ(FormattedText(text), u"ab");
}

TEST(EngineStringFormat, AppendToANullStringFormats) {
  wstring_t text;
  text.append_format(u"%d-%d", 1, 2);
  EXPECT_EQ(FormattedText(text), u"1-2");
}

TEST(EngineStringFormat, NarrowStringsFormatToo) {
  string_t text("x");
  // Variadic arguments are not converted to match the pattern, so the cast supplies the 64-bit
  // value that %I64d reads.
  tovrane::narrow_format(text, "%s=%I64d", "n", static_cast<long long>(-5));
  EXPECT_STREQ(text.c_str(), "n=-5");
  text.append_format("%c", 'z');
  EXPECT_STREQ(text.c_str(), "n=-5z");
  tovrane::narrow_format(text, "%s", "");
  EXPECT_TRUE(text.empty());
}

TEST(WideBufferFormat, CutsToFitWithANul) {
  WCHAR small[256];
  std::u16string long_text(300, u'a');
  // Of the 256 units the last is kept for the terminator, so 255 of the 300 letters remain.
  EXPECT_EQ(tovrane::format_wstring256(small, u"%s", long_text.c_str()), 255);
  EXPECT_EQ(small[255], 0);
  WCHAR large[4096];
  EXPECT_EQ(tovrane::format_wstring4096(large, u"%s!", long_text.c_str()), 301);
  EXPECT_EQ(std::u16string(large), long_text + u"!");
}

TEST(WideBufferFormat, ACutNeverSplitsASurrogatePair) {
  WCHAR buffer[256];
  std::u16string text(254, u'a');
  text += u"\U0001F600";  // the pair would take units 254 and 255
  // The first half of the pair would fit at unit 254, with the terminator at 255. The cut moves
  // back one unit instead, so the terminator lands at 254.
  EXPECT_EQ(tovrane::format_wstring256(buffer, u"%s", text.c_str()), 254);
  EXPECT_EQ(buffer[254], 0);
}

TEST(DataPatternFormat, FormatsWhenThePatternReadsALeadingPartOfTheArguments) {
  // The second argument describes the values that follow, i for an integer and W for wide text.
  // The pattern is compared with it before anything is read.
  EXPECT_EQ(FormattedText(tovrane::format_text(u"%d pieces of %s", "iW", 3, u"gold")), u"3 pieces of gold");
  // A pattern may use fewer values than are passed, as long as those it reads match from the first
  // one on.
  EXPECT_EQ(FormattedText(tovrane::format_text(u"%d only", "iW", 3, u"gold")), u"3 only");
  EXPECT_EQ(FormattedText(tovrane::format_text(u"no conversion", "iW", 3, u"gold")), u"no conversion");
}

TEST(DataPatternFormat, APatternReadingOtherArgumentsStandsAndIsLoggedOnce) {
  // Must exist before the calls below so that it collects what they log.
  const platform::test::DebugOutputCapture capture;
  const char16_t* const pattern = u"%d%s unfit pattern of the data format test";
  for (int i = 0; i < 2; ++i) {
    // The caller passes wide text only: the %d would read it as an integer.
    EXPECT_EQ(FormattedText(tovrane::format_text(pattern, "W", u"text")), pattern);
  }
  const std::u16string log = capture.Text();
  const std::size_t first = log.find(u"unfit pattern of the data format test");
  ASSERT_NE(first, std::u16string::npos) << "logged";
  // Searching on from just after the first hit finds nothing, so the second pass of the loop
  // logged no further line.
  EXPECT_EQ(log.find(u"unfit pattern of the data format test", first + 1), std::u16string::npos) << "once";
}

TEST(DataPatternFormat, NoPatternReadsPastTheArgumentsOrWritesThroughN) {
  // The pattern wants two texts and only one is described, so it comes back unformatted instead of
  // reading a value that was not passed.
  EXPECT_EQ(FormattedText(tovrane::format_text(u"%s%s", "W", u"one")), u"%s%s");
  EXPECT_EQ(FormattedText(tovrane::format_text(u"%d%n", "i", 1)), u"1%n") << "%n reads nothing and writes nothing";
  // A null description promises no values, so even a matching %d is not read.
  EXPECT_EQ(FormattedText(tovrane::format_text(u"%d", nullptr, 1)), u"%d");
  EXPECT_TRUE(tovrane::format_text(nullptr, "i", 1).empty());
}

TEST(WideCopies, RefstringFromWideCopiesTheGivenUnits) {
  wstring_t text(u"old");
  EXPECT_EQ(FormattedText(tovrane::refstring_from_wide(text, u"abcdef", 3)), u"abc");
  EXPECT_EQ(FormattedText(tovrane::refstring_from_wide(text, u"abcdef", -1)), u"abcdef");
  struct NullCase {
    const char16_t* text;
    int length;
  };
  // Only -1 asks for measuring. Zero, other negative lengths and a null pointer with any length
  // here give an empty string, and the refill inside the loop makes sure each case does its own
  // emptying.
  for (const NullCase c : {NullCase{nullptr, 5}, NullCase{u"abc", 0}, NullCase{u"abc", -2}, NullCase{nullptr, -1}}) {
    text = wstring_t(u"old");
    EXPECT_TRUE(tovrane::refstring_from_wide(text, c.text, c.length).empty()) << c.length;
  }
}

TEST(WideCopies, ConcatReadsOnlyTheGivenLengths) {
  // There is no terminator, so measuring this array would run past its end. The given length of 2
  // has to be the only bound.
  const char16_t unterminated[3] = {u'x', u'y', u'z'};
  EXPECT_EQ(FormattedText(tovrane::concat_refstring(unterminated, 2, u"123", -1)), u"xy123");
  // The null text adds nothing despite its length of 7, and only two units of the second are
  // taken.
  EXPECT_EQ(FormattedText(tovrane::concat_refstring(nullptr, 7, u"123", 2)), u"12");
  EXPECT_EQ(FormattedText(tovrane::concat_refstring(u"ab", -5, u"cd", -1)), u"cd") << "a negative length counts as 0";
}

TEST(WideCopies, TwoEmptyTextsJoinIntoABlockOfLengthZero) {
  // Unlike format, which leaves a null string for an empty result, joining allocates a block even
  // for no text. Callers that test for a null block have to expect this, while equality treats
  // both forms alike.
  const wstring_t joined = tovrane::concat_refstring(nullptr, -1, u"", -1);
  ASSERT_NE(joined.block(), nullptr);
  EXPECT_EQ(joined.length(), 0);
  EXPECT_EQ(joined.c_str()[0], 0);
  EXPECT_TRUE(tovrane::wstring_t_equal(joined, wstring_t()));
}

TEST(WideCopies, EqualityComparesCodeUnitsWithNullAsEmpty) {
  EXPECT_TRUE(tovrane::wstring_t_equal(wstring_t(u"ab"), wstring_t(u"ab", 2)));
  EXPECT_FALSE(tovrane::wstring_t_equal(wstring_t(u"ab"), wstring_t(u"aB")));
  EXPECT_FALSE(tovrane::wstring_t_equal(wstring_t(u"ab"), wstring_t(u"abc")));
  EXPECT_TRUE(tovrane::wstring_t_equal(wstring_t(), wstring_t(u"")));
}

TEST(WideRegexReplace, ReplacesEveryMatchByTheFormat) {
  const platform::WideRegex digits(u"([0-9]+)");
  // $1 inserts the digits captured by the group, and text between the matches is carried over
  // unchanged.
  EXPECT_EQ(tovrane::wregex_replace(u"a1b22c", digits, u"<$1>"), u"a<1>b<22>c");
  EXPECT_EQ(tovrane::wregex_replace(u"none", digits, u"#"), u"none");
}

TEST(DecimalDigits, CountsTheDigitsOfEveryUnsignedValue) {
  struct DigitCase {
    std::uint32_t value;
    int digits;
  };
  // The values sit on both sides of a change in digit count, such as 99 and 100. Zero counts as
  // one digit, and the largest 32-bit value has ten.
  for (const DigitCase c : {DigitCase{0, 1}, DigitCase{9, 1}, DigitCase{10, 2}, DigitCase{99, 2}, DigitCase{100, 3},
                            DigitCase{999999999, 9}, DigitCase{1000000000, 10}, DigitCase{4294967295u, 10}}) {
    EXPECT_EQ(tovrane::decimal_digits(c.value), c.digits) << c.value;
  }
}

}  // namespace
