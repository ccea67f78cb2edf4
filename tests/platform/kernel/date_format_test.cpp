// Dates and times as the language's locale writes them, and the built-in patterns.
#include "platform/kernel/date_format.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/locale.h"

namespace {

// The third field is the day of the week, so this is Monday 14 December 2026, 15:04:05. An
// afternoon hour tells 12-hour from 24-hour output.
constexpr SYSTEMTIME kAfternoon{2026, 12, 1, 14, 15, 4, 5, 0};

class DateFormat : public ::testing::Test {
 protected:
  // Both settings outlast a test, so they are undone here even when an ASSERT ends it early.
  void TearDown() override {
    SetThreadLocale(0);
    platform::test::ForceBuiltInDateFormats(false);
  }
  static std::u16string Date(LCID locale, DWORD flags = DATE_SHORTDATE) {
    WCHAR text[64] = {};
    // The marker text keeps a failed call from looking like an empty result.
    return GetDateFormatW(locale, flags, &kAfternoon, nullptr, text, 64) > 0 ? text : u"<failed>";
  }
  static std::u16string Time(LCID locale, DWORD flags = 0) {
    WCHAR text[64] = {};
    return GetTimeFormatW(locale, flags, &kAfternoon, nullptr, text, 64) > 0 ? text : u"<failed>";
  }
};

TEST_F(DateFormat, ShortDateAndMediumTimeOfTheLocale) {
  EXPECT_EQ(Date(0x0411), u"2026/12/14");
  EXPECT_EQ(Time(0x0411), u"15:04:05");
  EXPECT_EQ(Date(0x0409), u"12/14/26");
  // A narrow no-break space, U+202F, stands before PM; an ordinary space would not match.
  EXPECT_EQ(Time(0x0409), u"3:04:05\u202FPM");
  EXPECT_EQ(Time(0x0409, TIME_NOSECONDS), u"3:04\u202FPM");
}

TEST_F(DateFormat, TheUserDefaultIsTheThreadLocaleTheLanguageSet) {
  SetThreadLocale(0x0411);
  EXPECT_EQ(Date(LOCALE_USER_DEFAULT), u"2026/12/14");
  EXPECT_EQ(Time(LOCALE_USER_DEFAULT), u"15:04:05");
}

TEST_F(DateFormat, WithoutIcuTheBuiltInPatternsAreUsed) {
  platform::test::ForceBuiltInDateFormats(true);
  EXPECT_EQ(Date(0x0409), u"2026/12/14");
  EXPECT_EQ(Time(0x0409), u"15:04:05");
  EXPECT_EQ(Time(0x0409, TIME_NOSECONDS), u"15:04");
}

TEST_F(DateFormat, SizesBuffersAndRefusals) {
  // The measured size includes the terminator: ten characters plus one.
  EXPECT_EQ(GetDateFormatW(0x0411, DATE_SHORTDATE, &kAfternoon, nullptr, nullptr, 0), 11);
  WCHAR small[4] = {};
  EXPECT_EQ(GetDateFormatW(0x0411, DATE_SHORTDATE, &kAfternoon, nullptr, small, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  WCHAR text[32] = {};
  // A caller's own picture string is refused.
  EXPECT_EQ(GetDateFormatW(0x0411, 0, &kAfternoon, u"yyyy", text, 32), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SYSTEMTIME bad = kAfternoon;
  // The month is validated even though only the time is formatted.
  bad.wMonth = 13;
  EXPECT_EQ(GetTimeFormatW(0x0411, 0, &bad, nullptr, text, 32), 0);
}

}  // namespace
