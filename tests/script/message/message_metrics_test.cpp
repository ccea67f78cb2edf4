// The message windows' lengths from a font height: the values of the usual size, and sizes,
// sums and scaled positions at the ends of their ranges held within 32 bits.
#include "script/message/message_metrics.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace message_metrics_test {

using namespace tovrane::script;

namespace {

TEST(MessageGeometryTest, TheLengthsOfFontSize24) {
  const MessageGeometry g = message_geometry(24);
  EXPECT_EQ(g.line, 26);
  EXPECT_EQ(g.pitch, 37);
  EXPECT_EQ(g.reading, 11);
  EXPECT_EQ(g.reading_room, 13);
  EXPECT_EQ(g.plate_lift, 24);
  // 148 + 18 - 13 + 78 below the visual top.
  EXPECT_EQ(g.upper_window_bottom(0), 231);
  EXPECT_EQ(g.upper_window_bottom(40), 271);
}

TEST(MessageGeometryTest, SizesAtTheEndsOfTheirRangesAreHeldWithin32Bits) {
  const MessageGeometry huge = message_geometry(INT_MAX);
  EXPECT_EQ(huge.line, INT_MAX);
  EXPECT_EQ(huge.pitch, INT_MAX);
  EXPECT_EQ(huge.reading, 4 * std::int64_t{INT_MAX} / 9);
  EXPECT_EQ(huge.upper_window_bottom(INT_MAX), INT_MAX);
  // A negative size has no rise (the power is not a number): the room is -12500.
  const MessageGeometry negative = message_geometry(INT_MIN);
  EXPECT_EQ(negative.line, INT_MIN);
  EXPECT_EQ(negative.plate_lift, -12500);
  EXPECT_EQ(negative.reading_room, -12500);
  EXPECT_EQ(negative.upper_window_bottom(INT_MIN), INT_MIN);
}

TEST(MessageGeometryTest, SumsProductsAndScaledPositionsSaturate) {
  EXPECT_EQ(pixel_sum(INT_MAX, 1, -2), INT_MAX - 1);
  EXPECT_EQ(pixel_sum(INT_MAX, INT_MAX), INT_MAX);
  EXPECT_EQ(pixel_sum(INT_MIN, -1), INT_MIN);
  EXPECT_EQ(pixel_product(27, 1000000002), INT_MAX);
  EXPECT_EQ(pixel_product(-27, 1000000002), INT_MIN);
  EXPECT_EQ(scaled_pixel(2e9, 1.5, 0), INT_MAX);
  EXPECT_EQ(scaled_pixel(-2e9, 1.5, 0), INT_MIN);
  EXPECT_EQ(scaled_pixel(100, std::numeric_limits<double>::quiet_NaN(), 0), 0);
  EXPECT_EQ(scaled_pixel(100, 1.5, 10), 160);
}

}  // namespace

}  // namespace message_metrics_test
