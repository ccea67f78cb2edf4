/*
 * Pins down two number conversions: rounding to the nearest whole number with halves going to the
 * even neighbour, and cutting a double down to 32 bits.
 */
#include "tlib/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Rounding, TiesGoToEven) {
  EXPECT_EQ(tovrane::round_even_float(2.5f), 2.0f);
  EXPECT_EQ(tovrane::round_even_float(3.5f), 4.0f);
  EXPECT_EQ(tovrane::round_even_float(-2.5f), -2.0f);
  // Negative and positive zero compare equal, so the sign of the result is not checked.
  EXPECT_EQ(tovrane::round_even_float(-0.5f), -0.0f);
  EXPECT_EQ(tovrane::round_even_float(3.49f), 3.0f);
  EXPECT_EQ(tovrane::round_even_float(2.6f), 3.0f);
  EXPECT_EQ(tovrane::round_even_double(0.5), 0.0);
  EXPECT_EQ(tovrane::round_even_double(1.5), 2.0);
}

// The fraction is cut before the range is judged, so 2147483647.9 still fits. INT32_MIN is thus
// ambiguous: -2147483648.9 reaches it properly, NaN by failing.
TEST(Rounding, TruncationOutsideInt32GivesTheIndefiniteValue) {
  EXPECT_EQ(tovrane::truncate_to_int32(-2.9), -2);
  EXPECT_EQ(tovrane::truncate_to_int32(2147483647.9), 2147483647);
  EXPECT_EQ(tovrane::truncate_to_int32(2147483648.0), INT32_MIN);
  EXPECT_EQ(tovrane::truncate_to_int32(-2147483648.9), INT32_MIN);
  EXPECT_EQ(tovrane::truncate_to_int32(-2147483649.0), INT32_MIN);
  EXPECT_EQ(tovrane::truncate_to_int32(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
}

}  // namespace
