// How rendered glyph coverage becomes texture alpha: the gamma a font gets from its size and
// weight, and the conversion of a 16-bit RGB565 rendering into the glyph texture's format.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace device_fonts {

// Coverage exponent in hundredths for a normalised logical font; 0 = none. Aliased fonts
// (quality 3) and bold ones (weight >= 600) get none; heights up to 25 get 60, rising by 4 a
// pixel to 96 at height 34, none from height 35.
std::int32_t FontGamma(LONG height, LONG weight, BYTE quality);

// Bits of alpha a texel of this format holds; 0 for a format glyphs cannot go into.
int CoverageAlphaBits(D3DFORMAT format);

// Alpha level (0 .. 2^bits - 1) of a 6-bit coverage under the gamma (0 = none).
std::uint32_t ShapeCoverage(std::uint32_t c6, int bits, std::int32_t gamma);

// The texel (low bytes used, by the format's size) written for a 6-bit coverage.
std::uint32_t CoverageTexel(D3DFORMAT format, std::uint32_t c6, std::int32_t gamma);

// The smallest rectangle inside `area` of RGB565 pixels holding every pixel of non-zero
// coverage (texels of zero coverage are clear whatever the format); empty (right == left,
// bottom == top, at area's corner) when there is none.
RECT CoverageBounds(const void* source, INT source_pitch, const RECT& area);

// Converts width x height RGB565 pixels (green = coverage) into locked texels of format.
// Returns E_FAIL for a format not listed.
HRESULT ConvertCoverage(void* texels, INT texel_pitch, D3DFORMAT format, const void* source, INT source_pitch,
                        UINT width, UINT height, std::int32_t gamma);

}  // namespace device_fonts
