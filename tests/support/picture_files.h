// Small picture files made in code for the image and texture tests: uncompressed 24-bit BMPs
// of a given size and a pattern, written into a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// The colour of pixel (x, y) as 0xRRGGBB.
using PixelPattern = std::uint32_t (*)(int x, int y);

inline std::uint32_t Gradient(int x, int y) {
  return (static_cast<std::uint32_t>(x * 8 & 0xFF) << 16) | (static_cast<std::uint32_t>(y * 8 & 0xFF) << 8) | 0x40;
}

inline std::vector<std::uint8_t> MakeBmp(int width, int height, PixelPattern pattern) {
  const int row = (width * 3 + 3) & ~3;
  const std::uint32_t total = 54 + static_cast<std::uint32_t>(row * height);
  std::vector<std::uint8_t> b(total, 0);
  auto put = [&b](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, total, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pattern(x, y);
      const std::size_t at = 54 + static_cast<std::size_t>((height - 1 - y) * row + x * 3);
      b[at] = static_cast<std::uint8_t>(c);
      b[at + 1] = static_cast<std::uint8_t>(c >> 8);
      b[at + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  return b;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::u16string U16Path(const std::filesystem::path& path) {
  const std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

}  // namespace test_support
