// Reference-picture comparison for the rasteriser tests.
#include "platform/d3d9/raster/raster_canvas.h"

#include <cstdlib>
#include <filesystem>

#include "support/temp_home.h"

namespace raster_test {

using test_support::LoadPicturePng;
using test_support::Picture;
using test_support::SavePicturePng;

// Saves the drawn canvas and an enlarged copy, then compares the canvas with the stored reference,
// channel by channel. Both pictures are written before the reference is loaded, so they are there
// to look at when the comparison fails. A result that is not empty is the message the calling test
// shows.
std::string CheckGolden(const Canvas& c, const std::string& name, int tolerance) {
  Picture drawn{c.width, c.height, c.color};
  const std::filesystem::path out = test_support::TestOutputDir() / "raster";
  std::filesystem::create_directories(out);
  SavePicturePng((out / (name + ".png")).string(), drawn);
  // An enlarged copy, easier to look at than the small original.
  constexpr int kZoom = 6;
  Picture zoomed{c.width * kZoom, c.height * kZoom, {}};
  zoomed.pixels.resize(static_cast<std::size_t>(zoomed.width) * zoomed.height);
  for (int y = 0; y < zoomed.height; ++y)
    for (int x = 0; x < zoomed.width; ++x)
      zoomed.pixels[static_cast<std::size_t>(y) * zoomed.width + x] = c.At(x / kZoom, y / kZoom) | 0xFF000000u;
  SavePicturePng((out / (name + "_zoom.png")).string(), zoomed);
  const std::filesystem::path golden = std::filesystem::path(ZERIN_TEST_DATA) / "golden" / (name + ".png");
  Picture expected;
  if (!LoadPicturePng(golden.string(), expected)) {
    // The variable only fills in a reference that did not load; one that loads is compared and
    // never overwritten here.
    if (std::getenv("ZERIN_UPDATE_GOLDEN")) {
      SavePicturePng(golden.string(), drawn);
      return "";
    }
    return "no reference picture " + golden.string();
  }
  if (expected.width != c.width || expected.height != c.height) return "size differs from " + golden.string();
  int bad = 0;
  std::string first;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t a = c.At(x, y), b = expected.pixels[static_cast<std::size_t>(y) * c.width + x];
      for (int shift = 0; shift < 32; shift += 8) {
        // Both bytes become int first, so the difference can be negative. With tolerance 2, 100
        // against 102 passes and 100 against 103 counts.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
          if (bad++ == 0) first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
          // Leaves only the channel loop, so a pixel wrong in several channels counts once.
          break;
        }
      }
    }
  return bad == 0 ? "" : std::to_string(bad) + " pixels differ, " + first;
}

}  // namespace raster_test
