// CompareStringW: the locale's collation at secondary strength, and the forced failure.
#include "platform/kernel/compare_string.h"

#include <gtest/gtest.h>

#include <string>

namespace compare_string_test {
namespace {

constexpr LCID kEnglish = 0x0409;
constexpr LCID kJapanese = 0x0411;
constexpr DWORD kFlags = 0x8020007;

// The first text is measured by its terminator (-1) and the second by an explicit length, so each
// comparison uses both ways of giving a length.
int Compare(const LCID locale, const std::u16string& a, const std::u16string& b) {
  return CompareStringW(locale, kFlags, a.c_str(), -1, b.c_str(), static_cast<int>(b.size()));
}

TEST(CompareString, OrdersByTheLocalesCollation) {
  EXPECT_EQ(Compare(kEnglish, u"apple", u"Banana"), CSTR_LESS_THAN) << "case is ignored for the order";
  EXPECT_EQ(Compare(kEnglish, u"cherry", u"banana"), CSTR_GREATER_THAN);
  EXPECT_EQ(Compare(kEnglish, u"Fox", u"fox"), CSTR_EQUAL) << "case is a tertiary difference";
  EXPECT_EQ(Compare(kEnglish, u"resume", u"r\u00e9sum\u00e9"), CSTR_LESS_THAN) << "accents count";
  EXPECT_EQ(Compare(kEnglish, u"co-op", u"coop"), CSTR_EQUAL) << "punctuation is shifted out";
  EXPECT_EQ(Compare(kJapanese, u"\u30a2", u"\u30ab"), CSTR_LESS_THAN);
  EXPECT_EQ(Compare(kJapanese, u"\uff21", u"A"), CSTR_EQUAL) << "width is ignored";
}

TEST(CompareString, FailsOnNullTextsAndWhenForced) {
  // Zero means failure and differs from the three ordering results, of which CSTR_EQUAL is 2. Code
  // that tests for equality must not compare with 0.
  EXPECT_EQ(CompareStringW(kEnglish, kFlags, nullptr, -1, u"a", -1), 0);
  // Only -1 asks for the terminator to be searched; -2 is refused.
  EXPECT_EQ(CompareStringW(kEnglish, kFlags, u"a", -2, u"a", -1), 0);
  platform::test::FailCompareString(true);
  EXPECT_EQ(Compare(kEnglish, u"a", u"b"), 0);
  // The forced failure stays on until cleared, and the last comparison confirms that normal
  // results are back.
  platform::test::FailCompareString(false);
  EXPECT_EQ(Compare(kEnglish, u"a", u"b"), CSTR_LESS_THAN);
}

}  // namespace
}  // namespace compare_string_test
