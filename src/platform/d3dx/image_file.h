// Image files in memory: recognising PNG, JPEG, BMP, TGA, Netpbm (PGM, PPM) and DDS, reading their
// description, and decoding them into levels of pixels (8-bit images as A8R8G8B8, DDS in its
// own uncompressed format). Anything else, or a file cut short, is D3DXERR_INVALIDDATA, never
// a crash.
#pragma once

#include <vector>

#include "platform/d3d9/surface_view.h"
#include "platform/d3dx/d3dx9.h"

namespace platform::d3dx {

struct ImageLevel {
  UINT width = 0;
  UINT height = 0;
  INT pitch = 0;
  std::vector<BYTE> bits;
};

struct DecodedImage {
  D3DXIMAGE_INFO info{};
  D3DFORMAT format = D3DFMT_UNKNOWN;  // format of the decoded levels
  UINT faces = 1;                     // 6 for a cube map
  UINT mips = 1;
  std::vector<ImageLevel> levels;  // face-major: levels[face * mips + level]

  d3d9::SurfaceView View(UINT face, UINT level);
};

HRESULT ReadImageInfo(const void* data, UINT size, D3DXIMAGE_INFO& info);
HRESULT DecodeImage(const void* data, UINT size, DecodedImage& image);

// The readers of one kind each, used by both: the description, and with `image` the pixels.
HRESULT ReadDds(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image);
HRESULT ReadPng(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image);
HRESULT ReadJpeg(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image);
HRESULT ReadRunLengthBmp(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image);
HRESULT ReadPnm(const BYTE* data, UINT size, D3DXIMAGE_INFO& info, DecodedImage* image);
// Whether a file starting "BM" names BI_RLE8 or BI_RLE4 compression.
bool IsRunLengthBmp(const BYTE* data, UINT size);

// The largest side of an 8-bit picture: bounds what a crafted header can make us allocate.
inline constexpr UINT kMaxImageSide = 8192;
// One zero-filled A8R8G8B8 level of the given size as the image's only level.
void PrepareSingleLevel(DecodedImage& image, UINT width, UINT height);

}  // namespace platform::d3dx
