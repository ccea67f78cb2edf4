// The lines of the log header written at start-up.
#pragma once

#include <string>

#include "platform/kernel/types.h"

struct VS_FIXEDFILEINFO;

namespace tovrane::shell {
// "Product:" with the product string, the product version (major.minor with two digits and a
// letter for the build, a space for build 0; 0.00 without a version block) and the suffix.
std::u16string FormatProductLine(const std::u16string& product, const VS_FIXEDFILEINFO* version,
                                 const std::u16string& suffix);
// "Time:" with the local time and its offset from UTC ("+05:30"), or with the UTC time and
// "Z" when the time zone is unknown.
std::u16string FormatTimeLine(const SYSTEMTIME& time, bool zone_known, LONG offset_minutes);
// Writes the header lines whose sources exist: "Product:", "Time:", "ExecutePath:",
// "WritePath:", "LogPath:" and "Locale", then the language information's errors and warnings,
// each kind as a block under its own heading.
void WriteLogHeader();
}  // namespace tovrane::shell
