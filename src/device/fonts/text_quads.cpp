// Building the quads of drawn text.
#include "device/fonts/text_quads.h"

#include <cmath>

namespace device_fonts {

// Builds the four corners of one glyph rectangle, turns them if asked, and appends them to the
// caller's list, leaving earlier quads in place.
void AppendTextQuad(std::vector<TextVertex>& out, const TextRect& dest, float dx, float dy, const TextRect& uv,
                    std::uint32_t colour, float z, float rotation) {
  const float l = dest.left + dx - 0.5f, t = dest.top + dy - 0.5f;
  const float r = dest.right + dx - 0.5f, b = dest.bottom + dy - 0.5f;
  TextVertex quad[4] = {{l, t, z, 1, colour, uv.left, uv.top},
                        {r, t, z, 1, colour, uv.right, uv.top},
                        {l, b, z, 1, colour, uv.left, uv.bottom},
                        {r, b, z, 1, colour, uv.right, uv.bottom}};
  if (rotation != 0.0f) {
    // The corners already carry the half-pixel shift and the centre does not: an edge pair 0 and
    // 10 lies at -5.5 and 4.5 from it.
    const float cx = (dest.left + dest.right) * 0.5f + dx, cy = (dest.top + dest.bottom) * 0.5f + dy;
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (TextVertex& v : quad) {
      const float x = v.x - cx, y = v.y - cy;
      // With y growing downwards, a positive angle turns clockwise on screen.
      v.x = cx + x * c - y * s;
      v.y = cy + x * s + y * c;
    }
  }
  out.insert(out.end(), quad, quad + 4);
}

}  // namespace device_fonts
