// Row copies between buffers of different strides.
#include "core/graphic/copy_rows.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "support/test_names.h"

namespace {

// The source counts up from 1, so an expected value v is the source byte at offset v - 1. With a
// source stride of 4, the second row therefore starts with 5.
struct rows_case_t {
  std::string name;
  std::size_t rows, destination_stride, source_stride, row_length;
  std::vector<int> expected;  // the destination afterwards; it starts as 0xEE bytes (shown as -1)
};

class CopyRows : public ::testing::TestWithParam<rows_case_t> {};

TEST_P(CopyRows, CopiesAndPadsAsTheStridesSay) {
  const rows_case_t& c = GetParam();
  std::vector<unsigned char> source(32);
  std::iota(source.begin(), source.end(), 1);
  // 0xEE is above the highest source byte, 32, so an untouched byte can't be mistaken for a copied
  // one, and writes into gaps or past the last row show.
  std::vector<unsigned char> destination(c.expected.size(), 0xEE);
  tovrane::graphic::copy_rows(destination.data(), source.data(), c.rows, c.destination_stride, c.source_stride,
                              c.row_length);
  std::vector<int> got;
  for (const unsigned char byte : destination) got.push_back(byte == 0xEE ? -1 : byte);
  EXPECT_EQ(got, c.expected);
}

// With a source stride of 2 and a row length of 4, two bytes are copied and the rest of the row is
// zeroed, but not past the destination stride: a stride of 3 gives 1, 2, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRows,
    ::testing::Values(
        rows_case_t{"equal strides one block", 2, 3, 3, 3, {1, 2, 3, 4, 5, 6, -1}},
        rows_case_t{"wider destination keeps its gap", 2, 4, 3, 3, {1, 2, 3, -1, 4, 5, 6, -1}},
        rows_case_t{"narrow source zero fills the row", 2, 4, 2, 4, {1, 2, 0, 0, 3, 4, 0, 0}},
        rows_case_t{"narrow source fills only up to the destination stride", 2, 3, 2, 4, {1, 2, 0, 3, 4, 0}},
        rows_case_t{"wide source copies the row length", 2, 2, 4, 2, {1, 2, 5, 6, -1}},
        rows_case_t{"narrow destination copies its stride", 2, 2, 4, 3, {1, 2, 5, 6, -1}},
        rows_case_t{"no rows copies nothing", 0, 3, 3, 3, {-1, -1, -1}}),
    test_support::ByName());

TEST(CopyRowsSameBuffer, CopiesNothing) {
  std::vector<unsigned char> buffer = {1, 2, 3, 4};
  tovrane::graphic::copy_rows(buffer.data(), buffer.data(), 2, 1, 2, 2);
  // A copy that did run would put byte 2 into byte 1 for the second row and leave 1, 3, 3, 4.
  EXPECT_EQ(buffer, (std::vector<unsigned char>{1, 2, 3, 4}));
}

}  // namespace
