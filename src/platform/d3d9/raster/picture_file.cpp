// PNG encoding through stb (kept private to this file); decoding goes through the D3DX image
// reader, the one decoder of the platform.
#include "platform/d3d9/raster/picture_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/d3dx/image_file.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform::d3d9::raster {

// Shifts split each 0xAARRGGBB pixel into bytes, so the result does not depend on the machine's
// byte order. An empty picture is refused before anything is written.
bool SavePicturePng(const std::string& path, const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(picture.width) * picture.height * 4);
  // Both bounds matter: surplus pixels are ignored, and missing ones stay zero, which is
  // transparent black.
  for (std::size_t i = 0; i < picture.pixels.size() && i * 4 < rgba.size(); ++i) {
    const std::uint32_t c = picture.pixels[i];
    // For example, 0x80FF4020 is stored as FF 40 20 80.
    rgba[i * 4 + 0] = static_cast<unsigned char>(c >> 16);
    rgba[i * 4 + 1] = static_cast<unsigned char>(c >> 8);
    rgba[i * 4 + 2] = static_cast<unsigned char>(c);
    rgba[i * 4 + 3] = static_cast<unsigned char>(c >> 24);
  }
  return stbi_write_png(path.c_str(), picture.width, picture.height, 4, rgba.data(), picture.width * 4) != 0;
}

// The picture is changed only once decoding has succeeded, so a false return leaves the caller's
// contents as they were.
bool LoadPicturePng(const std::string& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::d3dx::DecodedImage image;
  // Other formats are rejected because the rows below are copied as 32-bit pixels without
  // conversion.
  if (FAILED(platform::d3dx::DecodeImage(bytes.data(), static_cast<UINT>(bytes.size()), image)) ||
      image.format != D3DFMT_A8R8G8B8 || image.levels.empty())
    return false;
  const platform::d3dx::ImageLevel& level = image.levels[0];
  picture.width = static_cast<int>(level.width);
  picture.height = static_cast<int>(level.height);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  // Rows are copied singly because the source advances by its pitch, while the picture holds its
  // rows without gaps.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(&picture.pixels[static_cast<std::size_t>(y) * picture.width], level.bits.data() + static_cast<std::size_t>(y) * level.pitch,
                static_cast<std::size_t>(picture.width) * 4);
  return true;
}

}  // namespace platform::d3d9::raster
