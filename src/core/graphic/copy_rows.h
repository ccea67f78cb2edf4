// Copying a block of rows between buffers of different strides.
#pragma once

#include <cstddef>

namespace tovrane::graphic {

// Copies `rows` rows of `row_length` bytes. Equal strides that equal the row length take one
// block copy; otherwise each row copies the smallest of the two strides and the row length,
// and when the source stride is the smallest, the destination row is zero-filled up to the
// smaller of its stride and the row length. Nothing for no rows or equal buffers.
void copy_rows(void* destination, const void* source, std::size_t rows, std::size_t destination_stride,
               std::size_t source_stride, std::size_t row_length);

}  // namespace tovrane::graphic
