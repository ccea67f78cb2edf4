// Dates and times: the time zone from TZ, and FILETIME conversions.
#include "platform/kernel/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {
// Checks the time zone bias, FILETIME conversion and a clock that can be fixed, under zones the
// tests choose themselves. The fixture saves TZ before a test and restores it afterwards, because
// the variable belongs to the whole process. A test calls Use before the time calls, which are
// expected to follow the zone set there.
class TimeZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* current = std::getenv("TZ");
    had_ = current != nullptr;
    // had_ keeps an unset TZ apart from an empty one, so that TearDown can unset it again.
    if (had_) saved_ = current;
  }
  void TearDown() override {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  static void Use(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  bool had_ = false;
  std::string saved_;
};

TEST_F(TimeZone, BiasIsMinutesToAddForUtc) {
  Use("IST-5:30");
  TIME_ZONE_INFORMATION zone;
  EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_STANDARD);
  // POSIX counts offsets west of Greenwich as positive, so this zone lies east; UTC = local + Bias
  // gives -(5 * 60 + 30) = -330.
  EXPECT_EQ(zone.Bias, -330);
  Use("UTC0");
  EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_STANDARD);
  EXPECT_EQ(zone.Bias, 0);
}

TEST_F(TimeZone, LocalFileTimeAddsTheOffset) {
  Use("IST-5:30");
  // 23:45 plus 5:30 is 05:15 the next day, and in the leap year 2020 that day is 1 March.
  const SYSTEMTIME utc{2020, 2, 0, 29, 23, 45, 1, 250};
  FILETIME file, local;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &file));
  ASSERT_TRUE(FileTimeToLocalFileTime(&file, &local));
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&local, &back));
  EXPECT_EQ(back.wYear, 2020);
  EXPECT_EQ(back.wMonth, 3);
  EXPECT_EQ(back.wDay, 1);
  EXPECT_EQ(back.wHour, 5);
  EXPECT_EQ(back.wMinute, 15);
  EXPECT_EQ(back.wMilliseconds, 250);
  EXPECT_EQ(CompareFileTime(&file, &local), -1);
  EXPECT_EQ(CompareFileTime(&file, &file), 0);
}
}  // namespace

namespace {
TEST_F(TimeZone, AFixedMomentStopsTheClockUntilReleased) {
  Use("UTC0");
  SYSTEMTIME moment{2001, 3, 0, 14, 15, 9, 26, 535};
  FILETIME utc{};
  ASSERT_TRUE(SystemTimeToFileTime(&moment, &utc));
  platform::test::FixSystemTime(&utc);
  SYSTEMTIME first{}, second{};
  GetLocalTime(&first);
  GetLocalTime(&second);
  // Released before the checks, so that the last GetLocalTime reads the running clock.
  platform::test::FixSystemTime(nullptr);
  EXPECT_EQ(first.wYear, 2001);
  EXPECT_EQ(first.wHour, 15);
  EXPECT_EQ(first.wSecond, 26);
  EXPECT_EQ(second.wMilliseconds, first.wMilliseconds);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_GT(now.wYear, 2001) << "the clock runs again";
}
}  // namespace
