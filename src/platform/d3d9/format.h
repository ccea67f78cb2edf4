// Pixel formats of the software device: sizes, kinds, and exact packing and unpacking of
// one texel to four floats or to an A8R8G8B8 value. Shared by the device, the rasteriser and
// the D3DX image functions.
#pragma once

#include "platform/d3d9/d3d9_enums.h"

namespace platform::d3d9 {

struct Color4 {
  float r, g, b, a;
};

// Bytes of one pixel; 0 for formats with no per-pixel layout here (compressed, YUV, unknown).
UINT BytesPerPixel(D3DFORMAT format);
// Colour formats whose texels ReadTexel/WriteTexel handle.
bool IsColorFormat(D3DFORMAT format);
// Depth (and stencil) formats.
bool IsDepthFormat(D3DFORMAT format);
bool HasAlpha(D3DFORMAT format);
UINT StencilBits(D3DFORMAT format);
// Depth formats whose contents may be locked by the application.
bool IsLockableDepthFormat(D3DFORMAT format);

// Channels in 0..1 (float formats unclamped). Missing colour channels read as 1 and missing
// alpha as 1, as the device samples them; A8 reads colour as 0. Luminance reads into r, g, b.
Color4 ReadTexel(D3DFORMAT format, const BYTE* texel);
// Channels are clamped to 0..1 (except float formats) and rounded to the nearest step.
// Luminance formats take the luminance of r, g, b.
void WriteTexel(D3DFORMAT format, BYTE* texel, const Color4& color);

// The same through 8-bit channels; exact for every format of 8 bits per channel or fewer, so
// WriteArgb(ReadArgb(x)) gives back x.
D3DCOLOR ReadArgb(D3DFORMAT format, const BYTE* texel);
void WriteArgb(D3DFORMAT format, BYTE* texel, D3DCOLOR color);

Color4 ArgbToColor(D3DCOLOR color);
D3DCOLOR ColorToArgb(const Color4& color);

// Depth in 0..1 and stencil of a depth-format texel.
float ReadDepth(D3DFORMAT format, const BYTE* texel);
void WriteDepth(D3DFORMAT format, BYTE* texel, float depth);
UINT ReadStencil(D3DFORMAT format, const BYTE* texel);
void WriteStencil(D3DFORMAT format, BYTE* texel, UINT stencil);

// IEEE half-precision conversion used by the 16-bit float formats.
float HalfToFloat(WORD half);
WORD FloatToHalf(float value);

}  // namespace platform::d3d9
