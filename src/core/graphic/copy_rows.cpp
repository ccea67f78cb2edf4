// Row copies between buffers of different strides.
#include "core/graphic/copy_rows.h"

#include <algorithm>
#include <cstring>

namespace tovrane::graphic {

// The buffers must not overlap, because both paths use memcpy; the one exception is the same
// pointer twice, which returns early.
void copy_rows(void* const destination, const void* const source, const std::size_t rows,
               const std::size_t destination_stride, const std::size_t source_stride, const std::size_t row_length) {
  if (destination == source || rows == 0) return;
  if (destination_stride == row_length && source_stride == row_length) {
    std::memcpy(destination, source, rows * row_length);
    return;
  }
  const std::size_t copied = std::min({source_stride, destination_stride, row_length});
  // Only a source stride below both other sizes leaves a gap to fill, and then `padded` exceeds
  // `copied`, so the unsigned subtraction cannot wrap. With source stride 6, destination stride 8
  // and row length 8, each row copies 6 bytes and zeroes 2.
  const bool pad = source_stride < destination_stride && source_stride < row_length;
  const std::size_t padded = std::min(destination_stride, row_length);
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (std::size_t row = 0; row < rows; ++row, to += destination_stride, from += source_stride) {
    std::memcpy(to, from, copied);
    if (pad) std::memset(to + copied, 0, padded - copied);
  }
}

}  // namespace tovrane::graphic
