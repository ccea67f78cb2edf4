// The lines of the log header written at start-up.
#pragma once

#include <string>

#include "platform/types.h"

namespace tovrane::shell {
// "Time:" with the local time and its offset from UTC ("+05:30"), or with the UTC time and
// "Z" when the time zone is unknown.
std::u16string FormatTimeLine(const SYSTEMTIME& time, bool zone_known, LONG offset_minutes);
// Writes the header lines whose sources exist: "Time:" and "ExecutePath:".
void WriteLogHeader();
}  // namespace tovrane::shell
