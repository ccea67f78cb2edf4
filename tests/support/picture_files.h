// Small picture files made in code for the image and texture tests: uncompressed 24-bit BMPs
// of a given size and a pattern, written into a folder, and PNGs of any layout libpng reads.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// The colour of pixel (x, y) as 0xRRGGBB.
using PixelPattern = std::uint32_t (*)(int x, int y);

// Red grows by 8 per column and green by 8 per row, each wrapping after 32 pixels, with blue
// fixed: pixel (1, 2) is 0x081040, and x = 33 has the red of x = 1.
inline std::uint32_t Gradient(int x, int y) {
  return (static_cast<std::uint32_t>(x * 8 & 0xFF) << 16) | (static_cast<std::uint32_t>(y * 8 & 0xFF) << 8) | 0x40;
}

inline std::vector<std::uint8_t> MakeBmp(int width, int height, PixelPattern pattern) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16. The
  // padding stays zero from the vector's construction.
  const int row = (width * 3 + 3) & ~3;
  // The pixels follow a 14-byte file header and a 40-byte info header, hence 54.
  const std::uint32_t total = 54 + static_cast<std::uint32_t>(row * height);
  std::vector<std::uint8_t> b(total, 0);
  // BMP fields are little-endian: the lowest byte goes first.
  auto put = [&b](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, total, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  // A positive height means that the rows are stored from the bottom up, which the pixel loop has
  // to match.
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pattern(x, y);
      // Flips the rows: with a height of 2, y = 0 lands in the second stored row.
      const std::size_t at = 54 + static_cast<std::size_t>((height - 1 - y) * row + x * 3);
      // BMP stores blue, green, red, so the low byte of 0xRRGGBB goes first.
      b[at] = static_cast<std::uint8_t>(c);
      b[at + 1] = static_cast<std::uint8_t>(c >> 8);
      b[at + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  return b;
}

// A PNG of `samples` (row by row, `channels` samples per pixel, each below 2^bit_depth),
// stored with filter 0, optionally Adam7-interlaced, with optional gAMA, PLTE and tRNS chunks.
struct PngLayout {
  int width = 1, height = 1;
  int bit_depth = 8;
  int color_type = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  bool interlaced = false;
  std::uint32_t gamma = 0;               // gAMA value (100000 = 1.0); 0 writes none
  std::vector<std::uint8_t> palette;     // PLTE bytes (R, G, B per entry)
  std::vector<std::uint8_t> transparency;  // tRNS bytes as stored
};

// Samples per pixel; a palette pixel counts as one sample, its index, like grey.
inline int PngChannels(int color_type) {
  switch (color_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// Appends length, type, data and checksum, with both numbers big-endian. The length counts the
// data alone, so an empty chunk such as IEND has length 0.
inline void PutPngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
  // The checksum covers the type and the data but not the length, so it starts here.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
}

// Builds the raw rows first, then compresses them into a single IDAT chunk. `samples` must hold at
// least width * height * channels values; the size is not checked.
inline std::vector<std::uint8_t> MakePng(const PngLayout& layout, const std::vector<std::uint16_t>& samples) {
  const int channels = PngChannels(layout.color_type);
  auto be32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // One stored row of the pixels at x0, x0 + dx, ... of row y, after its filter byte.
  auto row = [&](std::vector<std::uint8_t>& raw, int y, int x0, int dx) {
    // Filter type 0: the row's bytes are stored as they are.
    raw.push_back(0);
    int bits = 0, pending = 0;
    for (int x = x0; x < layout.width; x += dx)
      for (int c = 0; c < channels; ++c) {
        const std::uint16_t v = samples[(static_cast<std::size_t>(y) * layout.width + x) * channels + c];
        if (layout.bit_depth == 16) {
          raw.push_back(static_cast<std::uint8_t>(v >> 8));
          raw.push_back(static_cast<std::uint8_t>(v));
        } else if (layout.bit_depth == 8) {
          raw.push_back(static_cast<std::uint8_t>(v));
        } else {
          // Small samples are packed from the high bits down: at depth 2, the samples 1, 2, 3, 0
          // make 0x6C. A sample too large for the depth would spill into its neighbour's bits.
          pending = (pending << layout.bit_depth) | v;
          if ((bits += layout.bit_depth) == 8) raw.push_back(static_cast<std::uint8_t>(pending)), bits = pending = 0;
        }
      }
    // Fills up the last byte with zero bits on the right, so each row starts on a whole byte: at
    // depth 1, the samples 1, 0, 1 end as 0xA0.
    if (bits) raw.push_back(static_cast<std::uint8_t>(pending << (8 - bits)));
  };
  std::vector<std::uint8_t> raw;
  if (!layout.interlaced) {
    for (int y = 0; y < layout.height; ++y) row(raw, y, 0, 1);
  } else {
    // The seven Adam7 passes, each as first column, first row, column step and row step.
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // A pass without pixels must add nothing, not even a filter byte: a 1x1 picture has only the
    // first pass.
    for (const auto& p : passes)
      if (p[0] < layout.width && p[1] < layout.height)
        for (int y = p[1]; y < layout.height; y += p[3]) row(raw, y, p[0], p[2]);
  }
  std::vector<std::uint8_t> header;
  be32(header, static_cast<std::uint32_t>(layout.width));
  be32(header, static_cast<std::uint32_t>(layout.height));
  // The two zeros are the compression and filter methods, the only ones PNG defines.
  header.insert(header.end(), {static_cast<std::uint8_t>(layout.bit_depth), static_cast<std::uint8_t>(layout.color_type),
                               0, 0, static_cast<std::uint8_t>(layout.interlaced ? 1 : 0)});
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
  // Goes into compress as the room available and comes out as the bytes written, to which the
  // buffer is then cut.
  uLongf packed_size = static_cast<uLongf>(packed.size());
  compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packed_size);
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutPngChunk(out, "IHDR", header);
  // PNG fixes this order: gAMA comes before PLTE, PLTE before tRNS, and all of them before IDAT.
  if (layout.gamma) {
    std::vector<std::uint8_t> gamma;
    be32(gamma, layout.gamma);
    PutPngChunk(out, "gAMA", gamma);
  }
  if (!layout.palette.empty()) PutPngChunk(out, "PLTE", layout.palette);
  if (!layout.transparency.empty()) PutPngChunk(out, "tRNS", layout.transparency);
  PutPngChunk(out, "IDAT", packed);
  PutPngChunk(out, "IEND", {});
  return out;
}

// The folder must already exist; a failed write is not reported.
inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The path must be ASCII: each byte of its text becomes one UTF-16 unit without decoding.
inline std::u16string U16Path(const std::filesystem::path& path) {
  const std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

}  // namespace test_support
