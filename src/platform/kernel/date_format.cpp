// Date and time texts through ICU's date formatter. The SYSTEMTIME's fields are formatted in
// the UTC zone so that no zone rule moves them.
#include "platform/kernel/date_format.h"

#include <unicode/udat.h>
#include <unicode/ucal.h>
#include <unicode/uloc.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/kernel/datetime.h"
#include "platform/kernel/locale.h"

namespace {

// Writes a date or a time of day as text and hands it over under the Win32 size rules. Both public
// functions take the same path: Prepare picks and checks the time, IcuText formats it, the
// built-in pattern steps in when IcuText gives back nothing, and Deliver measures or copies the
// result. An empty string is therefore the sign of failure between these steps, and an ICU error
// is not reported to the caller. Calls share built_in_forced, which is atomic, so it may be
// switched while other threads format.
std::atomic<bool> built_in_forced{false};

std::string IcuLocaleOf(LCID locale) {
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0) locale = GetThreadLocale();
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode error = U_ZERO_ERROR;
  // One char less than the array is offered, so the zeroed last char still ends the string if ICU
  // fills the space without a terminator.
  uloc_getLocaleForLCID(locale, name, sizeof name - 1, &error);
  return U_SUCCESS(error) ? std::string(name) : std::string();
}

// The moment whose UTC fields are the SYSTEMTIME's, in ICU milliseconds.
bool MomentOf(const SYSTEMTIME& time, UDate* moment) {
  UErrorCode error = U_ZERO_ERROR;
  UCalendar* calendar = ucal_open(u"UTC", -1, "en_US", UCAL_GREGORIAN, &error);
  if (U_FAILURE(error)) return false;
  // A fresh calendar holds the current time, and ucal_setDateTime leaves the milliseconds alone,
  // so they are cleared first.
  ucal_clear(calendar);
  // ICU counts months from 0: wMonth 3 goes in as 2.
  ucal_setDateTime(calendar, time.wYear, time.wMonth - 1, time.wDay, time.wHour, time.wMinute, time.wSecond, &error);
  *moment = ucal_getMillis(calendar, &error);
  ucal_close(calendar);
  return U_SUCCESS(error);
}

std::u16string IcuText(UDateFormatStyle time_style, UDateFormatStyle date_style, const std::string& locale,
                       const SYSTEMTIME& time) {
  if (built_in_forced.load() || locale.empty()) return {};
  UDate moment = 0;
  if (!MomentOf(time, &moment)) return {};
  UErrorCode error = U_ZERO_ERROR;
  UDateFormat* format = udat_open(time_style, date_style, locale.c_str(), u"UTC", -1, nullptr, 0, &error);
  if (U_FAILURE(error)) return {};
  UChar text[128] = {};
  const int32_t length = udat_format(format, moment, text, 127, nullptr, &error);
  udat_close(format);
  // Text that does not fit 127 units comes back as an ICU error and falls to the built-in pattern.
  if (U_FAILURE(error) || length <= 0 || length > 127) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length));
}

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string BuiltInDate(const SYSTEMTIME& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u/%02u/%02u", t.wYear, t.wMonth, t.wDay);
  return Ascii(text);
}

std::u16string BuiltInTime(const SYSTEMTIME& t, bool seconds) {
  char text[32];
  if (seconds) std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
  else std::snprintf(text, sizeof text, "%02u:%02u", t.wHour, t.wMinute);
  return Ascii(text);
}

bool ValidTime(const SYSTEMTIME& t) {
  return t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 && t.wHour < 24 && t.wMinute < 60 &&
         t.wSecond < 60;
}

int Deliver(const std::u16string& text, LPWSTR out, int capacity) {
  const int needed = static_cast<int>(text.size()) + 1;
  // The size query comes before the check of out, so a null buffer is accepted here. For
  // "2024/03/07" the answer is 11: 10 units and the terminator.
  if (capacity == 0) return needed;
  if (!out || capacity < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (capacity < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(out, text.size());
  out[text.size()] = 0;
  return needed;
}

// The time to write, or false (with the error set) for a call this layer refuses.
bool Prepare(const SYSTEMTIME* given, LPCWSTR format, SYSTEMTIME* time) {
  if (format) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (given) *time = *given;
  else GetLocalTime(time);
  if (!ValidTime(*time)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int capacity) {
  SYSTEMTIME time{};
  if (!Prepare(date, format, &time)) return 0;
  // DATE_LONGDATE wins when both date flags are set; without it the date is short.
  const UDateFormatStyle style = (flags & DATE_LONGDATE) ? UDAT_LONG : UDAT_SHORT;
  std::u16string text = IcuText(UDAT_NONE, style, IcuLocaleOf(locale), time);
  if (text.empty()) text = BuiltInDate(time);
  return Deliver(text, out, capacity);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time_given, LPCWSTR format, LPWSTR out, int capacity) {
  SYSTEMTIME time{};
  if (!Prepare(time_given, format, &time)) return 0;
  const bool seconds = !(flags & TIME_NOSECONDS);
  std::u16string text = IcuText(seconds ? UDAT_MEDIUM : UDAT_SHORT, UDAT_NONE, IcuLocaleOf(locale), time);
  if (text.empty()) text = BuiltInTime(time, seconds);
  return Deliver(text, out, capacity);
}

void platform::test::ForceBuiltInDateFormats(bool forced) { built_in_forced.store(forced); }
