// Rectangle copies with conversion and scaling. Same format and size copies bytes; colour
// conversion goes through four floats (exact for every integer format); scaling samples at
// pixel centres, by nearest texel or bilinear weights with edges clamped.
#include "platform/d3d9/copy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::d3d9 {
namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

void CopyBytes(const SurfaceView& s, const RECT& sr, const SurfaceView& d, const RECT& dr) {
  const UINT bpp = BytesPerPixel(s.format);
  const std::size_t row_bytes = static_cast<std::size_t>(Width(sr)) * bpp;
  for (LONG y = 0; y < Height(sr); ++y) {
    std::memmove(d.Row(dr.top + y) + static_cast<std::size_t>(dr.left) * bpp,
                 s.Row(sr.top + y) + static_cast<std::size_t>(sr.left) * bpp, row_bytes);
  }
}

Color4 Fetch(const SurfaceView& s, LONG x, LONG y) {
  return ReadTexel(s.format, s.Row(y) + static_cast<std::size_t>(x) * BytesPerPixel(s.format));
}

Color4 Lerp(const Color4& a, const Color4& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color4 SampleLinear(const SurfaceView& s, const RECT& sr, float fx, float fy) {
  const float x = fx - 0.5f, y = fy - 0.5f;
  const LONG x0f = static_cast<LONG>(std::floor(x)), y0f = static_cast<LONG>(std::floor(y));
  const float tx = x - static_cast<float>(x0f), ty = y - static_cast<float>(y0f);
  auto cx = [&](LONG v) { return std::clamp(v, sr.left, sr.right - 1); };
  auto cy = [&](LONG v) { return std::clamp(v, sr.top, sr.bottom - 1); };
  const Color4 top = Lerp(Fetch(s, cx(x0f), cy(y0f)), Fetch(s, cx(x0f + 1), cy(y0f)), tx);
  const Color4 bottom = Lerp(Fetch(s, cx(x0f), cy(y0f + 1)), Fetch(s, cx(x0f + 1), cy(y0f + 1)), tx);
  return Lerp(top, bottom, ty);
}

}  // namespace

bool Intersect(const RECT& a, const RECT& b, RECT& out) {
  out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return out.left < out.right && out.top < out.bottom;
}

bool CopyRect(const SurfaceView& s, const RECT& sr, const SurfaceView& d, const RECT& dr, CopyFilter filter) {
  const bool same_size = Width(sr) == Width(dr) && Height(sr) == Height(dr);
  if (s.format == d.format && same_size) {
    CopyBytes(s, sr, d, dr);
    return true;
  }
  if (!IsColorFormat(s.format) || !IsColorFormat(d.format)) return false;
  const UINT dbpp = BytesPerPixel(d.format);
  const float sx = static_cast<float>(Width(sr)) / static_cast<float>(Width(dr));
  const float sy = static_cast<float>(Height(sr)) / static_cast<float>(Height(dr));
  for (LONG y = 0; y < Height(dr); ++y) {
    BYTE* out = d.Row(dr.top + y) + static_cast<std::size_t>(dr.left) * dbpp;
    const float fy = static_cast<float>(sr.top) + (static_cast<float>(y) + 0.5f) * sy;
    for (LONG x = 0; x < Width(dr); ++x, out += dbpp) {
      Color4 c;
      if (same_size) {
        c = Fetch(s, sr.left + x, sr.top + y);
      } else if (filter == CopyFilter::kPoint) {
        const float fx = static_cast<float>(sr.left) + (static_cast<float>(x) + 0.5f) * sx;
        c = Fetch(s, std::min(static_cast<LONG>(fx), sr.right - 1), std::min(static_cast<LONG>(fy), sr.bottom - 1));
      } else {
        c = SampleLinear(s, sr, static_cast<float>(sr.left) + (static_cast<float>(x) + 0.5f) * sx, fy);
      }
      WriteTexel(d.format, out, c);
    }
  }
  return true;
}

void FillRect(const SurfaceView& d, const RECT& rect, D3DCOLOR color) {
  const UINT bpp = BytesPerPixel(d.format);
  if (bpp == 0 || rect.left >= rect.right || rect.top >= rect.bottom) return;
  std::vector<BYTE> texel(bpp);
  WriteArgb(d.format, texel.data(), color);
  // The first row is filled texel by texel (4-byte texels as words), the others copy it.
  const std::size_t bytes = static_cast<std::size_t>(rect.right - rect.left) * bpp;
  BYTE* const first = d.Row(rect.top) + static_cast<std::size_t>(rect.left) * bpp;
  if (bpp == 4) {
    std::uint32_t word;
    std::memcpy(&word, texel.data(), 4);
    for (std::size_t at = 0; at < bytes; at += 4) std::memcpy(first + at, &word, 4);
  } else {
    for (std::size_t at = 0; at < bytes; at += bpp) std::memcpy(first + at, texel.data(), bpp);
  }
  for (LONG y = rect.top + 1; y < rect.bottom; ++y)
    std::memcpy(d.Row(y) + static_cast<std::size_t>(rect.left) * bpp, first, bytes);
}

}  // namespace platform::d3d9
