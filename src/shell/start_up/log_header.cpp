// The start-up log header.
#include "shell/start_up/log_header.h"

#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/kernel/datetime.h"
#include "platform/kernel/format.h"
#include "platform/kernel/version_info.h"
#include "tlib/files/file_names.h"
#include "tlib/language/localize.h"
#include "tlib/sys/log.h"
#include "tlib/sys/product_info.h"
#include "tlib/sys/system_helpers.h"

namespace tovrane::shell {
// Builds the opening lines of the log. WriteLogHeader does the asking: it fetches the version
// block, the clock and time zone, the paths and the language information, then logs them in that
// order. FormatProductLine and FormatTimeLine work from their arguments alone, so the same input
// gives the same text.
std::u16string FormatProductLine(const std::u16string& product, const VS_FIXEDFILEINFO* version,
                                 const std::u16string& suffix) {
  // The upper 16 bits hold the major number and the lower 16 the minor: 0x00010002 prints as
  // "1.02".
  const DWORD high = version ? version->dwProductVersionMS : 0;
  const DWORD build = version ? version->dwProductVersionLS >> 16 : 0;
  // Build 1 gives "a", build 3 gives "c" and build 26 gives "z".
  const WCHAR letter = build == 0 ? u' ' : static_cast<WCHAR>(u'a' + build - 1);
  return platform::Format(u"Product:         %s%s%s Ver.%d.%02d%c%s", product.c_str(), u"", u"",
                          static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF), letter, suffix.c_str());
}

std::u16string FormatTimeLine(const SYSTEMTIME& t, bool zone_known, LONG offset_minutes) {
  if (!zone_known)
    return platform::Format(u"Time:            %04d-%02d-%02dT%02d:%02d:%02dZ", t.wYear, t.wMonth, t.wDay, t.wHour,
                            t.wMinute, t.wSecond);
  // The sign comes from the whole offset: -30 minutes has no whole hour to carry it.
  const WCHAR sign = offset_minutes < 0 ? u'-' : u'+';
  // Division and remainder need a positive number, or both parts would print a minus of their own:
  // -330 becomes "-", 330 / 60 = 5 and 330 % 60 = 30, so "-05:30".
  const LONG magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  return platform::Format(u"Time:            %04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.wYear, t.wMonth, t.wDay,
                          t.wHour, t.wMinute, t.wSecond, sign, static_cast<int>(magnitude / 60),
                          static_cast<int>(magnitude % 60));
}

namespace {
// A heading, one indented line per message and an empty line; nothing without messages.
void WriteLocalizeProblems(const WCHAR* heading, const std::vector<std::string>& messages) {
  if (messages.empty()) return;
  LogPrintfW(u"%s", heading);
  for (const std::string& message : messages) LogPrintfW(u"       %S", message.c_str());
  LogPrintfW(u"");
}
}  // namespace

void WriteLogHeader() {
  LogPrintfW(u"%s", FormatProductLine(GetProductInfoString(), GetFileVersionInfoCached(), GetVersionSuffix()).c_str());
  TIME_ZONE_INFORMATION zone;
  const DWORD zone_id = GetTimeZoneInformation(&zone);
  SYSTEMTIME time;
  std::u16string line;
  // Without a known zone the bias cannot be used, but the UTC clock needs none.
  if (zone_id == TIME_ZONE_ID_INVALID) {
    GetSystemTime(&time);
    line = FormatTimeLine(time, false, 0);
  } else {
    GetLocalTime(&time);
    // Windows counts the bias as the minutes to add to local time to reach UTC, so its sign is
    // turned for the log. Bias -60 with DaylightBias -60 sums to -120 and prints as "+02:00".
    const LONG bias = zone.Bias + (zone_id == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
    line = FormatTimeLine(time, true, -bias);
  }
  LogPrintfW(u"%s", line.c_str());
  LogPrintfW(u"ExecutePath:     %s", platform::DisplayPath(GetProgramFolder()).c_str());
  LogPrintfW(u"WritePath:       %s", platform::DisplayPath(CreateUserFileName(UserFileNames, 0, u"")).c_str());
  LogPrintfW(u"LogPath:         %s", platform::DisplayPath(GetLogFilePath()).c_str());
  LogPrintfW(u"Locale           %S", get_localize_info().locale_name.c_str());
  WriteLocalizeProblems(u"\nError: Localize information load error.", get_localize_info().errors);
  WriteLocalizeProblems(u"\nWarning: Localize information load warning.", get_localize_info().warnings);
}
}  // namespace tovrane::shell
