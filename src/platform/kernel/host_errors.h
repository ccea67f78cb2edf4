// Inside the platform layer: host error numbers and times in their Windows shapes.
#pragma once

#include <ctime>

#include "platform/kernel/types.h"

namespace platform {
// The Win32 error number for a host errno value.
DWORD Win32ErrorFromErrno(int error);
// Sets the last error from errno (optionally refining "not found" into "path not found").
void SetLastErrorFromErrno(int error);
// FILETIME (100 ns since 1601-01-01 UTC) from and to host time.
FILETIME FileTimeFromTimespec(const timespec& time);
timespec TimespecFromFileTime(const FILETIME& time);
}  // namespace platform
