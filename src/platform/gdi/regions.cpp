// Rectangular regions: one table under its own lock, keyed by the handle's address.
#include "platform/gdi/regions.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace platform::gdi {
namespace {

// Stores rectangles behind region handles, where a handle is the object's address and is used
// purely as a lookup key. CreateRectRgn adds an entry, the accessors change it under the table's
// lock, and DeleteRegionObject removes it unless a window has taken it.
struct RegionObject {
  RECT rect{};
  bool taken = false;  // a window's region
};

struct Regions {
  std::mutex lock;
  std::map<const void*, std::unique_ptr<RegionObject>> table;
};

Regions& TheRegions() {
  static Regions regions;
  return regions;
}

// The caller must hold the lock and stop using the pointer once it is released, as another thread
// could then delete the object.
RegionObject* Find(Regions& regions, const void* handle) {
  const auto it = regions.table.find(handle);
  return it == regions.table.end() ? nullptr : it->second.get();
}

// Swapped edges are put in order: left 10 and right 4 become 4 and 10. GetRgnBox relies on this
// when it tests for emptiness.
RECT Normalised(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

}  // namespace

bool RegionRect(HRGN region, RECT& rect) {
  Regions& regions = TheRegions();
  std::lock_guard guard(regions.lock);
  const RegionObject* const object = Find(regions, region);
  if (!object) return false;
  rect = object->rect;
  return true;
}

bool SetRegionRect(HRGN region, const RECT& rect) {
  Regions& regions = TheRegions();
  std::lock_guard guard(regions.lock);
  RegionObject* const object = Find(regions, region);
  if (!object) return false;
  object->rect = Normalised(rect);
  return true;
}

bool SetRegionTaken(HRGN region, const bool taken) {
  Regions& regions = TheRegions();
  std::lock_guard guard(regions.lock);
  RegionObject* const object = Find(regions, region);
  // Taking a region twice fails, while letting go of one that is not taken succeeds.
  if (!object || (taken && object->taken)) return false;
  object->taken = taken;
  return true;
}

int DeleteRegionObject(HGDIOBJ handle) {
  Regions& regions = TheRegions();
  std::lock_guard guard(regions.lock);
  const auto it = regions.table.find(handle);
  if (it == regions.table.end()) return 0;
  // A taken region stays in the table; SetRegionTaken must release it before it can be deleted.
  if (it->second->taken) return -1;
  regions.table.erase(it);
  return 1;
}

}  // namespace platform::gdi

HRGN CreateRectRgn(const int left, const int top, const int right, const int bottom) {
  using namespace platform::gdi;
  auto object = std::make_unique<RegionObject>();
  object->rect = Normalised(RECT{left, top, right, bottom});
  Regions& regions = TheRegions();
  std::lock_guard guard(regions.lock);
  const void* const handle = object.get();
  regions.table.emplace(handle, std::move(object));
  return reinterpret_cast<HRGN>(const_cast<void*>(handle));
}

int GetRgnBox(HRGN region, RECT* const rect) {
  RECT box{};
  if (!rect || !platform::gdi::RegionRect(region, box)) return RGN_ERROR;
  *rect = box;
  // A rectangle with no width or no height is still a valid region, but it is reported as empty.
  return box.left == box.right || box.top == box.bottom ? NULLREGION : SIMPLEREGION;
}
