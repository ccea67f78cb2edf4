// GetDateFormatW and GetTimeFormatW: a date or a time of day written the way the language's
// locale writes it (ICU's short date and medium time), with a fixed built-in pattern when ICU
// cannot format for that locale.
#pragma once

#include "platform/kernel/types.h"

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr DWORD DATE_SHORTDATE = 0x1;
constexpr DWORD DATE_LONGDATE = 0x2;
constexpr DWORD TIME_NOSECONDS = 0x2;

// The SYSTEMTIME is written as it is (no zone conversion); null means the local time now.
// LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT stand for the thread locale, which start-up sets
// to the language's. Picture strings (`format`) are not supported: 0 with
// ERROR_INVALID_PARAMETER. Returns the units written with the terminator; with capacity 0 the
// units needed; 0 with ERROR_INSUFFICIENT_BUFFER when the text does not fit.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int capacity);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity);

namespace platform::test {
// While set, the built-in patterns ("yyyy/MM/dd", "HH:mm:ss", "HH:mm") are used as if ICU could
// not format.
void ForceBuiltInDateFormats(bool forced);
}  // namespace platform::test
