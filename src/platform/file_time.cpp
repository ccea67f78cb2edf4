// CompareFileTime on the 64-bit tick counts.
#include "platform/file_time.h"

namespace {
// Joins the halves of a FILETIME into one unsigned 64-bit count, so that CompareFileTime orders
// two plain numbers.
ULONGLONG Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
}  // namespace

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const ULONGLONG left = Ticks(*a), right = Ticks(*b);
  return left < right ? -1 : left > right ? 1 : 0;
}
