// The device-layer lock and the four live sets it guards.
#include "device/d3d/live_set.h"

#include <algorithm>
#include <unordered_set>

#include "device/d3d/device_lock.h"

namespace tovrane {

// Supplies the device lock and, under it, one set of object pointers for each D3DLiveKind. Objects
// join and leave through LiveSetAdd and LiveSetRemove, and walkers take a snapshot. The sets don't
// own their objects. The critical section is built on first use and is not freed, so it stays
// usable during static destruction.
CRITICAL_SECTION* GetDeviceLock() {
  static CRITICAL_SECTION* const section = [] {
    auto* created = new CRITICAL_SECTION;
    InitializeCriticalSection(created);
    return created;
  }();
  return section;
}

namespace {
std::unordered_set<D3DLiveObject*>& SetOf(const D3DLiveKind kind) {
  // Built on first use, so objects made during static initialization can register too.
  static std::unordered_set<D3DLiveObject*> sets[D3DLiveKindCount];
  return sets[static_cast<int>(kind)];
}
}  // namespace

void LiveSetAdd(const D3DLiveKind kind, D3DLiveObject* const object) {
  const DeviceLockScope lock;
  SetOf(kind).insert(object);
}

void LiveSetRemove(const D3DLiveKind kind, D3DLiveObject* const object) {
  const DeviceLockScope lock;
  SetOf(kind).erase(object);
}

std::vector<D3DLiveObject*> LiveSetSnapshot(const D3DLiveKind kind) {
  const DeviceLockScope lock;
  const auto& set = SetOf(kind);
  // The copy is in no particular order and keeps no object alive; a pointer may have left the set
  // by the time it is reached, which LiveSetContains can tell.
  return {set.begin(), set.end()};
}

bool LiveSetContains(const D3DLiveKind kind, const D3DLiveObject* const object) {
  const DeviceLockScope lock;
  return SetOf(kind).count(const_cast<D3DLiveObject*>(object)) != 0;
}

std::size_t LiveSetSize(const D3DLiveKind kind) {
  const DeviceLockScope lock;
  return SetOf(kind).size();
}

}  // namespace tovrane
