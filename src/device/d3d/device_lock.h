// The device-layer lock: one recursive critical section around the device calls of a reset,
// the shutdown, the memory report, the live sets, the texture name map and the image-bytes
// cache. It is taken before the font lock.
#pragma once

#include "platform/kernel/sync.h"

namespace tovrane {

CRITICAL_SECTION* GetDeviceLock();

struct DeviceLockScope {
  DeviceLockScope() { EnterCriticalSection(GetDeviceLock()); }
  ~DeviceLockScope() { LeaveCriticalSection(GetDeviceLock()); }
  DeviceLockScope(const DeviceLockScope&) = delete;
  DeviceLockScope& operator=(const DeviceLockScope&) = delete;
};

}  // namespace tovrane
