// Gamma rule and coverage-to-texel conversion of glyph textures.
#include "device/fonts/glyph_coverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace device_fonts {

namespace {
// Turns the green channel of RGB565 glyph pixels into white texels whose alpha carries the
// coverage. ConvertCoverage builds a 64-entry table through CoverageTexel, which cuts coverage to
// the format's alpha depth and shapes it by gamma, then writes each pixel by lookup. FontGamma
// supplies a gamma in hundredths, where 0 means unshaped. CoverageBounds reads the same green
// bits, so pixels outside its rectangle convert to zero texels.
int TexelBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A2B10G10R10:
      return 4;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
      return 2;
    default:
      return 1;
  }
}
}  // namespace

std::int32_t FontGamma(LONG height, LONG weight, BYTE quality) {
  if (quality == 3 || weight >= 600) return 0;
  // The constants are the float values the rule was tuned with; the sum is kept in double so
  // that steps of a tenth land on whole hundredths (64, 68, ... 96) instead of just below them.
  const double g = static_cast<double>(std::max<LONG>(height - 25, 0)) / 10.0 * static_cast<double>(0.39999998f) +
                   static_cast<double>(0.6000000238f);
  // Heights up to 25 give 60 and height 30 gives 80; at 35 the sum reaches 1, where the power
  // would change nothing, so shaping is switched off.
  if (g >= 1.0) return 0;
  return static_cast<std::int32_t>(std::max(g, static_cast<double>(0.6000000238f)) * 100.0);
}

int CoverageAlphaBits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
      return 6;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A4L4:
      return 4;
    case D3DFMT_A2B10G10R10:
      return 2;
    case D3DFMT_A1R5G5B5:
      return 1;
    default:
      return 0;
  }
}

namespace {

// Gammas below 100 lift partial coverage: level 32 of 64 at gamma 50 becomes sqrt(0.5) * 64 =
// 45.25, cut to 45.
std::uint32_t ShapeByPower(std::uint32_t q, int bits, std::int32_t gamma) {
  const float levels = static_cast<float>(1u << bits);
  const float shaped = static_cast<float>(std::pow(static_cast<float>(q) / levels, gamma / 100.0));
  return std::min(static_cast<std::uint32_t>(shaped * levels), (1u << bits) - 1);
}

// Every shaped level of the gammas 1 .. 100 for the alpha depths 1, 2, 4 and 6 bits, so that
// converting a glyph costs no pow() per texel.
constexpr std::int32_t kTabledGammas = 100;
// Only rows 1 to 100 and depths 1, 2, 4 and 6 are filled; the rest is uninitialised, so the test
// in ShapeCoverage must match these loops.
struct ShapeTable {
  std::uint8_t level[kTabledGammas + 1][7][64];
  ShapeTable() {
    for (std::int32_t gamma = 1; gamma <= kTabledGammas; ++gamma)
      for (const int bits : {1, 2, 4, 6})
        for (std::uint32_t q = 0; q < (1u << bits); ++q)
          level[gamma][bits][q] = static_cast<std::uint8_t>(ShapeByPower(q, bits, gamma));
  }
};

const ShapeTable& Shapes() {
  static const ShapeTable table;
  return table;
}

}  // namespace

std::uint32_t ShapeCoverage(std::uint32_t c6, int bits, std::int32_t gamma) {
  // Keeps the top bits: coverage 40 at 4 bits becomes 10. The shift requires bits to be at most 6.
  const std::uint32_t q = c6 >> (6 - bits);
  if (gamma == 0) return q;
  if (gamma < 0 || gamma > kTabledGammas || (bits != 1 && bits != 2 && bits != 4 && bits != 6))
    return ShapeByPower(q, bits, gamma);
  return Shapes().level[gamma][bits][q];
}

std::uint32_t CoverageTexel(D3DFORMAT format, std::uint32_t c6, std::int32_t gamma) {
  const int bits = CoverageAlphaBits(format);
  // Zero coverage clears the colour bits too, while low coverage that rounds to alpha 0 still gets
  // white colour.
  if (c6 == 0 || bits == 0) return 0;
  const std::uint32_t q = ShapeCoverage(c6, bits, gamma);
  switch (format) {
    // 4 * q + 3 widens 6 bits to 8 so that level 63 reaches 255.
    case D3DFMT_A8R8G8B8: return (4 * q + 3) << 24 | 0xFFFFFF;
    case D3DFMT_A1R5G5B5: return q << 15 | 0x7FFF;
    case D3DFMT_A4R4G4B4: return q << 12 | 0xFFF;
    case D3DFMT_A8: return 4 * q + 3;
    case D3DFMT_A8R3G3B2: return (4 * q + 3) << 8 | 0xFF;
    case D3DFMT_A2B10G10R10: return q << 30 | 0x3FFFFFFF;
    case D3DFMT_A8L8: return (4 * q + 3) << 8 | 0xFF;
    case D3DFMT_A4L4: return q << 4 | 0xF;
    default: return 0;
  }
}

RECT CoverageBounds(const void* source, INT source_pitch, const RECT& area) {
  // Starts inside out, so the first covered pixel sets all four edges; if none is found, right
  // stays at area.left and the empty result is returned.
  LONG left = area.right, right = area.left, top = area.bottom, bottom = area.top;
  for (LONG y = area.top; y < area.bottom; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(source) + static_cast<std::ptrdiff_t>(y) * source_pitch;
    for (LONG x = area.left; x < area.right; ++x) {
      std::uint16_t pixel;
      std::memcpy(&pixel, in + 2 * x, 2);
      if ((pixel & 0x07E0u) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (right <= left) return {area.left, area.top, area.left, area.top};
  return {left, top, right, bottom};
}

HRESULT ConvertCoverage(void* texels, INT texel_pitch, D3DFORMAT format, const void* source, INT source_pitch,
                        UINT width, UINT height, std::int32_t gamma) {
  // Needed before TexelBytes, which answers 1 for formats it does not know.
  if (CoverageAlphaBits(format) == 0) return E_FAIL;
  const int size = TexelBytes(format);
  // A 6-bit coverage has 64 values: convert each once.
  std::uint32_t texel_of[64];
  for (std::uint32_t c6 = 0; c6 < 64; ++c6) texel_of[c6] = CoverageTexel(format, c6, gamma);
  for (UINT y = 0; y < height; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(source) + static_cast<std::ptrdiff_t>(y) * source_pitch;
    auto* out = static_cast<std::uint8_t*>(texels) + static_cast<std::ptrdiff_t>(y) * texel_pitch;
    for (UINT x = 0; x < width; ++x) {
      std::uint16_t pixel;
      std::memcpy(&pixel, in + 2 * x, 2);
      // Green is the widest RGB565 channel, with 6 bits: pixel 0xFFFF gives index 63.
      const std::uint32_t texel = texel_of[(pixel & 0x07E0u) >> 5];
      // Lowest byte first, the order in which Direct3D lays out these formats in memory.
      for (int b = 0; b < size; ++b) out[x * size + b] = static_cast<std::uint8_t>(texel >> (8 * b));
    }
  }
  return S_OK;
}

}  // namespace device_fonts
