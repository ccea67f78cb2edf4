// Dates and times from the C library (tests set TZ): SYSTEMTIME, FILETIME and the time zone.
#pragma once

#include "platform/kernel/types.h"

struct TIME_ZONE_INFORMATION {
  LONG Bias;  // minutes; UTC = local time + bias
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTimeAsFileTime(FILETIME* time);
// The zone in force now: daylight time is reported with DaylightBias -60.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone);
BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time);
BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, FILETIME* file_time);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
// -1, 0 or 1.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

namespace platform::test {
// Stops the clock of GetSystemTime, GetLocalTime and GetSystemTimeAsFileTime at this moment;
// null lets it run again.
void FixSystemTime(const FILETIME* utc);
}  // namespace platform::test
