// The formatter's Microsoft meanings, narrow and wide, and its bounded forms.
#include "platform/kernel/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/kernel/strings.h"
#include "support/test_names.h"

namespace {
using platform::Format;

// Checks formatted text against literal expectations, first for narrow patterns, then for wide
// ones, and then for the calls that write into a fixed buffer. The narrow table formats its text
// while the cases are being built, so the test body merely compares two strings. A second table
// checks which argument types a wide pattern would read, without formatting anything. The bounded
// tests look at the return value and at what is left in the buffer, since a failed call can leave
// it either cut or empty.
struct NarrowCase {
  const char* name;
  const char* expected;
  // Owned as a std::string, so that comparing it with the expected pointer compares characters and
  // not addresses.
  std::string actual;
};

// GoogleTest finds this overload by its name and prints the expected text as the parameter,
// instead of the bytes of the struct.
void PrintTo(const NarrowCase& c, std::ostream* os) { *os << '"' << c.expected << '"'; }

class NarrowFormat : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowFormat, MatchesMicrosoftOutput) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

// Width counts the sign, so %+03d turns 5 into +05. The h sizes keep only the low bits: 0xFFFF as
// a short is -1, and 0x1FF as an unsigned char is 0xFF = 255. %g keeps six significant digits and
// changes to an exponent below 1e-4 or from 1e6 up, so 123456.7 gives 123457 but 1234567 gives
// 1.23457e+06. A negative star width means left justified. %n, an unknown letter and a lone
// percent sign come out as text, so %n stores nothing through a pointer.
INSTANTIATE_TEST_SUITE_P(
    Conversions, NarrowFormat,
    ::testing::Values(
        NarrowCase{"d_decimal", "42", Format("%d", 42)},
        NarrowCase{"i_negative", "-7", Format("%i", -7)},
        NarrowCase{"plus_flag_zero_padded_positive", "+05", Format("%+03d", 5)},
        NarrowCase{"plus_flag_zero_padded_negative", "-05", Format("%+03d", -5)},
        NarrowCase{"utc_offset_positive", "+10:30", Format("%+03d:%02d", 10, 30)},
        NarrowCase{"utc_offset_negative", "-05:30", Format("%+03d:%02d", -5, 30)},
        NarrowCase{"x_zero_padded", "0000002a", Format("%08x", 42)},
        NarrowCase{"capital_X_with_prefix", "0X2A", Format("%#X", 42)},
        NarrowCase{"x_with_prefix", "0x2a", Format("%#x", 42)},
        NarrowCase{"x_zero_has_no_prefix", "0", Format("%#x", 0)},
        NarrowCase{"o_octal", "17", Format("%o", 15)},
        NarrowCase{"o_with_prefix", "017", Format("%#o", 15)},
        NarrowCase{"u_largest_32_bit", "4294967295", Format("%u", 0xFFFFFFFFu)},
        NarrowCase{"lu_is_32_bit", "4294967295", Format("%lu", 0xFFFFFFFFu)},
        NarrowCase{"llu_largest_64_bit", "18446744073709551615", Format("%llu", ~0ull)},
        NarrowCase{"I64d_smallest", "-9223372036854775808", Format("%I64d", std::numeric_limits<long long>::min())},
        NarrowCase{"I32i_then_s", "7abc", Format("%I32i%s", 7, "abc")},
        NarrowCase{"zu_size_t", "123", Format("%zu", std::size_t{123})},
        NarrowCase{"hd_truncates_to_short", "-1", Format("%hd", 0xFFFF)},
        NarrowCase{"hhu_truncates_to_char", "255", Format("%hhu", 0x1FF)},
        NarrowCase{"s_left_justified", "name                    |", Format("%-24s|", "name")},
        NarrowCase{"s_right_justified", "   ab", Format("%5s", "ab")},
        NarrowCase{"s_precision_cuts", "ab", Format("%.2s", "abcdef")},
        NarrowCase{"star_width", "  x", Format("%*s", 3, "x")},
        NarrowCase{"negative_star_width_left_justifies", "x  |", Format("%*s|", -3, "x")},
        NarrowCase{"capital_S_is_wide", "wide", Format("%S", u"wide")},
        NarrowCase{"ls_is_wide", "wide", Format("%ls", u"wide")},
        NarrowCase{"hs_is_narrow", "narrow", Format("%hs", "narrow")},
        NarrowCase{"capital_S_converts_to_utf8", "\xC3\xA9t\xC3\xA9", Format("%S", u"\u00E9t\u00E9")},
        NarrowCase{"s_null_pointer", "(null)", Format("%s", static_cast<const char*>(nullptr))},
        NarrowCase{"c_character", "A", Format("%c", 'A')},
        NarrowCase{"capital_C_wide_character_as_utf8", "\xE2\x82\xAC", Format("%C", u'\u20AC')},
        NarrowCase{"f_two_decimals", "3.14", Format("%.2f", 3.14159)},
        NarrowCase{"f_six_decimals_by_default", "3.141590", Format("%f", 3.14159)},
        NarrowCase{"f_width_pads_with_blanks", "  -2.5", Format("%6.1f", -2.5)},
        NarrowCase{"f_zero_flag_pads_with_zeros", "-002.5", Format("%06.1f", -2.5)},
        NarrowCase{"e_exponent_has_two_digits", "1.500000e+02", Format("%e", 150.0)},
        NarrowCase{"capital_E_exponent", "1.5E-07", Format("%.1E", 1.5e-7)},
        NarrowCase{"g_small_stays_fixed", "0.0001", Format("%g", 0.0001)},
        NarrowCase{"g_smaller_turns_exponent", "1e-05", Format("%g", 0.00001)},
        NarrowCase{"g_rounds_to_six_digits", "123457", Format("%g", 123456.7)},
        NarrowCase{"g_large_turns_exponent", "1.23457e+06", Format("%g", 1234567.0)},
        NarrowCase{"g_drops_trailing_zeros", "100", Format("%g", 100.0)},
        NarrowCase{"g_alternate_keeps_zeros", "2.50000", Format("%#g", 2.5)},
        NarrowCase{"f_alternate_keeps_the_point", "3.", Format("%#.0f", 3.0)},
        NarrowCase{"f_infinity", "inf", Format("%f", HUGE_VAL)},
        NarrowCase{"capital_F_negative_infinity", "-INF", Format("%F", -HUGE_VAL)},
        NarrowCase{"percent_escape", "100%", Format("%d%%", 100)},
        NarrowCase{"n_is_left_as_text", "%n stays", Format("%n stays")},
        NarrowCase{"unknown_conversion_is_left_as_text", "%y", Format("%y")},
        NarrowCase{"lone_percent_at_the_end", "end %", Format("end %")},
        NarrowCase{"p_sixteen_hex_digits", "000000000000BEEF", Format("%p", reinterpret_cast<void*>(0xBEEF))},
        NarrowCase{"a_hex_float", "0x1.8000000000000p+1", Format("%a", 3.0)},
        NarrowCase{"d_zero_precision_of_zero_is_empty", "", Format("%.0d", 0)},
        NarrowCase{"d_precision_pads_with_zeros", "00042", Format("%.5d", 42)},
        NarrowCase{"space_flag", " 42", Format("% d", 42)}),
    test_support::ByName());


// In a wide pattern plain %s and %c take wide arguments, while %S and %C take narrow ones, the
// reverse of the narrow table. The prefixes h, l and w fix the width whatever the pattern is.
TEST(WideFormat, SwapsTheMeaningOfCapitalS) {
  EXPECT_EQ(Format(u"%s|%S", u"wide", "narrow"), u"wide|narrow");
  EXPECT_EQ(Format(u"%hs|%ls|%ws", "n", u"w", u"w"), u"n|w|w");
  EXPECT_EQ(Format(u"%c%C", u'\u3042', 'b'), u"\u3042b");
  // Narrow text is decoded as UTF-8: these three bytes become the single unit U+65E5.
  EXPECT_EQ(Format(u"%S", "\xE6\x97\xA5"), u"\u65E5");
  EXPECT_EQ(Format(u"%-6s|%6.2f", u"ab", 1.0), u"ab    |  1.00");
}

struct KindsCase {
  const char* name;
  const char16_t* pattern;
  // One letter for an argument, in reading order: W wide text, A narrow text, i an integer of at
  // most 32 bits or a character, L a 64-bit integer, z a size, f a floating value, p a pointer.
  const char* kinds;
};
class FormatKinds : public testing::TestWithParam<KindsCase> {};

TEST_P(FormatKinds, ListsTheArgumentsThePatternReads) {
  EXPECT_EQ(platform::FormatArgumentKinds(GetParam().pattern), GetParam().kinds);
}

// A star reads an integer of its own before the value it applies to, so %*.*s gives iiW: width,
// precision, text. Note that %ld counts as i, because long has 32 bits here. Percent escapes and
// unknown conversions add no letter, and a null pattern gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatKinds,
    testing::Values(KindsCase{"version_text", u"%s Ver.%d.%02d%s%s%s", "WiiWWW"},
                    KindsCase{"copyright", u"Copyright (C) %s %s", "WW"},
                    KindsCase{"capital_s_is_narrow_in_a_wide_pattern", u"%S %hs %ls %ws", "AAWW"},
                    KindsCase{"sizes", u"%I64d %lld %Iu %zx %I32d %ld %hd %hhu", "LLzziiii"},
                    KindsCase{"floats_characters_pointers", u"%f %e %G %c %C %p", "fffiip"},
                    KindsCase{"stars_take_integers", u"%*.*s", "iiW"},
                    KindsCase{"percent_and_unknown_read_nothing", u"100%% %n %y %", ""},
                    KindsCase{"null_pattern", nullptr, ""}),
    test_support::ByName());

// _vsnwprintf_s takes a va_list, so this variadic wrapper builds one from the test's arguments.
// The result is kept in a variable because va_end has to run before the return.
int call_vsnw(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const int result = _vsnwprintf_s(buffer, size, count, pattern, args);
  va_end(args);
  return result;
}

TEST(BoundedFormat, TruncateCutsAndTerminates) {
  WCHAR buffer[6];
  // Six units hold five characters and the terminator, so abcdefgh is cut to abcde and the cut is
  // reported as -1. Text that fits returns its length without the terminator, as the 3 for 123
  // below shows.
  EXPECT_EQ(call_vsnw(buffer, 6, _TRUNCATE, u"%s", u"abcdefgh"), -1);
  EXPECT_EQ(std::u16string(buffer), u"abcde");
  EXPECT_EQ(call_vsnw(buffer, 6, _TRUNCATE, u"%d", 123), 3);
  EXPECT_EQ(std::u16string(buffer), u"123");
}

TEST(BoundedFormat, OverflowWithoutTruncateEmptiesTheBuffer) {
  // Filled beforehand, so that a zero in the first place proves that the failing call cleared it.
  char buffer[4] = "xyz";
  EXPECT_EQ(sprintf_s(buffer, sizeof buffer, "%s", "toolong"), -1);
  EXPECT_EQ(buffer[0], 0);
  // Here the count of 2 is the limit and not the buffer: ab and its terminator fit into four
  // bytes. The text is therefore kept, yet the result is still -1 because c was dropped.
  EXPECT_EQ(_snprintf_s(buffer, sizeof buffer, 2, "%s", "abc"), -1);
  EXPECT_STREQ(buffer, "ab");
}

TEST(BoundedFormat, StringCchPrintfReportsInsufficientBuffer) {
  WCHAR wide[4];
  EXPECT_EQ(StringCchPrintfW(wide, 4, u"%d", 12), S_OK);
  EXPECT_EQ(std::u16string(wide), u"12");
  // Unlike sprintf_s above, this call keeps what fits when it fails: three digits and the
  // terminator in four units.
  EXPECT_EQ(StringCchPrintfW(wide, 4, u"%d", 12345), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(wide), u"123");
  char narrow[8];
  // With a capacity of 0 there is no room even for a terminator, which counts as a bad parameter
  // and not as a short buffer.
  EXPECT_EQ(StringCchPrintfA(narrow, 0, "x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCchPrintfA(narrow, 8, "%s=%lu", "a", 7u), S_OK);
  EXPECT_STREQ(narrow, "a=7");
}
}  // namespace
