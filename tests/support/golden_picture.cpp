// PNG encoding through stb (kept private to this file); decoding goes through the D3DX image
// reader, the one decoder of the platform.
#include "support/golden_picture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/d3dx/image_file.h"
#include "support/temp_home.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace test_support {

// Turns each 0xAARRGGBB value into the R, G, B, A byte order PNG wants: 0x80FF4020 becomes FF 40
// 20 80. If `pixels` is shorter than width * height, the rest stays transparent black; surplus
// pixels are ignored.
bool SavePicturePng(const std::string& path, const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(picture.width) * picture.height * 4);
  for (std::size_t i = 0; i < picture.pixels.size() && i * 4 < rgba.size(); ++i) {
    const std::uint32_t c = picture.pixels[i];
    rgba[i * 4 + 0] = static_cast<unsigned char>(c >> 16);
    rgba[i * 4 + 1] = static_cast<unsigned char>(c >> 8);
    rgba[i * 4 + 2] = static_cast<unsigned char>(c);
    rgba[i * 4 + 3] = static_cast<unsigned char>(c >> 24);
  }
  return stbi_write_png(path.c_str(), picture.width, picture.height, 4, rgba.data(), picture.width * 4) != 0;
}

// Accepts only pictures that decode to A8R8G8B8, whose little-endian pixels already have the
// layout of Picture and need no conversion. `picture` is left as it was when the result is false.
bool LoadPicturePng(const std::string& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::d3dx::DecodedImage image;
  if (FAILED(platform::d3dx::DecodeImage(bytes.data(), static_cast<UINT>(bytes.size()), image)) ||
      image.format != D3DFMT_A8R8G8B8 || image.levels.empty())
    return false;
  const platform::d3dx::ImageLevel& level = image.levels[0];
  picture.width = static_cast<int>(level.width);
  picture.height = static_cast<int>(level.height);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  // Copied row by row because the decoded rows are `pitch` bytes apart, which may be more than
  // width * 4.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(&picture.pixels[static_cast<std::size_t>(y) * picture.width], level.bits.data() + static_cast<std::size_t>(y) * level.pitch,
                static_cast<std::size_t>(picture.width) * 4);
  return true;
}

namespace {

// Read from the environment at each comparison; only the exact value "gl" counts.
bool DrawnByTheGlDevice() {
  const char* device = std::getenv("ZERIN_DEVICE");
  return device && std::string(device) == "gl";
}

// "name_gl.png" for "name.png".
std::string GlName(const std::string& name) {
  // Splits at the last dot, so a folder in front is kept: "hud/menu.png" gives "hud/menu_gl.png".
  // A name without a dot gets the suffix at its end.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name + "_gl" : name.substr(0, dot) + "_gl" + name.substr(dot);
}

}  // namespace

testing::AssertionResult MatchesGolden(const Picture& drawn, const std::string& name, int channel_tolerance,
                                       double allowed_fraction) {
  // The caller's tolerance and fraction are not used on this path, and it returns before the
  // update step, so a GL picture cannot replace a reference.
  if (DrawnByTheGlDevice()) return MatchesGoldenNearby(drawn, name, GlName(name), kGlChannelTolerance, kGlAllowedPixels);
  const std::filesystem::path written = TestOutputDir() / name;
  std::filesystem::create_directories(written.parent_path());  // names may hold a folder
  // Saved before any comparison, so that a failing test leaves its picture to look at and the
  // update below has a file to copy.
  if (!SavePicturePng(written.string(), drawn)) return testing::AssertionFailure() << "cannot write " << written;
  const std::filesystem::path golden = std::filesystem::path(ZERIN_TEST_DATA) / "golden" / name;
  // The comparison still runs after an update and reads the new reference back. A folder in `name`
  // must already exist under golden, as only the output side is created here.
  if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update && std::string(update) == "1")
    std::filesystem::copy_file(written, golden, std::filesystem::copy_options::overwrite_existing);
  Picture expected;
  if (!LoadPicturePng(golden.string(), expected)) return testing::AssertionFailure() << "missing " << golden;
  // The loop below uses one index for both pictures, so their sizes have to agree first.
  if (expected.width != drawn.width || expected.height != drawn.height)
    return testing::AssertionFailure() << "size differs from " << golden;
  std::size_t off = 0;
  // Shifts 0, 8 and 16 pick blue, green and red; alpha is not compared. Channels are counted
  // separately, so one pixel can add up to three.
  for (std::size_t i = 0; i < drawn.pixels.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      off += std::abs(int(drawn.pixels[i] >> shift & 0xFF) - int(expected.pixels[i] >> shift & 0xFF)) > channel_tolerance;
  // A 64 x 32 picture has 6144 colour channels; with a fraction of 0.01 the limit is 61.44, so 61
  // differing channels pass and 62 fail.
  const double allowed = allowed_fraction * static_cast<double>(drawn.pixels.size() * 3);
  if (static_cast<double>(off) > allowed)
    return testing::AssertionFailure() << off << " channels differ; compare " << written << " with " << golden;
  return testing::AssertionSuccess();
}

namespace {

// All three colour channels must fit the same pixel; a match cannot be put together from several
// neighbours. Alpha is ignored.
bool ChannelsWithin(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

}  // namespace

// Follows the same steps as MatchesGolden but has no update step, and counts whole pixels where
// that one counts channels.
testing::AssertionResult MatchesGoldenNearby(const Picture& drawn, const std::string& name, const std::string& written_as,
                                             int channel_tolerance, double allowed_fraction) {
  const std::filesystem::path written = TestOutputDir() / written_as;
  std::filesystem::create_directories(written.parent_path());
  if (!SavePicturePng(written.string(), drawn)) return testing::AssertionFailure() << "cannot write " << written;
  const std::filesystem::path golden = std::filesystem::path(ZERIN_TEST_DATA) / "golden" / name;
  Picture expected;
  if (!LoadPicturePng(golden.string(), expected)) return testing::AssertionFailure() << "missing " << golden;
  if (expected.width != drawn.width || expected.height != drawn.height)
    return testing::AssertionFailure() << "size differs from " << golden;
  std::size_t off = 0;
  for (int y = 0; y < drawn.height; ++y)
    for (int x = 0; x < drawn.width; ++x) {
      const std::uint32_t pixel = drawn.pixels[static_cast<std::size_t>(y) * drawn.width + x];
      bool near = false;
      // The nine offsets include (0, 0), the pixel's own place, and the search ends at the first
      // match.
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Neighbours outside the picture are skipped, so a corner pixel is compared with four
          // reference pixels.
          if (nx < 0 || ny < 0 || nx >= drawn.width || ny >= drawn.height) continue;
          near = ChannelsWithin(pixel, expected.pixels[static_cast<std::size_t>(ny) * drawn.width + nx], channel_tolerance);
        }
      off += !near;
    }
  // The limit is in pixels: 64 x 32 at 0.005 gives 10.24, so 10 unmatched pixels pass and 11 fail.
  const double allowed = allowed_fraction * static_cast<double>(drawn.pixels.size());
  if (static_cast<double>(off) > allowed)
    return testing::AssertionFailure() << off << " pixels differ; compare " << written << " with " << golden;
  return testing::AssertionSuccess();
}

}  // namespace test_support
