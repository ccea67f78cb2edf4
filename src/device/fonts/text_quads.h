// The screen quads text is drawn with: one pre-transformed, textured quad per glyph and
// offset, in the vertex layout FVF 0x144 (position and rhw, colour, one texture coordinate).
#pragma once

#include <cstdint>
#include <vector>

namespace device_fonts {

struct TextVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(TextVertex) == 28);
inline constexpr std::uint32_t kTextVertexFormat = 0x144;

struct TextRect {
  float left, top, right, bottom;
};

// Appends the quad of `dest` moved by (dx, dy), its edges shifted by half a pixel onto pixel
// centres, with the texture rectangle `uv`: top-left, top-right, bottom-left, bottom-right.
// A rotation (radians) turns the quad about its own centre taken before the half-pixel shift.
void AppendTextQuad(std::vector<TextVertex>& out, const TextRect& dest, float dx, float dy, const TextRect& uv,
                    std::uint32_t colour, float z, float rotation);

}  // namespace device_fonts
