/*
 * Checks that text converts correctly between ANSI, UTF-8 and UTF-16, first through string_cast_t
 * into plain arrays and then through the reference-counted strings. The cast tests cover its
 * limits, measuring, a target that is too small and a null source. The string tests cover
 * construction, hashing, shortening, upper-casing and formatting. Tests that depend on the ANSI
 * code page change it for the whole process, call ClearThreadCodePage after each change, and put
 * the saved page back at the end, so the order of those calls matters.
 */
#include "tlib/text/string_cast.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "platform/kernel/codepage.h"
#include "tlib/text/basic_string.h"
#include "tlib/text/trans_code.h"

namespace {

using tovrane::string_cast_t;

// Runs one conversion and returns the text of the std::length_error it throws, or "no error" when
// nothing is thrown, so a missing check shows up as a plain text mismatch.
template <typename To, typename From>
std::string LengthErrorOf(std::size_t length, std::size_t size) {
  // The array holds a single element while callers claim up to 2147483648, so the cast has to
  // reject the length before it reads the source.
  const From text[1] = {};
  To target[4];
  try {
    string_cast_t<To, From>(text, length).work(target, size);
  } catch (const std::length_error& e) {
    return e.what();
  }
  return "no error";
}

// One more than the largest 32-bit int, 2147483647, and so the smallest value the limit must
// refuse.
constexpr std::size_t kTooLong = std::size_t{2147483648u};

TEST(StringCast, LengthErrorsNameTheirDirection) {
  EXPECT_EQ((LengthErrorOf<WCHAR, char>(kTooLong, 4)),
            "string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
  EXPECT_EQ((LengthErrorOf<char, WCHAR>(kTooLong, 4)),
            "string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
  EXPECT_EQ((LengthErrorOf<WCHAR, char8_t>(kTooLong, 4)),
            "string_cast_t<wchar_t,char8_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
  EXPECT_EQ((LengthErrorOf<char8_t, WCHAR>(kTooLong, 4)),
            "string_cast_t<char8_t,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
  EXPECT_EQ((LengthErrorOf<char8_t, char>(kTooLong, 4)),
            "string_cast_t<char8_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
  EXPECT_EQ((LengthErrorOf<char, char8_t>(kTooLong, 4)),
            "string_cast_t<char,char8_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
  // The source length of 1 is valid here, so only the target size can trip the check, and the
  // message must say size instead of length.
  EXPECT_EQ((LengthErrorOf<WCHAR, char>(1, kTooLong)),
            "string_cast_t<wchar_t,char>::work_t<R> size limit is std::numeric_limits<int>::max().");
  EXPECT_EQ((LengthErrorOf<char, char8_t>(1, kTooLong)),
            "string_cast_t<char,char8_t>::work_t<R> size limit is std::numeric_limits<int>::max().");
}

TEST(StringCast, MeasuresThenConverts) {
  const string_cast_t<WCHAR, char8_t> cast(u8"abc", 3);
  // A null target of size 0 only measures. The count of 3 leaves out the terminator, so a caller
  // has to provide 4 units.
  EXPECT_EQ(cast.work(nullptr, 0), 3);
  WCHAR target[4];
  EXPECT_EQ(cast.work(target, 4), 3);
  EXPECT_EQ(std::u16string(target), u"abc");
  // Three characters and a terminator do not fit in 3 units. The call returns -1 and sets the
  // first unit to zero, so the "abc" from the call before cannot be mistaken for a result.
  EXPECT_EQ(cast.work(target, 3), -1);
  EXPECT_EQ(target[0], 0);
}

TEST(StringCast, NullSourceIsEmpty) {
  // Filled with x so that the zero checked below must have been written by the conversion.
  WCHAR target[2] = {u'x', u'x'};
  EXPECT_EQ((string_cast_t<WCHAR, char>(nullptr, 5).work(target, 2)), 0);
  EXPECT_EQ(target[0], 0);
}

TEST(RefString, ConversionsBetweenEncodings) {
  // A length of -1 measures the text up to its terminator.
  const tovrane::u8string_t abc = tovrane::make_u8string("abc", -1);
  const tovrane::wstring_t wide = tovrane::u8string_to_wstring(abc);
  EXPECT_EQ(wide.length(), 3);
  EXPECT_EQ(std::u16string(wide.c_str()), u"abc");
  // The two UTF-16 units grow to five bytes: U+00E9 takes two, C3 A9, and U+3042 takes three, E3
  // 81 82.
  const tovrane::u8string_t back = tovrane::wstring_to_u8string(u"\u00E9\u3042", 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.c_str())), "\xC3\xA9\xE3\x81\x82");
  EXPECT_TRUE(tovrane::u8string_to_wstring(tovrane::u8string_t()).empty());
  EXPECT_TRUE(tovrane::wstring_to_u8string(u"", 0).empty());
  EXPECT_EQ(tovrane::wstring_t().c_str()[0], 0);
}

TEST(RefString, PointerAndLengthCopiesEmbeddedNuls) {
  // With an explicit length the copy must not stop at the zero in the middle: the length stays 3
  // and a terminator follows at index 3.
  const tovrane::wstring_t text = tovrane::wstring_t::from_chars(u"a\0b", 3);
  ASSERT_EQ(text.length(), 3);
  EXPECT_EQ(text.c_str()[1], 0);
  EXPECT_EQ(text.c_str()[2], u'b');
  EXPECT_EQ(text.c_str()[3], 0);
  // A null pointer gives an empty string whatever length comes with it.
  EXPECT_TRUE(tovrane::wstring_t::from_chars(nullptr, 5).empty());
  EXPECT_TRUE(tovrane::make_u8string(nullptr, 3).empty());
}

TEST(RefString, SampledHash) {
  // With no characters to mix in, the hash is just its starting value.
  EXPECT_EQ(tovrane::u8string_t().hash(), 0x811C9DC5u);
  // FNV-1 over "ab": every character is sampled for lengths below 10.
  std::uint32_t h = 0x811C9DC5u;
  h = (h * 16777619u) ^ 'a';
  h = (h * 16777619u) ^ 'b';
  EXPECT_EQ(tovrane::u8string_t(u8"ab").hash(), h);
  // Narrow bytes are sign-extended; wide units are not.
  std::uint32_t narrow = (0x811C9DC5u * 16777619u) ^ 0xFFFFFFE9u;
  // The byte E9 is -23 as a signed char, which widens to FFFFFFE9. The same letter in a wide
  // string enters as 000000E9, so the two hashes differ.
  EXPECT_EQ(tovrane::string_t("\xE9").hash(), narrow);
  std::uint32_t wide = (0x811C9DC5u * 16777619u) ^ 0xE9u;
  EXPECT_EQ(tovrane::wstring_t(u"\u00E9").hash(), wide);
  // Eleven characters sample every second one.
  const tovrane::string_t eleven("abcdefghijk");
  std::uint32_t sampled = 0x811C9DC5u;
  // The indexes run 0, 2, 4, 6, 8, 10, so only a, c, e, g, i and k reach the hash.
  for (int i = 0; i < 11; i += 2) sampled = (sampled * 16777619u) ^ static_cast<std::uint32_t>("abcdefghijk"[i]);
  EXPECT_EQ(eleven.hash(), sampled);
}

TEST(RefString, SetLengthShortensOnly) {
  tovrane::wstring_t text(u"abcdef");
  // A length of 10 is beyond the present 6 and changes nothing.
  tovrane::refstring_set_length(text, 10);
  EXPECT_EQ(text.length(), 6);
  tovrane::refstring_set_length(text, 2);
  EXPECT_EQ(std::u16string(text.c_str()), u"ab");
  tovrane::refstring_set_length(text, 0);
  EXPECT_TRUE(text.empty());
}

TEST(RefString, WriterFillsARefString) {
  tovrane::wstring_t target;
  tovrane::string_detail::TStringWriter<WCHAR> writer(&target);
  EXPECT_EQ(TRANS_CODE::Utf8ToWideWriter({"hello", 5, 0}, writer, false).count, 5);
  EXPECT_EQ(std::u16string(target.c_str()), u"hello");
  EXPECT_EQ(target.length(), 5);
}

TEST(RefString, UpperCase) {
  tovrane::string_t text("abc");
  tovrane::basic_string_t_make_upper(text);
  EXPECT_EQ(std::string(text.c_str()), "ABC");
}

}  // namespace

namespace {

TEST(RefString, FormattedUtf8Strings) {
  const tovrane::u8string_t text = tovrane::format_u8string("%s-%d", "ab", 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.c_str())), "ab-7");
  EXPECT_EQ(text.length(), 4);
  EXPECT_TRUE(tovrane::format_u8string("%s", "").empty());
}

}  // namespace

namespace {

TEST(RefString, NarrowTextIsInTheThreadCodePage) {
  // Only EXPECT checks are used below, so a failed check does not leave the test before the saved
  // page is restored.
  const UINT saved = GetACP();
  platform::SetAnsiCodePage(932);
  TRANS_CODE::ClearThreadCodePage();
  // The bytes 82 A0 are one character in code page 932, so three bytes become two units. The
  // literal is split because an a directly after \xA0 would be read as another hex digit.
  const tovrane::wstring_t wide = tovrane::string_to_wstring(tovrane::string_t("\x82\xA0" "a"));
  EXPECT_EQ(std::u16string(wide.c_str()), u"\u3042a");
  const tovrane::string_t narrow = tovrane::u8string_to_narrow(tovrane::make_u8string("\xE3\x81\x82", -1));
  EXPECT_EQ(std::string(narrow.c_str()), "\x82\xA0");
  platform::SetAnsiCodePage(1252);
  TRANS_CODE::ClearThreadCodePage();
  tovrane::string_t accented("caf\xE9");
  // Upper-casing must follow the code page: in 1252 the byte E9 becomes C9, which a plain ASCII
  // mapping would leave alone.
  tovrane::basic_string_t_make_upper(accented);
  EXPECT_EQ(std::string(accented.c_str()), "CAF\xC9");
  platform::SetAnsiCodePage(saved);
  TRANS_CODE::ClearThreadCodePage();
}

}  // namespace

namespace {

TEST(RefString, AnsiTextAsUtf8AndStandardWideStrings) {
  const UINT saved = GetACP();
  platform::SetAnsiCodePage(932);
  TRANS_CODE::ClearThreadCodePage();
  const tovrane::u8string_t utf8 = tovrane::ansi_to_u8string(tovrane::string_t("\x82\xA0" "a"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(utf8.c_str())), "\xE3\x81\x82" "a");
  EXPECT_TRUE(tovrane::ansi_to_u8string(tovrane::string_t()).empty());
  platform::SetAnsiCodePage(saved);
  TRANS_CODE::ClearThreadCodePage();
  EXPECT_EQ(std::u16string(tovrane::to_basic_string_t(u"wide").c_str()), u"wide");
  EXPECT_TRUE(tovrane::to_basic_string_t(u"").empty());
}

TEST(RefString, Swprintf64CutsToFitAndKeepsSurrogatePairsWhole) {
  WCHAR buffer[64];
  EXPECT_EQ(tovrane::swprintf64(buffer, u"%d-%s", 12, u"ab"), 5);
  EXPECT_EQ(std::u16string(buffer), u"12-ab");
  const std::u16string long_text(100, u'x');
  // The 64 units hold 63 of text and the terminator, and the return value counts what was kept,
  // not the full 100.
  EXPECT_EQ(tovrane::swprintf64(buffer, u"%s", long_text.c_str()), 63);
  EXPECT_EQ(std::u16string(buffer), long_text.substr(0, 63));
  // The pair would take units 62 and 63, but 63 is needed for the terminator. Keeping only the
  // first half would leave invalid UTF-16, so the whole pair is dropped and 62 units remain.
  const std::u16string pair_at_cut = std::u16string(62, u'y') + u"\U0001F600";
  EXPECT_EQ(tovrane::swprintf64(buffer, u"%s", pair_at_cut.c_str()), 62);
}

}  // namespace
