// The program's bitmap resources as a table of pictures drawn in code, like the icons.
#include "platform/windows/bitmap_resources.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gdi/paint_objects.h"
#include "platform/windows/icons.h"
#include "platform/windows/window.h"

namespace platform::win {
namespace {

// Turns a numeric resource id into a freshly drawn bitmap. The id is looked up in a small table,
// the matching function draws a picture of 32-bit pixels stored row by row, and the picture is
// resampled if the caller wants another size. Its pixels then move into a new GDI bitmap object.
// Nothing is cached, so each successful load draws again.
struct BitmapPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// One dark grey from transparent (left) to opaque (right), the same on every row.
BitmapPicture DensityRamp() {
  constexpr int kWidth = 213, kHeight = 7;
  constexpr std::uint32_t kDarkGrey = 0x202020;
  BitmapPicture picture{kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight)};
  for (int x = 0; x < kWidth; ++x) {
    // Rounds x * 255 / 212 to the nearest step: column 0 gives 0, column 106 gives (27030 + 106) /
    // 212 = 128 and column 212 gives 255.
    const auto alpha = static_cast<std::uint32_t>((x * 255 + (kWidth - 1) / 2) / (kWidth - 1));
    for (int y = 0; y < kHeight; ++y) picture.pixels[static_cast<std::size_t>(y * kWidth + x)] = alpha << 24 | kDarkGrey;
  }
  return picture;
}

struct BitmapResource {
  WORD id;
  BitmapPicture (*draw)();
};
constexpr BitmapResource kBitmaps[] = {
    {kDensityRampBitmapId, DensityRamp},
};

// Nearest-pixel sampling without blending. Truncation keeps the index inside the source: going
// from 213 to 100 columns, x = 99 reads column 99 * 213 / 100 = 210.
BitmapPicture Stretched(const BitmapPicture& source, int width, int height) {
  BitmapPicture out{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.pixels[static_cast<std::size_t>(y) * width + x] =
          source.pixels[static_cast<std::size_t>(y * source.height / height) * source.width + x * source.width / width];
  return out;
}

}  // namespace

HBITMAP LoadBitmapResource(LPCWSTR name, int width, int height) {
  constexpr int kLargest = 4096;
  if (IS_INTRESOURCE(name) && width >= 0 && height >= 0 && width <= kLargest && height <= kLargest) {
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    for (const BitmapResource& resource : kBitmaps) {
      if (resource.id != id) continue;
      BitmapPicture picture = resource.draw();
      // A single zero is enough to keep the drawn size: 0 by 50 still gives 213 by 7.
      if (width > 0 && height > 0 && (width != picture.width || height != picture.height))
        picture = Stretched(picture, width, height);
      return platform::gdi::NewBitmap(picture.width, picture.height, std::move(picture.pixels));
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

}  // namespace platform::win
