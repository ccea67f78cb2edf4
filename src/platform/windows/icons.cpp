// The program's icon, drawn at the size asked for: a gold diamond with a dark core on a
// deep blue rounded square, anti-aliased by 4 x 4 samples per pixel.
#include "platform/windows/icons.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "platform/windows/window.h"

namespace {
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool shared = false;
};

struct Icons {
  std::mutex mutex;
  std::map<HICON, std::unique_ptr<Icon>> icons;
  std::map<std::pair<int, int>, HICON> shared;
};
Icons& icons() {
  static Icons value;
  return value;
}

// The colour at a point of the unit square (0..1 in both directions), alpha 0 outside.
std::uint32_t Sample(double x, double y) {
  // Rounded square with corners of radius 0.18.
  const double r = 0.18, dx = std::max({r - x, x - (1 - r), 0.0}), dy = std::max({r - y, y - (1 - r), 0.0});
  if (dx * dx + dy * dy > r * r) return 0;
  const double diamond = std::abs(x - 0.5) + std::abs(y - 0.5);
  if (diamond < 0.14) return 0xFF2A1A05;                                      // core
  if (diamond < 0.34) return y < 0.5 ? 0xFFFFC83D : 0xFFE59E00;              // gold, lit from above
  if (diamond < 0.38) return 0xFF7A5200;                                      // rim
  const unsigned shade = static_cast<unsigned>(0x40 + 0x30 * (1 - y));         // deep blue, lighter at the top
  return 0xFF000000u | ((shade / 4) << 16) | ((shade / 2) << 8) | (shade + 0x30);
}

std::unique_ptr<Icon> Draw(int width, int height) {
  auto icon = std::make_unique<Icon>();
  icon->width = width;
  icon->height = height;
  icon->pixels.resize(static_cast<std::size_t>(width) * height);
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      unsigned a = 0, red = 0, green = 0, blue = 0;
      for (int s = 0; s < 16; ++s) {
        const std::uint32_t c = Sample((px + (s % 4 + 0.5) / 4) / width, (py + (s / 4 + 0.5) / 4) / height);
        const unsigned alpha = c >> 24;
        a += alpha;
        red += ((c >> 16) & 0xFF) * alpha / 255;
        green += ((c >> 8) & 0xFF) * alpha / 255;
        blue += (c & 0xFF) * alpha / 255;
      }
      const unsigned alpha = a / 16;
      auto straight = [a](unsigned sum) { return a ? std::min(255u, sum * 255 / a) : 0u; };
      icon->pixels[static_cast<std::size_t>(py) * width + px] =
          (alpha << 24) | (straight(red) << 16) | (straight(green) << 8) | straight(blue);
    }
  return icon;
}

HICON Add(std::unique_ptr<Icon> icon) {
  auto& all = icons();
  const HICON handle = reinterpret_cast<HICON>(icon.get());
  all.icons[handle] = std::move(icon);
  return handle;
}

HICON Make(LPCWSTR name, int width, int height, bool shared) {
  if (!IS_INTRESOURCE(name) || reinterpret_cast<ULONG_PTR>(name) != kProgramIconId || width <= 0 || height <= 0 ||
      width > 256 || height > 256) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto& all = icons();
  std::lock_guard lock(all.mutex);
  if (shared) {
    const auto found = all.shared.find({width, height});
    if (found != all.shared.end()) return found->second;
  }
  auto icon = Draw(width, height);
  icon->shared = shared;
  const HICON handle = Add(std::move(icon));
  if (shared) all.shared[{width, height}] = handle;
  return handle;
}
}  // namespace

HICON LoadIconW(HINSTANCE, LPCWSTR name) { return Make(name, 32, 32, true); }

HANDLE LoadImageW(HINSTANCE, LPCWSTR name, UINT type, int width, int height, UINT flags) {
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
