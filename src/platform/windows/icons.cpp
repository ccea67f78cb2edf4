// The icons of the layer, drawn at the size asked for from their shapes (icon_shapes.cpp),
// anti-aliased by 4 x 4 samples per pixel.
#include "platform/windows/icons.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/windows/bitmap_resources.h"
#include "platform/windows/icon_shapes.h"
#include "platform/windows/window.h"

namespace {
// Turns icon ids into pictures held in one process-wide table and hands out handles to them. A
// load goes from the id to a colour function, which is sampled into an A8R8G8B8 picture and
// stored; readers later find that picture by its handle and copy it out. One mutex guards both the
// owning map and the index of shared icons, so loads, reads and destruction may come from
// different threads. A shared icon is kept once per name and size and survives DestroyIcon, which
// keeps the handles in that index valid.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool shared = false;
};

struct Icons {
  std::mutex mutex;
  std::map<HICON, std::unique_ptr<Icon>> icons;
  std::map<std::tuple<ULONG_PTR, int, int>, HICON> shared;  // by resource and size
};
Icons& icons() {
  static Icons value;
  return value;
}

using Shape = std::function<std::uint32_t(double, double)>;

// Averages 16 samples per pixel, each colour weighted by its alpha so that transparent samples do
// not darken an edge. Dividing by the summed alpha gives straight alpha back: with 8 opaque
// samples of red 200, a is 2040 and red is 1600, so the pixel gets alpha 127 and red 1600 * 255 /
// 2040 = 200.
std::unique_ptr<Icon> Draw(int width, int height, const Shape& shape) {
  auto icon = std::make_unique<Icon>();
  icon->width = width;
  icon->height = height;
  icon->pixels.resize(static_cast<std::size_t>(width) * height);
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      unsigned a = 0, red = 0, green = 0, blue = 0;
      for (int s = 0; s < 16; ++s) {
        // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel each way, then scale to the
        // unit square.
        const std::uint32_t c = shape((px + (s % 4 + 0.5) / 4) / width, (py + (s / 4 + 0.5) / 4) / height);
        const unsigned alpha = c >> 24;
        a += alpha;
        red += ((c >> 16) & 0xFF) * alpha / 255;
        green += ((c >> 8) & 0xFF) * alpha / 255;
        blue += (c & 0xFF) * alpha / 255;
      }
      const unsigned alpha = a / 16;
      // A wholly transparent pixel has no colour to recover, and dividing by its alpha sum would
      // divide by zero.
      auto straight = [a](unsigned sum) { return a ? std::min(255u, sum * 255 / a) : 0u; };
      icon->pixels[static_cast<std::size_t>(py) * width + px] =
          (alpha << 24) | (straight(red) << 16) | (straight(green) << 8) | straight(blue);
    }
  return icon;
}

// The caller holds the mutex. The picture's heap address is its handle, so it is read before the
// pointer moves into the map.
HICON Add(std::unique_ptr<Icon> icon) {
  auto& all = icons();
  const HICON handle = reinterpret_cast<HICON>(icon.get());
  all.icons[handle] = std::move(icon);
  return handle;
}

// The shape of an icon resource, or none.
Shape ShapeOf(LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  if (id == kProgramIconId || id == kIconApplication) return platform::win::ProgramIconAt;
  if (id == kDisguiseIconId) return platform::win::DisguiseIconAt;
  if (id < kIconError || id > kIconInformation) return nullptr;
  return [id](double x, double y) { return platform::win::SystemIconAt(id, x, y); };
}

HICON Make(LPCWSTR name, int width, int height, bool shared) {
  const Shape shape = ShapeOf(name);
  if (!shape || width <= 0 || height <= 0 || width > 256 || height > 256) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto& all = icons();
  // Held through the drawing, so two threads asking for the same shared icon cannot both miss it
  // and draw it twice.
  std::lock_guard lock(all.mutex);
  if (shared) {
    const auto key = std::tuple{reinterpret_cast<ULONG_PTR>(name), width, height};
    const auto found = all.shared.find(key);
    if (found != all.shared.end()) return found->second;
  }
  auto icon = Draw(width, height, shape);
  icon->shared = shared;
  const HICON handle = Add(std::move(icon));
  if (shared) all.shared[{reinterpret_cast<ULONG_PTR>(name), width, height}] = handle;
  return handle;
}
}  // namespace

HICON LoadIconW(HINSTANCE, LPCWSTR name) { return Make(name, 32, 32, true); }

HANDLE LoadImageW(HINSTANCE, LPCWSTR name, UINT type, int width, int height, UINT flags) {
  if (type == IMAGE_BITMAP && !(flags & LR_LOADFROMFILE))
    return reinterpret_cast<HANDLE>(platform::win::LoadBitmapResource(name, width, height));
  if (type != IMAGE_ICON || (flags & LR_LOADFROMFILE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (width == 0) width = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : 32;
  if (height == 0) height = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : 32;
  return reinterpret_cast<HANDLE>(Make(name, width, height, (flags & LR_SHARED) != 0));
}

BOOL DestroyIcon(HICON handle) {
  auto& all = icons();
  std::lock_guard lock(all.mutex);
  const auto found = all.icons.find(handle);
  if (found == all.icons.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!found->second->shared) all.icons.erase(found);
  return TRUE;
}

namespace platform {
// The picture is copied under the lock, so the caller's pixels outlive the icon. On failure the
// outputs keep their old values.
bool IconPixels(HICON handle, int& width, int& height, std::vector<std::uint32_t>& pixels) {
  auto& all = icons();
  std::lock_guard lock(all.mutex);
  const auto found = all.icons.find(handle);
  if (found == all.icons.end()) return false;
  width = found->second->width;
  height = found->second->height;
  pixels = found->second->pixels;
  return true;
}
}  // namespace platform

namespace platform::test {
int LiveIconCount() {
  auto& all = icons();
  std::lock_guard lock(all.mutex);
  return static_cast<int>(all.icons.size());
}
}  // namespace platform::test
