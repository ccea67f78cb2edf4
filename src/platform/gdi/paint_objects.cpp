// Bitmaps: objects in a table of their own under its lock.
#include "platform/gdi/paint_objects.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::gdi {
namespace {

// Keeps bitmaps in a process-wide table that owns them, keyed by their own address, which also
// serves as the handle. A handle is looked up and never dereferenced, so a stale or foreign one is
// simply not found. The functions take the table's lock for each access.
struct BitmapObject {
  int width, height;
  std::vector<std::uint32_t> pixels;
};

struct Bitmaps {
  std::mutex lock;
  std::map<const void*, std::unique_ptr<BitmapObject>> table;
};
Bitmaps& TheBitmaps() {
  static Bitmaps bitmaps;
  return bitmaps;
}

}  // namespace

HBITMAP NewBitmap(int width, int height, std::vector<std::uint32_t> pixels) {
  // Widening before the multiplication keeps large sizes from overflowing int.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return nullptr;
  auto object = std::make_unique<BitmapObject>(BitmapObject{width, height, std::move(pixels)});
  Bitmaps& bitmaps = TheBitmaps();
  std::lock_guard guard(bitmaps.lock);
  // The address is read before the move empties the pointer.
  const void* const handle = object.get();
  bitmaps.table.emplace(handle, std::move(object));
  return reinterpret_cast<HBITMAP>(const_cast<void*>(handle));
}

bool BitmapPixels(HBITMAP bitmap, int& width, int& height, std::vector<std::uint32_t>& pixels) {
  Bitmaps& bitmaps = TheBitmaps();
  std::lock_guard guard(bitmaps.lock);
  const auto it = bitmaps.table.find(bitmap);
  if (it == bitmaps.table.end()) return false;
  width = it->second->width;
  height = it->second->height;
  // The pixels are copied under the lock, so the caller's copy survives a later deletion.
  pixels = it->second->pixels;
  return true;
}

bool DeleteBitmapObject(HGDIOBJ object) {
  Bitmaps& bitmaps = TheBitmaps();
  std::lock_guard guard(bitmaps.lock);
  return bitmaps.table.erase(object) != 0;
}

}  // namespace platform::gdi
