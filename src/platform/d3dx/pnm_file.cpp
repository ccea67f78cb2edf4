// Reading Netpbm pictures: grey (P2 text, P5 binary) and colour (P3 text, P6 binary), with a
// largest sample value from 1 to 65535; samples above 255 are two bytes, most significant first.
// Every sample is scaled to 8 bits. A header number too large, a sample above the largest value
// or a file holding fewer samples than its header announces is D3DXERR_INVALIDDATA.
// Samples scale down as ImageMagick scales them, rounding down (value * 255 / largest value).
#include <cstdint>

#include "platform/d3dx/image_file.h"

namespace platform::d3dx {
namespace {

// A header number past this is damage: no side or sample value comes near it, and stopping here
// keeps the sum far from overflowing.
constexpr std::uint32_t kLargestHeaderNumber = 1'000'000;

struct PnmReader {
  const BYTE* data;
  UINT size;
  UINT at = 0;

  bool IsSpace(BYTE c) const { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

  // Skips white space and comments ('#' to the end of the line).
  void SkipSpace() {
    while (at < size) {
      if (data[at] == '#') {
        while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
      } else if (IsSpace(data[at])) {
        ++at;
      } else {
        return;
      }
    }
  }

  // A decimal number after white space; false when there is none or it passes `largest`.
  bool Number(std::uint32_t largest, std::uint32_t& value) {
    SkipSpace();
    if (at >= size || data[at] < '0' || data[at] > '9') return false;
    value = 0;
    while (at < size && data[at] >= '0' && data[at] <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(data[at++] - '0');
      if (value > largest) return false;
    }
    return true;
  }
};

struct PnmHeader {
  UINT width = 0;
  UINT height = 0;
  std::uint32_t maxval = 0;
  UINT channels = 0;  // 1 grey, 3 colour
  bool text = false;
};

bool ReadHeader(PnmReader& r, PnmHeader& h) {
  if (r.size < 2 || r.data[0] != 'P') return false;
  switch (r.data[1]) {
    case '2': h = {0, 0, 0, 1, true}; break;
    case '3': h = {0, 0, 0, 3, true}; break;
    case '5': h = {0, 0, 0, 1, false}; break;
    case '6': h = {0, 0, 0, 3, false}; break;
    default: return false;
  }
  r.at = 2;
  std::uint32_t width = 0, height = 0;
  if (!r.Number(kLargestHeaderNumber, width) || !r.Number(kLargestHeaderNumber, height) ||
      !r.Number(kLargestHeaderNumber, h.maxval))
    return false;
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  if (h.maxval == 0 || h.maxval > 65535) return false;
  h.width = width;
  h.height = height;
  // Exactly one white-space character separates the header from binary samples.
  if (!h.text) {
    if (r.at >= r.size || !r.IsSpace(r.data[r.at])) return false;
    ++r.at;
  }
  return true;
}

// The next sample, scaled to 8 bits; false when the file ends or it passes
// the largest value.
bool Sample(PnmReader& r, const PnmHeader& h, BYTE& out) {
  std::uint32_t value = 0;
  if (h.text) {
    if (!r.Number(h.maxval, value)) return false;
  } else if (h.maxval > 255) {
    if (r.size - r.at < 2) return false;
    value = (std::uint32_t{r.data[r.at]} << 8) | r.data[r.at + 1];
    r.at += 2;
  } else {
    if (r.at >= r.size) return false;
    value = r.data[r.at++];
  }
  if (value > h.maxval) return false;
  out = static_cast<BYTE>(value * 255 / h.maxval);
  return true;
}

}  // namespace

HRESULT ReadPnm(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image) {
  PnmReader reader{data, size};
  PnmHeader h;
  if (!ReadHeader(reader, h)) return D3DXERR_INVALIDDATA;
  const std::uint64_t samples = std::uint64_t{h.width} * h.height * h.channels;
  // A file too short for its samples is refused before anything is allocated: a binary sample
  // takes one or two bytes, a text one at least a digit and the white space after it.
  const std::uint64_t least_bytes = h.text ? samples * 2 - 1 : samples * (h.maxval > 255 ? 2 : 1);
  if (reader.size - reader.at < least_bytes) return D3DXERR_INVALIDDATA;
  const D3DXIMAGE_INFO described{h.width, h.height, 1, 1, h.channels == 1 ? D3DFMT_L8 : D3DFMT_X8R8G8B8,
                                 D3DRTYPE_TEXTURE, D3DXIFF_PPM};
  if (!image) {  // every sample is read, so the description is given only for a picture that decodes
    BYTE ignored = 0;
    for (std::uint64_t i = 0; i < samples; ++i)
      if (!Sample(reader, h, ignored)) return D3DXERR_INVALIDDATA;
    info = described;
    return D3D_OK;
  }
  PrepareSingleLevel(*image, h.width, h.height);
  BYTE* dst = image->levels[0].bits.data();
  const std::size_t pixels = std::size_t{h.width} * h.height;
  for (std::size_t i = 0; i < pixels; ++i, dst += 4) {  // B, G, R, A
    BYTE rgb[3] = {};
    for (UINT c = 0; c < h.channels; ++c)
      if (!Sample(reader, h, rgb[c])) return D3DXERR_INVALIDDATA;
    if (h.channels == 1) rgb[1] = rgb[2] = rgb[0];
    dst[0] = rgb[2];
    dst[1] = rgb[1];
    dst[2] = rgb[0];
    dst[3] = 0xFF;
  }
  info = described;
  image->info = described;
  return D3D_OK;
}

}  // namespace platform::d3dx
