// Comparing FILETIME values (100 ns ticks since 1601).
#pragma once

#include "platform/types.h"

// -1 when a is earlier than b, 0 when equal, 1 when later.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
