// 32-bit pictures (0xAARRGGBB rows) to and from PNG files, for saving rendered frames and for
// comparing them with reference pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3d9::raster {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // width * height, rows top to bottom
};

bool SavePicturePng(const std::string& path, const Picture& picture);
bool LoadPicturePng(const std::string& path, Picture& picture);

}  // namespace platform::d3d9::raster
