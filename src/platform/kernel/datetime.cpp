// Dates and times over the C library's clock and time-zone rules.
#include "platform/kernel/datetime.h"

#include <atomic>
#include <chrono>
#include <ctime>

#include "platform/kernel/host_errors.h"

namespace {
// Converts between FILETIME ticks, SYSTEMTIME fields and the host's local time. The conversions
// pass through a signed count of 100 ns ticks: now_ticks supplies the present moment, ticks_of and
// file_time_of join and split the two halves, and gmtime_r and timegm break up or rebuild the
// calendar fields. FILETIME counts from 1601 and the C library from 1970, so kEpochDifference is
// taken off or added at that border. The shared state is fixed_ticks, which is atomic and read
// anew at each clock call.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kEpochDifference = 116444736000000000;

std::int64_t ticks_of(const FILETIME& time) {
  // Widened before the shift, since shifting a 32-bit DWORD by 32 is undefined.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}
FILETIME file_time_of(std::int64_t ticks) {
  const auto value = static_cast<std::uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

// A fixed moment set by a test, or -1 for the system's clock.
std::atomic<std::int64_t> fixed_ticks{-1};

std::int64_t now_ticks() {
  if (const std::int64_t fixed = fixed_ticks.load(); fixed >= 0) return fixed;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() / 100 + kEpochDifference;
}

// std::tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024 and 1.
void fill(const std::tm& parts, int milliseconds, SYSTEMTIME* out) {
  out->wYear = static_cast<WORD>(parts.tm_year + 1900);
  out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  out->wDay = static_cast<WORD>(parts.tm_mday);
  out->wHour = static_cast<WORD>(parts.tm_hour);
  out->wMinute = static_cast<WORD>(parts.tm_min);
  out->wSecond = static_cast<WORD>(parts.tm_sec);
  out->wMilliseconds = static_cast<WORD>(milliseconds);
}

// Seconds east of UTC at a moment, and whether daylight time is in force then.
long utc_offset(std::time_t moment, bool* daylight) {
  std::tm local{};
  localtime_r(&moment, &local);
  if (daylight) *daylight = local.tm_isdst > 0;
  return local.tm_gmtoff;
}
}  // namespace

void GetSystemTime(SYSTEMTIME* time) {
  const FILETIME now = file_time_of(now_ticks());
  FileTimeToSystemTime(&now, time);
}

// The ticks are moved by the zone offset first and then split as if they were UTC, so
// FileTimeToSystemTime serves both clocks.
void GetLocalTime(SYSTEMTIME* time) {
  const FILETIME now = file_time_of(now_ticks());
  FILETIME local;
  FileTimeToLocalFileTime(&now, &local);
  FileTimeToSystemTime(&local, time);
}

void GetSystemTimeAsFileTime(FILETIME* time) { *time = file_time_of(now_ticks()); }

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone) {
  if (!zone) return TIME_ZONE_ID_INVALID;
  *zone = TIME_ZONE_INFORMATION{};
  bool daylight = false;
  // Asks the system clock itself, so a moment fixed by a test does not change the zone reported.
  const long offset_minutes = utc_offset(std::time(nullptr), &daylight) / 60;
  zone->DaylightBias = -60;
  // Bias leaves daylight time out: at four hours behind UTC in summer the offset is -240 and Bias
  // is 240 + 60 = 300, which DaylightBias brings back to 240.
  zone->Bias = static_cast<LONG>(-offset_minutes + (daylight ? 60 : 0));
  return daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time) {
  if (!file_time || !system_time) return FALSE;
  const std::int64_t ticks = ticks_of(*file_time) - kEpochDifference;
  std::int64_t seconds = ticks / kTicksPerSecond;
  std::int64_t rest = ticks % kTicksPerSecond;
  // Division rounds toward zero, so a moment before 1970 is moved down a second: -1 tick gives
  // second -1 and rest 9,999,999, which is 23:59:59.999.
  if (rest < 0) rest += kTicksPerSecond, --seconds;
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (!gmtime_r(&moment, &parts)) return FALSE;
  fill(parts, static_cast<int>(rest / 10'000), system_time);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, FILETIME* file_time) {
  if (!system_time || !file_time || system_time->wMonth < 1 || system_time->wMonth > 12) return FALSE;
  std::tm parts{};
  parts.tm_year = system_time->wYear - 1900;
  parts.tm_mon = system_time->wMonth - 1;
  parts.tm_mday = system_time->wDay;
  parts.tm_hour = system_time->wHour;
  parts.tm_min = system_time->wMinute;
  parts.tm_sec = system_time->wSecond;
  // timegm reads the fields as UTC whatever TZ says, and carries a day or hour beyond its range
  // into the next field.
  const std::time_t seconds = timegm(&parts);
  *file_time = file_time_of(static_cast<std::int64_t>(seconds) * kTicksPerSecond +
                            system_time->wMilliseconds * 10'000LL + kEpochDifference);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) return FALSE;
  const std::int64_t ticks = ticks_of(*utc);
  const auto moment = static_cast<std::time_t>((ticks - kEpochDifference) / kTicksPerSecond);
  *local = file_time_of(ticks + static_cast<std::int64_t>(utc_offset(moment, nullptr)) * kTicksPerSecond);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const auto ta = static_cast<std::uint64_t>(ticks_of(*a)), tb = static_cast<std::uint64_t>(ticks_of(*b));
  return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

namespace platform::test {
void FixSystemTime(const FILETIME* utc) { fixed_ticks.store(utc ? ticks_of(*utc) : -1); }
}  // namespace platform::test
