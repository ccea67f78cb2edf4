// The DDS reader for uncompressed images: the header's pixel format is matched to a
// D3DFORMAT by its masks or its numeric format code; 2D images and cube maps with their mip
// chains are read after checking that every level lies inside the data.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/format.h"
#include "platform/d3dx/image_file.h"

namespace platform::d3dx {
namespace {

// ReadDds checks the header, has PixelFormat choose a format, fills the info and adds up the size
// of all levels before it copies a byte. With a null image it stops there, so a caller that wants
// just the info gets the same checks as one that decodes. Otherwise one pointer runs through the
// tightly packed pixels, and the copy relies on that sum for its bounds. Broken data gives
// D3DXERR_INVALIDDATA, while kinds this reader does not handle give D3DERR_NOTAVAILABLE.
constexpr UINT kHeaderSize = 124;
constexpr UINT kDataOffset = 4 + kHeaderSize;
constexpr DWORD kFlagMipMapCount = 0x20000;
constexpr DWORD kCaps2CubeMap = 0x200;
constexpr DWORD kCaps2AllFaces = 0xFC00;
constexpr DWORD kCaps2Volume = 0x200000;
constexpr DWORD kPixelAlphaPixels = 0x1;
constexpr DWORD kPixelAlpha = 0x2;
constexpr DWORD kPixelFourCC = 0x4;
constexpr DWORD kPixelRgb = 0x40;
constexpr DWORD kPixelLuminance = 0x20000;
constexpr UINT kMaxSide = 16384;

// Works on single bytes, so p needs no alignment. The top byte is cast first because an int of
// 0x80 or more shifted left by 24 would reach the sign bit.
DWORD DdsDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

struct MaskFormat {
  DWORD bits, r, g, b, a;
  D3DFORMAT format;
};

// A match needs the bit count and all four masks to be equal. 16 bits with 0x7C00, 0x3E0 and 0x1F
// is A1R5G5B5 if the alpha mask is 0x8000 and X1R5G5B5 if it is 0.
constexpr MaskFormat kMaskFormats[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8B8G8R8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8B8G8R8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
    {16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
    {8, 0xE0, 0x1C, 0x3, 0, D3DFMT_R3G3B2},
    {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10},
    {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2R10G10B10},
    {32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
};

constexpr MaskFormat kLuminanceFormats[] = {
    {8, 0xFF, 0, 0, 0, D3DFMT_L8},
    {16, 0xFF, 0, 0, 0xFF00, D3DFMT_A8L8},
    {8, 0xF, 0, 0, 0xF0, D3DFMT_A4L4},
    {16, 0xFFFF, 0, 0, 0, D3DFMT_L16},
};

// The uncompressed colour formats a DDS file may name by their number.
constexpr D3DFORMAT kNumberedFormats[] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8,    D3DFMT_R5G6B5,      D3DFMT_X1R5G5B5,
    D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,    D3DFMT_R3G3B2,      D3DFMT_A8,          D3DFMT_A8R3G3B2,
    D3DFMT_X4R4G4B4, D3DFMT_A2B10G10R10, D3DFMT_A8B8G8R8,    D3DFMT_X8B8G8R8,    D3DFMT_G16R16,
    D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16, D3DFMT_L8,     D3DFMT_A8L8,        D3DFMT_A4L4,
    D3DFMT_L16,      D3DFMT_R16F,        D3DFMT_G16R16F,     D3DFMT_A16B16G16R16F, D3DFMT_R32F,
    D3DFMT_G32R32F,  D3DFMT_A32B32G32R32F,
};

D3DFORMAT PixelFormat(const BYTE* pf) {
  const DWORD flags = DdsDword(pf + 4);
  const DWORD four_cc = DdsDword(pf + 8);
  const DWORD bits = DdsDword(pf + 12);
  const DWORD r = DdsDword(pf + 16), g = DdsDword(pf + 20), b = DdsDword(pf + 24);
  // The alpha mask counts only when a flag announces alpha; a leftover 0xFF000000 without the flag
  // reads as 0 and selects X8R8G8B8, not A8R8G8B8.
  const DWORD a = (flags & (kPixelAlphaPixels | kPixelAlpha)) ? DdsDword(pf + 28) : 0;
  if (flags & kPixelFourCC) {
    // Formats without masks are written as their numeric D3DFORMAT; anything else (compressed
    // formats, unknown codes) is refused before it is taken for a format.
    for (const D3DFORMAT format : kNumberedFormats)
      if (four_cc == static_cast<DWORD>(format)) return format;
    return D3DFMT_UNKNOWN;
  }
  if (flags & kPixelRgb) {
    for (const MaskFormat& m : kMaskFormats)
      if (m.bits == bits && m.r == r && m.g == g && m.b == b && m.a == a) return m.format;
  } else if (flags & kPixelLuminance) {
    // The green and blue masks are not compared, so their contents do not matter for luminance.
    for (const MaskFormat& m : kLuminanceFormats)
      if (m.bits == bits && m.r == r && m.a == a) return m.format;
  } else if ((flags & kPixelAlpha) && bits == 8 && a == 0xFF) {
    return D3DFMT_A8;
  }
  return D3DFMT_UNKNOWN;
}

}  // namespace

HRESULT ReadDds(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image) {
  if (size < kDataOffset || std::memcmp(data, "DDS ", 4) != 0) return D3DXERR_INVALIDDATA;
  const BYTE* h = data + 4;
  if (DdsDword(h) != kHeaderSize) return D3DXERR_INVALIDDATA;
  const UINT height = DdsDword(h + 8), width = DdsDword(h + 12);
  const DWORD caps2 = DdsDword(h + 108);
  UINT mips = (DdsDword(h + 4) & kFlagMipMapCount) ? DdsDword(h + 24) : 1;
  if (mips == 0) mips = 1;
  // 16384 is 2 to the 14th, so its full chain has 15 levels; the limits also keep the shifts and
  // the 64-bit sum below in range.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || mips > 15) return D3DXERR_INVALIDDATA;
  if (caps2 & kCaps2Volume) return D3DERR_NOTAVAILABLE;
  const bool cube = (caps2 & kCaps2CubeMap) != 0;
  if (cube && ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || width != height)) return D3DERR_NOTAVAILABLE;
  const D3DFORMAT format = PixelFormat(h + 72);
  const UINT bpp = d3d9::BytesPerPixel(format);
  if (bpp == 0 || !d3d9::IsColorFormat(format)) return D3DERR_NOTAVAILABLE;

  const UINT faces = cube ? 6 : 1;
  info = {width, height, 1, mips, format, cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS};
  // Every level must be inside the data.
  UINT64 needed = kDataOffset;
  for (UINT level = 0; level < mips; ++level) {
    // Sides halve but stop at 1: 8x2 gives 8x2, 4x1, 2x1 and 1x1. At 4 bytes per pixel that is 92
    // bytes, so with the 128 before the pixels the data must hold 220.
    const UINT64 w = std::max<UINT>(1, width >> level), hgt = std::max<UINT>(1, height >> level);
    needed += w * hgt * bpp * faces;
  }
  if (needed > size) return D3DXERR_INVALIDDATA;
  if (!image) return D3D_OK;

  image->info = info;
  image->format = format;
  image->faces = faces;
  image->mips = mips;
  image->levels.clear();
  const BYTE* p = data + kDataOffset;
  // A face's whole chain comes before the next face, the order that DecodedImage::View indexes as
  // face * mips + level.
  for (UINT face = 0; face < faces; ++face) {
    for (UINT level = 0; level < mips; ++level) {
      ImageLevel out;
      out.width = std::max<UINT>(1, width >> level);
      out.height = std::max<UINT>(1, height >> level);
      out.pitch = static_cast<INT>(out.width * bpp);
      out.bits.assign(p, p + static_cast<std::size_t>(out.pitch) * out.height);
      p += out.bits.size();
      image->levels.push_back(std::move(out));
    }
  }
  return D3D_OK;
}

}  // namespace platform::d3dx
