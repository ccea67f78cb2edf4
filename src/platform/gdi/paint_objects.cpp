// Solid brushes and bitmaps: objects in a table of their own under its lock.
#include "platform/gdi/paint_objects.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::gdi {
namespace {

struct BrushObject {
  COLORREF colour;
};
struct BitmapObject {
  int width, height;
  std::vector<std::uint32_t> pixels;
};

struct PaintObjects {
  std::mutex lock;
  std::map<const void*, std::unique_ptr<BrushObject>> brushes;
  std::map<const void*, std::unique_ptr<BitmapObject>> bitmaps;
};
PaintObjects& Objects() {
  static PaintObjects objects;
  return objects;
}

}  // namespace

bool BrushColor(HBRUSH brush, COLORREF& colour) {
  PaintObjects& objects = Objects();
  std::lock_guard guard(objects.lock);
  const auto it = objects.brushes.find(brush);
  if (it == objects.brushes.end()) return false;
  colour = it->second->colour;
  return true;
}

HBITMAP NewBitmap(int width, int height, std::vector<std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return nullptr;
  auto object = std::make_unique<BitmapObject>(BitmapObject{width, height, std::move(pixels)});
  PaintObjects& objects = Objects();
  std::lock_guard guard(objects.lock);
  const void* const handle = object.get();
  objects.bitmaps.emplace(handle, std::move(object));
  return reinterpret_cast<HBITMAP>(const_cast<void*>(handle));
}

bool BitmapPixels(HBITMAP bitmap, int& width, int& height, std::vector<std::uint32_t>& pixels) {
  PaintObjects& objects = Objects();
  std::lock_guard guard(objects.lock);
  const auto it = objects.bitmaps.find(bitmap);
  if (it == objects.bitmaps.end()) return false;
  width = it->second->width;
  height = it->second->height;
  pixels = it->second->pixels;
  return true;
}

int DeletePaintObject(HGDIOBJ object) {
  PaintObjects& objects = Objects();
  std::lock_guard guard(objects.lock);
  return objects.brushes.erase(object) + objects.bitmaps.erase(object) > 0 ? 1 : 0;
}

}  // namespace platform::gdi

HBRUSH CreateSolidBrush(COLORREF colour) {
  using namespace platform::gdi;
  auto object = std::make_unique<BrushObject>(BrushObject{colour & 0xFFFFFF});
  PaintObjects& objects = Objects();
  std::lock_guard guard(objects.lock);
  const void* const handle = object.get();
  objects.brushes.emplace(handle, std::move(object));
  return reinterpret_cast<HBRUSH>(const_cast<void*>(handle));
}
