// PNG encoding and decoding through stb, kept private to this file.
#include "platform/d3d9/raster/picture_file.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform::d3d9::raster {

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

bool LoadPicturePng(const std::string& path, Picture& picture) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) return false;
  picture.width = w;
  picture.height = h;
  picture.pixels.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const unsigned char* p = data + i * 4;
    picture.pixels[i] = (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[0]) << 16) |
                        (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
  }
  stbi_image_free(data);
  return true;
}

}  // namespace platform::d3d9::raster
