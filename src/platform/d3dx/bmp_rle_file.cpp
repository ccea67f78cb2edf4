// Reading run-length BMPs (BI_RLE8 and BI_RLE4, 8- and 4-bit palette pictures), which stb does
// not read. Every run, delta and absolute block is checked against the picture's edges and the
// bytes present; a damaged or cut file is D3DXERR_INVALIDDATA. Pixels the runs skip keep palette
// entry 0. Runs may cover a row's padding (ImageMagick encodes it): those pixels are dropped.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3dx/image_file.h"

namespace platform::d3dx {
namespace {

constexpr DWORD kRle8 = 1;
constexpr DWORD kRle4 = 2;

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

struct RleHeader {
  UINT width = 0;
  UINT height = 0;
  UINT stored_width = 0;  // pixels in a row with its padding to a whole 32-bit word
  bool four_bit = false;
  std::array<DWORD, 256> palette{};  // A8R8G8B8, opaque
  std::size_t data = 0;              // offset of the runs
};

// The header and palette, or false when they do not describe a run-length picture in this file.
bool ReadHeader(const BYTE* d, UINT size, RleHeader& h) {
  if (size < 54) return false;
  const DWORD header = Dword(d + 14);
  const std::int32_t width = static_cast<std::int32_t>(Dword(d + 18));
  const std::int32_t height = static_cast<std::int32_t>(Dword(d + 22));
  const WORD bits = Word(d + 28);
  const DWORD compression = Dword(d + 30);
  // Run-length pictures are always stored bottom-up, so a negative height is damage.
  if (header < 40 || width <= 0 || height <= 0) return false;
  if (static_cast<UINT>(width) > kMaxImageSide || static_cast<UINT>(height) > kMaxImageSide) return false;
  if (!(compression == kRle8 && bits == 8) && !(compression == kRle4 && bits == 4)) return false;
  h.width = static_cast<UINT>(width);
  h.height = static_cast<UINT>(height);
  h.four_bit = compression == kRle4;
  h.stored_width = (h.width * bits + 31u) / 32u * 32u / bits;
  h.palette.fill(0xFF000000u);  // indices past the palette are black
  const DWORD most = 1u << bits;
  const DWORD used = Dword(d + 46);
  const DWORD colours = used == 0 || used > most ? most : used;
  const std::uint64_t palette_at = 14 + std::uint64_t{header};
  if (palette_at + std::uint64_t{colours} * 4 > size) return false;
  for (DWORD i = 0; i < colours; ++i) {
    const BYTE* c = d + palette_at + i * 4;
    h.palette[i] = 0xFF000000u | (DWORD{c[2]} << 16) | (DWORD{c[1]} << 8) | c[0];
  }
  h.data = Dword(d + 10);
  return h.data < size;
}

// Walks the runs, writing palette indices into `indices` (bottom row first) when given one.
// Returns false on a run or delta past the picture's edges, an escape the format does not
// have, or data that ends before the end-of-picture mark.
bool WalkRuns(const BYTE* d, UINT size, const RleHeader& h, BYTE* indices) {
  std::size_t at = h.data;
  UINT x = 0, y = 0;
  const auto put = [&](BYTE index) {
    if (x >= h.stored_width || y >= h.height) return false;
    if (indices && x < h.width) indices[static_cast<std::size_t>(y) * h.width + x] = index;
    ++x;
    return true;
  };
  while (at + 2 <= size) {
    const BYTE count = d[at], value = d[at + 1];
    at += 2;
    if (count > 0) {  // a run of one index, or of two alternating nibbles
      for (UINT i = 0; i < count; ++i)
        if (!put(h.four_bit ? static_cast<BYTE>(i % 2 == 0 ? value >> 4 : value & 0xF) : value)) return false;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      if (++y > h.height) return false;
    } else if (value == 1) {  // end of picture
      return true;
    } else if (value == 2) {  // move right and up
      if (at + 2 > size) return false;
      x += d[at];
      y += d[at + 1];
      at += 2;
      if (x > h.width || y > h.height) return false;
    } else {  // absolute block of `value` indices, padded to a whole 16-bit word
      const std::size_t bytes = h.four_bit ? (value + 1u) / 2u : value;
      if (at + bytes > size) return false;
      for (UINT i = 0; i < value; ++i) {
        const BYTE b = d[at + (h.four_bit ? i / 2 : i)];
        if (!put(h.four_bit ? static_cast<BYTE>(i % 2 == 0 ? b >> 4 : b & 0xF) : b)) return false;
      }
      at += bytes + (bytes & 1u);
    }
  }
  return false;
}

}  // namespace

bool IsRunLengthBmp(const BYTE* data, UINT size) {
  if (size < 54 || Dword(data + 14) < 40) return false;
  const DWORD compression = Dword(data + 30);
  return compression == kRle8 || compression == kRle4;
}

HRESULT ReadRunLengthBmp(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image) {
  RleHeader h;
  if (!ReadHeader(data, size, h)) return D3DXERR_INVALIDDATA;
  // Checked before anything is allocated, so a damaged file never costs its announced size.
  if (!WalkRuns(data, size, h, nullptr)) return D3DXERR_INVALIDDATA;
  info = {h.width, h.height, 1, 1, D3DFMT_P8, D3DRTYPE_TEXTURE, D3DXIFF_BMP};
  if (!image) return D3D_OK;
  std::vector<BYTE> indices(static_cast<std::size_t>(h.width) * h.height, 0);
  WalkRuns(data, size, h, indices.data());
  image->info = info;
  PrepareSingleLevel(*image, h.width, h.height);
  ImageLevel& level = image->levels[0];
  for (UINT row = 0; row < h.height; ++row) {
    const BYTE* src = indices.data() + static_cast<std::size_t>(h.height - 1 - row) * h.width;
    BYTE* dst = level.bits.data() + static_cast<std::size_t>(row) * level.pitch;
    for (UINT x = 0; x < h.width; ++x) {
      const DWORD argb = h.palette[src[x]];
      dst[x * 4 + 0] = static_cast<BYTE>(argb);
      dst[x * 4 + 1] = static_cast<BYTE>(argb >> 8);
      dst[x * 4 + 2] = static_cast<BYTE>(argb >> 16);
      dst[x * 4 + 3] = static_cast<BYTE>(argb >> 24);
    }
  }
  return D3D_OK;
}

}  // namespace platform::d3dx
