// Recognising and decoding image files in memory: PNG through libpng and JPEG through
// libjpeg-turbo (png_file.cpp, jpeg_file.cpp), BMP and TGA through stb_image, run-length BMP,
// Netpbm and DDS through our own readers (bmp_rle_file.cpp, pnm_file.cpp, dds_file.cpp). Pictures of 8 bits per channel come out as A8R8G8B8 (B, G, R, A bytes).
// stb pads a file cut short with black, so BMP and TGA files are first checked to hold all
// the pixels their headers announce.
#include "platform/d3dx/image_file.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>

namespace platform::d3dx {
namespace {

enum class Kind { kNone, kPng, kJpeg, kBmp, kBmpRle, kTga, kPnm, kDds };

bool StartsWith(const BYTE* data, UINT size, const char* magic, UINT length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

// A TGA file has no signature; its header must at least be self-consistent.
bool LooksLikeTga(const BYTE* d, UINT size) {
  if (size < 18) return false;
  const BYTE color_map = d[1], type = d[2], bits = d[16];
  const bool known_type = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  const bool known_bits = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
  return color_map <= 1 && known_type && known_bits && (d[12] | d[13]) != 0 && (d[14] | d[15]) != 0;
}

Kind KindOf(const BYTE* d, UINT size) {
  if (StartsWith(d, size, "\x89PNG\r\n\x1A\n", 8)) return Kind::kPng;
  if (StartsWith(d, size, "\xFF\xD8\xFF", 3)) return Kind::kJpeg;
  if (StartsWith(d, size, "BM", 2) && size >= 54) return IsRunLengthBmp(d, size) ? Kind::kBmpRle : Kind::kBmp;
  if (StartsWith(d, size, "DDS ", 4)) return Kind::kDds;
  if (size >= 2 && d[0] == 'P' && (d[1] == '2' || d[1] == '3' || d[1] == '5' || d[1] == '6')) return Kind::kPnm;
  if (LooksLikeTga(d, size)) return Kind::kTga;
  return Kind::kNone;
}

WORD ImageWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD ImageDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

// The format D3DX reports for a BMP or TGA, from the header's bit count.
D3DFORMAT FormatOfBmp(const BYTE* d, UINT size) {
  const DWORD header = ImageDword(d + 14);
  const WORD bits = ImageWord(d + 28);
  if (bits == 32) {
    // The alpha mask follows the colour masks in the larger info headers.
    const bool has_alpha_mask = header >= 56 && size >= 14 + 56 && ImageDword(d + 14 + 52) != 0;
    return has_alpha_mask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  }
  if (bits == 24) return D3DFMT_R8G8B8;
  if (bits == 16) return D3DFMT_X1R5G5B5;
  return D3DFMT_P8;
}

D3DFORMAT FormatOfTga(const BYTE* d) {
  const BYTE type = d[2], bits = d[16];
  if (type == 1 || type == 9) return D3DFMT_P8;
  if (type == 3 || type == 11) return D3DFMT_L8;
  if (bits == 32) return D3DFMT_A8R8G8B8;
  if (bits == 24) return D3DFMT_R8G8B8;
  return D3DFMT_A1R5G5B5;
}

D3DXIMAGE_FILEFORMAT FileFormat(Kind kind) {
  switch (kind) {
    case Kind::kPng: return D3DXIFF_PNG;
    case Kind::kJpeg: return D3DXIFF_JPG;
    case Kind::kBmp: return D3DXIFF_BMP;
    case Kind::kTga: return D3DXIFF_TGA;
    default: return D3DXIFF_DDS;
  }
}

// Whether an uncompressed BMP holds every row its header announces (stb refuses the
// other compressed kinds itself).
bool BmpComplete(const BYTE* d, UINT size) {
  const DWORD header = ImageDword(d + 14);
  const bool os2 = header == 12;
  if (size < 14 + std::min<DWORD>(header, 40)) return false;
  const std::int64_t width = os2 ? ImageWord(d + 18) : static_cast<std::int32_t>(ImageDword(d + 18));
  const std::int64_t height = os2 ? ImageWord(d + 20) : static_cast<std::int32_t>(ImageDword(d + 22));
  const WORD bits = os2 ? ImageWord(d + 24) : ImageWord(d + 28);
  const DWORD compression = os2 ? 0 : ImageDword(d + 30);
  if (compression != 0 && compression != 3 && compression != 6) return true;
  const std::uint64_t stride = (static_cast<std::uint64_t>(width < 0 ? -width : width) * bits + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  return std::uint64_t{ImageDword(d + 10)} + stride * rows <= size;
}

// Whether a TGA holds every pixel its header announces, walking the packets of the
// run-length kinds.
bool TgaComplete(const BYTE* d, UINT size) {
  const BYTE type = d[2], bits = d[16];
  const std::uint64_t palette = d[1] ? std::uint64_t{ImageWord(d + 5)} * ((d[7] + 7u) / 8u) : 0;
  std::uint64_t at = 18 + std::uint64_t{d[0]} + palette;
  const std::uint64_t pixel = (bits + 7u) / 8u;
  std::uint64_t left = std::uint64_t{ImageWord(d + 12)} * ImageWord(d + 14);
  if (type < 9) return at + left * pixel <= size;
  while (left > 0) {
    if (at >= size) return false;
    const BYTE packet = d[at++];
    const std::uint64_t count = (packet & 0x7F) + 1u;
    at += (packet & 0x80) ? pixel : count * pixel;
    if (at > size) return false;
    left -= std::min(count, left);
  }
  return true;
}

HRESULT StbInfo(const BYTE* data, UINT size, Kind kind, D3DXIMAGE_INFO& info) {
  if ((kind == Kind::kBmp && !BmpComplete(data, size)) || (kind == Kind::kTga && !TgaComplete(data, size)))
    return D3DXERR_INVALIDDATA;
  int w = 0, h = 0, channels = 0;
  if (size > 0x7FFFFFFF || !stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels))
    return D3DXERR_INVALIDDATA;
  if (w <= 0 || h <= 0 || static_cast<UINT>(w) > kMaxImageSide || static_cast<UINT>(h) > kMaxImageSide)
    return D3DXERR_INVALIDDATA;
  D3DFORMAT format = channels == 1 ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
  if (kind == Kind::kBmp) format = FormatOfBmp(data, size);
  if (kind == Kind::kTga) format = FormatOfTga(data);
  info = {static_cast<UINT>(w), static_cast<UINT>(h), 1, 1, format, D3DRTYPE_TEXTURE, FileFormat(kind)};
  return D3D_OK;
}

HRESULT DecodeStb(const BYTE* data, UINT size, Kind kind, DecodedImage& out) {
  const HRESULT hr = StbInfo(data, size, kind, out.info);
  if (FAILED(hr)) return hr;
  int w = 0, h = 0, channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!rgba) return D3DXERR_INVALIDDATA;
  PrepareSingleLevel(out, static_cast<UINT>(w), static_cast<UINT>(h));
  BYTE* dst = out.levels[0].bits.data();
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  for (std::size_t i = 0; i < count; ++i) {  // R, G, B, A to B, G, R, A
    dst[i * 4 + 0] = rgba[i * 4 + 2];
    dst[i * 4 + 1] = rgba[i * 4 + 1];
    dst[i * 4 + 2] = rgba[i * 4 + 0];
    dst[i * 4 + 3] = rgba[i * 4 + 3];
  }
  stbi_image_free(rgba);
  return D3D_OK;
}

}  // namespace

void PrepareSingleLevel(DecodedImage& image, UINT width, UINT height) {
  image.format = D3DFMT_A8R8G8B8;
  image.faces = 1;
  image.mips = 1;
  image.levels.assign(1, ImageLevel{});
  ImageLevel& level = image.levels[0];
  level.width = width;
  level.height = height;
  level.pitch = static_cast<INT>(width * 4);
  level.bits.assign(static_cast<std::size_t>(level.pitch) * height, 0);
}

d3d9::SurfaceView DecodedImage::View(UINT face, UINT level) {
  const UINT index = face * mips + level;
  if (face >= faces || level >= mips || index >= levels.size()) return {};
  ImageLevel& l = levels[index];
  return {format, l.width, l.height, l.pitch, l.bits.data()};
}

HRESULT ReadImageInfo(const void* data, UINT size, D3DXIMAGE_INFO& info) {
  if (!data || size == 0) return D3DERR_INVALIDCALL;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  const Kind kind = KindOf(bytes, size);
  switch (kind) {
    case Kind::kNone: return D3DXERR_INVALIDDATA;
    case Kind::kDds: return ReadDds(bytes, size, info, nullptr);
    case Kind::kPng: return ReadPng(bytes, size, info, nullptr);
    case Kind::kJpeg: return ReadJpeg(bytes, size, info, nullptr);
    case Kind::kBmpRle: return ReadRunLengthBmp(bytes, size, info, nullptr);
    case Kind::kPnm: return ReadPnm(bytes, size, info, nullptr);
    default: return StbInfo(bytes, size, kind, info);
  }
}

HRESULT DecodeImage(const void* data, UINT size, DecodedImage& image) {
  if (!data || size == 0) return D3DERR_INVALIDCALL;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  const Kind kind = KindOf(bytes, size);
  switch (kind) {
    case Kind::kNone: return D3DXERR_INVALIDDATA;
    case Kind::kDds: return ReadDds(bytes, size, image.info, &image);
    case Kind::kPng: return ReadPng(bytes, size, image.info, &image);
    case Kind::kJpeg: return ReadJpeg(bytes, size, image.info, &image);
    case Kind::kBmpRle: return ReadRunLengthBmp(bytes, size, image.info, &image);
    case Kind::kPnm: return ReadPnm(bytes, size, image.info, &image);
    default: return DecodeStb(bytes, size, kind, image);
  }
}

}  // namespace platform::d3dx
