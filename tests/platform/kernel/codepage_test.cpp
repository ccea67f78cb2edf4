/*
 * Checks text conversion between code pages and UTF-16, then the code page and locale settings
 * those calls depend on. Two helpers run the usual measure-then-fill pair of calls, and a
 * parameterized round trip uses them in both directions. The refusal tests call the API directly,
 * because the helpers drop the error code. Tests that switch the ANSI code page or the locale name
 * change shared state and have to put it back.
 */
#include "platform/kernel/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/locale.h"
#include "support/test_names.h"

namespace {

// The first call only measures and the second fills. The explicit length keeps a terminator out of
// the result. A failed conversion has size 0 and returns an empty string, so errors must be tested
// with direct calls.
std::u16string Decode(UINT cp, const std::string& bytes, DWORD flags = 0) {
  const int size = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  if (size > 0) MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), size);
  return out;
}

std::string Encode(UINT cp, const std::u16string& text, DWORD flags = 0) {
  const int size =
      WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  if (size > 0)
    WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// The bytes and the text must be exact counterparts, since the test converts each one and compares
// it with the other.
struct RoundTrip {
  UINT code_page;
  std::string bytes;
  std::u16string text;
};

class CodePageRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, DecodesAndEncodesBothWays) {
  const RoundTrip& c = GetParam();
  EXPECT_EQ(Decode(c.code_page, c.bytes), c.text);
  EXPECT_EQ(Encode(c.code_page, c.text), c.bytes);
}

// The UTF-8 row ends in a character that needs four bytes there and a surrogate pair in UTF-16.
// The 932 row mixes two-byte characters with the single byte B1. In the UTF-7 row, +Jjo- encodes
// U+263A; the first hyphen after it closes the sequence and the second is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    KnownTexts, CodePageRoundTrip,
    testing::Values(RoundTrip{65001, "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", u"a\u00E9\u3042\U0001F600"},
                    RoundTrip{1252, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
                    RoundTrip{932, "\x82\xA0\x82\xA2\x83\x41 A\xB1", u"\u3042\u3044\u30A2 A\uFF71"},
                    RoundTrip{20127, "plain", u"plain"},
                    RoundTrip{65000, "Hi Mom -+Jjo--!", u"Hi Mom -\u263A-!"}),
    [](const testing::TestParamInfo<RoundTrip>& info) {
      return "code_page_" + test_support::TestName(info.param.code_page);
    });

TEST(MultiByteToWideChar, MeasuresThenFillsExactly) {
  const char text[] = "abc";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, nullptr, 0), 3);
  WCHAR exact[3];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, exact, 3), 3);
  WCHAR short_buffer[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, short_buffer, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(MultiByteToWideChar, MinusOneCountsTheTerminator) {
  WCHAR out[8];
  // A length of -1 converts up to and including the terminator, so two letters count as 3 and
  // out[2] holds the zero.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, out, 8), 3);
  EXPECT_EQ(out[2], 0);
}

TEST(MultiByteToWideChar, InvalidUtf8IsReplacedOrRefused) {
  // The literal is split because b is a hex digit: written together, the escape would read on and
  // take it in.
  EXPECT_EQ(Decode(CP_UTF8, "a\xFF" "b"), u"a\uFFFDb");
  SetLastError(0);
  WCHAR out[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF" "b", 3, out, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // A sequence cut short, two bytes of a three-byte character, is refused just like a byte that
  // can never occur.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xE3\x81", 3, out, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

// One refused call on the source "ab". Without a target the pointer is null but the capacity is
// still passed.
struct BadCall {
  const char* name;
  UINT code_page;
  DWORD flags;
  int source_length;
  bool with_target;
  int capacity;
  DWORD error;
};

class MultiByteArguments : public testing::TestWithParam<BadCall> {};

TEST_P(MultiByteArguments, FailWithTheDocumentedError) {
  const BadCall& c = GetParam();
  WCHAR out[4];
  // Cleared first, so that an error left by an earlier call cannot satisfy the check.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(c.code_page, c.flags, "ab", c.source_length, c.with_target ? out : nullptr,
                                c.capacity),
            0);
  EXPECT_EQ(GetLastError(), c.error);
}

// Each row departs from a valid call in one respect, so the expected error belongs to that one
// cause.
INSTANTIATE_TEST_SUITE_P(
    Errors, MultiByteArguments,
    testing::Values(BadCall{"empty_source", CP_UTF8, 0, 0, true, 4, ERROR_INVALID_PARAMETER},
                    BadCall{"capacity_without_target", CP_UTF8, 0, 2, false, 4, ERROR_INVALID_PARAMETER},
                    BadCall{"negative_source_length", CP_UTF8, 0, -2, true, 4, ERROR_INVALID_PARAMETER},
                    BadCall{"unknown_code_page", 12345, 0, 2, true, 4, ERROR_INVALID_PARAMETER},
                    BadCall{"utf16_code_page", 1200, 0, 2, true, 4, ERROR_INVALID_PARAMETER},
                    BadCall{"precomposed_flag_with_utf8", CP_UTF8, MB_PRECOMPOSED, 2, true, 4, ERROR_INVALID_FLAGS},
                    BadCall{"invalid_chars_flag_with_utf7", CP_UTF7, MB_ERR_INVALID_CHARS, 2, true, 4,
                            ERROR_INVALID_FLAGS},
                    BadCall{"unknown_flag", 1252, 0x100, 2, true, 4, ERROR_INVALID_FLAGS}),
    test_support::ByName());

TEST(WideCharToMultiByte, UnmappableTextTakesTheDefaultCharacter) {
  const std::u16string text = u"a\u3042b";
  char out[8] = {};
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, text.data(), 3, out, 8, nullptr, &used), 3);
  EXPECT_STREQ(out, "a?b");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, text.data(), 3, out, 8, "*", &used), 3);
  EXPECT_STREQ(out, "a*b");
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"ab", 2, out, 8, nullptr, &used), 2);
  // The flag was TRUE after the previous call, so this also shows that a clean conversion writes
  // FALSE to it.
  EXPECT_FALSE(used);
}

TEST(WideCharToMultiByte, LoneSurrogateInUtf8) {
  const std::u16string text = u"a\xD800" u"b";
  // A high surrogate without its partner becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(Encode(CP_UTF8, text), "a\xEF\xBF\xBD" "b");
  char out[8];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), 3, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(WideCharToMultiByte, FlagsAndDefaultsThatTheCodePageRefuses) {
  char out[8];
  BOOL used = FALSE;
  SetLastError(0);
  // UTF-8 takes neither a default character nor a used flag; passing either one is a parameter
  // error, although the text itself converts.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, "?", nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF7, WC_NO_BEST_FIT_CHARS, u"a", 1, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, out, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePages, AnsiCodePageFollowsTheLanguage) {
  // The ANSI code page is shared by the whole process, so it is saved here and restored at the
  // end.
  const UINT saved = GetACP();
  ASSERT_TRUE(platform::SetAnsiCodePage(932));
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(Decode(CP_ACP, "\x82\xA0"), u"\u3042");
  EXPECT_EQ(Decode(CP_THREAD_ACP, "\x82\xA0"), u"\u3042");
  CPINFOEXW info{};
  ASSERT_TRUE(GetCPInfoExW(CP_THREAD_ACP, 0, &info));
  EXPECT_EQ(info.CodePage, 932u);
  EXPECT_EQ(info.MaxCharSize, 2u);
  // LeadByte holds pairs of range ends: the first two entries say that bytes 0x81 to 0x9F begin a
  // two-byte character.
  EXPECT_EQ(info.LeadByte[0], 0x81);
  EXPECT_EQ(info.LeadByte[1], 0x9F);
  EXPECT_FALSE(platform::SetAnsiCodePage(4242));
  ASSERT_TRUE(platform::SetAnsiCodePage(saved));
}

TEST(CodePages, ValidityOfCodePages) {
  EXPECT_TRUE(IsValidCodePage(1252));
  EXPECT_TRUE(IsValidCodePage(932));
  EXPECT_TRUE(IsValidCodePage(CP_UTF7));
  EXPECT_TRUE(IsValidCodePage(CP_UTF8));
  // CP_ACP stands for whichever code page is current and is not itself a valid number here.
  EXPECT_FALSE(IsValidCodePage(CP_ACP));
  EXPECT_FALSE(IsValidCodePage(1200));
  EXPECT_FALSE(IsValidCodePage(4242));
}

TEST(Locale, UserLanguageComesFromTheLocaleName) {
  platform::test::SetUserLocaleName("ja_JP.UTF-8");
  // The low ten bits hold the language and the bits above them the region: 0x0411 is language 0x11
  // with region 1, and 0x0809 is language 9 with region 2.
  EXPECT_EQ(GetUserDefaultLangID(), 0x0411);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  platform::test::SetUserLocaleName("en_GB");
  EXPECT_EQ(GetUserDefaultLangID(), 0x0809);
  platform::test::SetUserLocaleName("C.UTF-8");
  // The C locale names no language, so US English, 0x0409, is the fallback.
  EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
  platform::test::SetUserLocaleName(nullptr);
}

TEST(Locale, ThreadLocaleIsStored) {
  EXPECT_TRUE(SetThreadLocale(0x0411));
  EXPECT_EQ(GetThreadLocale(), 0x0411u);
  EXPECT_TRUE(SetThreadLocale(0x0409));
}

TEST(Locale, LanguageNamesInEnglish) {
  WCHAR name[34];
  const DWORD count = VerLanguageNameW(0x0409, name, 34);
  EXPECT_EQ(std::u16string(name, count), u"English (United States)");
  // A short buffer truncates instead of failing: 8 places hold 7 letters and the terminator, and
  // the count leaves the terminator out.
  EXPECT_EQ(VerLanguageNameW(0x0409, name, 8), 7u);
  EXPECT_EQ(std::u16string(name), u"English");
}

}  // namespace
