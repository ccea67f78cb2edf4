// The start-up log header.
#include "shell/start_up/log_header.h"

#include "platform/datetime.h"
#include "platform/format.h"
#include "tlib/sys/log.h"
#include "tlib/sys/system_helpers.h"

namespace tovrane::shell {
std::u16string FormatTimeLine(const SYSTEMTIME& t, bool zone_known, LONG offset_minutes) {
  if (!zone_known)
    return platform::Format(u"Time:            %04d-%02d-%02dT%02d:%02d:%02dZ", t.wYear, t.wMonth, t.wDay, t.wHour,
                            t.wMinute, t.wSecond);
  const LONG magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  return platform::Format(u"Time:            %04d-%02d-%02dT%02d:%02d:%02d%+03d:%02d", t.wYear, t.wMonth, t.wDay,
                          t.wHour, t.wMinute, t.wSecond, offset_minutes / 60, magnitude % 60);
}

void WriteLogHeader() {
  TIME_ZONE_INFORMATION zone;
  const DWORD zone_id = GetTimeZoneInformation(&zone);
  SYSTEMTIME time;
  std::u16string line;
  if (zone_id == TIME_ZONE_ID_INVALID) {
    GetSystemTime(&time);
    line = FormatTimeLine(time, false, 0);
  } else {
    GetLocalTime(&time);
    const LONG bias = zone.Bias + (zone_id == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
    line = FormatTimeLine(time, true, -bias);
  }
  LogPrintfW(u"%s", line.c_str());
  LogPrintfW(u"ExecutePath:     %s", GetProgramFolder());
}
}  // namespace tovrane::shell
