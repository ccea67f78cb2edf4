// Point-sampled copies of 32-bit texels through per-byte tables, a destination row at a time.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/raster/state.h"

namespace platform::d3d9::raster {
namespace {

// Builds one destination row: columns[x] names the source texel for pixel x, so any scaling or
// repetition lives in that list. Each byte of the texel picks an entry already shifted into place
// for the destination format, and the four are ORed together.
template <class Word>
void CopyRow(const PointCopyCall& copy, const std::uint32_t* source, Word* out) {
  const std::uint32_t(&t)[4][256] = copy.tables->byte;
  const int* const columns = copy.columns.data();
  const std::size_t n = copy.columns.size();
  for (std::size_t x = 0; x < n; ++x) {
    const std::uint32_t texel = source[columns[x]];
    out[x] = static_cast<Word>(t[0][texel & 0xFF] | t[1][(texel >> 8) & 0xFF] | t[2][(texel >> 16) & 0xFF] |
                               t[3][texel >> 24]);
  }
}

}  // namespace

// The band first to last, both inclusive, counts source rows, so bands that don't overlap write
// separate destination rows. With rows {0, 0, 1, 2, 2}, band 1 to 2 fills destination rows 2 to 4
// below top.
void CopyPointRows(const PointCopyCall& copy, const int first, const int last) {
  if (!copy.tables || !copy.source || !copy.dest) return;
  // The rows never decrease: the band's destination rows are one run.
  const auto begin = std::lower_bound(copy.rows.begin(), copy.rows.end(), first);
  const auto end = std::upper_bound(begin, copy.rows.end(), last);
  for (auto row = begin; row != end; ++row) {
    const auto y = static_cast<std::size_t>(row - copy.rows.begin());
    const auto* source = reinterpret_cast<const std::uint32_t*>(copy.source + static_cast<std::ptrdiff_t>(*row) * copy.sourcePitch);
    std::uint8_t* out = copy.dest + static_cast<std::ptrdiff_t>(copy.top + static_cast<int>(y)) * copy.destPitch +
                        static_cast<std::ptrdiff_t>(copy.left) * copy.destBytes;
    if (copy.plain) {
      // Bypasses the tables, so plain requires consecutive columns, at least one of them, and a
      // four-byte destination.
      std::memcpy(out, source + copy.columns.front(), copy.columns.size() * 4);
    } else if (copy.destBytes == 2) {
      CopyRow(copy, source, reinterpret_cast<std::uint16_t*>(out));
    } else {
      CopyRow(copy, source, reinterpret_cast<std::uint32_t*>(out));
    }
  }
}

}  // namespace platform::d3d9::raster
