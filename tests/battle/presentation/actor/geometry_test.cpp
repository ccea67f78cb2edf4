// The motion table, the angle wrapping and the yaw-pitch-distance point.
#include "battle/presentation/actor/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "support/allocation/allocation_count.h"

namespace {

using tovrane::Interface::motion_code_name;
using tovrane::Interface::polar_point;
using tovrane::Interface::wrap_to_period;

// Checks three functions separately: the lookup from a motion code to its animation entry, the
// wrapping of a value into a period, and the turning of yaw, pitch and distance into a point.
// Lookup results are compared by content, by address and by allocation count. The float results
// are compared exactly at the edges and with a tolerance where the rounding of pi enters.
std::string NameOf(const std::int32_t code) {
  const auto& name = motion_code_name(code).name;
  return name.empty() ? std::string() : std::string(name.c_str());
}

TEST(MotionTable, CodesNameTheirAnimationsWithTheirFaceOptions) {
  struct row_t {
    std::int32_t code;
    const char* name;
    std::int32_t option;
  };
  // The rows sit on the edges of the ranges: 11 and 110 bound the shared damage codes, 111 is the
  // last named code, and 0, 112 and the negatives give the empty entry with option -1. Codes 2 and
  // 3 share a name but differ in option, so the name alone does not identify an entry.
  const row_t rows[] = {{0, "", -1},       {1, "STAND", 6},    {2, "HUNGRY", 7},  {3, "HUNGRY", 6},
                        {4, "FREEZE", 1},  {5, "HUG", 5},      {6, "DAMAGE", 0},  {7, "DEAD", 2},
                        {8, "READY", 3},   {9, "CHARGE", 3},   {10, "CAST", 3},   {11, "DAMAGE", 0},
                        {50, "DAMAGE", 0}, {110, "DAMAGE", 0}, {111, "RUN", 5},   {112, "", -1},
                        {-1, "", -1},      {-2147483647 - 1, "", -1}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(NameOf(row.code), row.name);
    EXPECT_EQ(motion_code_name(row.code).option, row.option);
    EXPECT_FALSE(motion_code_name(row.code).fixed);
  }
  // The damage codes share one entry; running has its own.
  EXPECT_EQ(&motion_code_name(50), &motion_code_name(11));
  EXPECT_NE(&motion_code_name(111), &motion_code_name(11));
}

TEST(MotionTable, ALookupAllocatesNothing) {
  motion_code_name(1);  // built before counting
  test_support::AllocationCount count;
  // Runs past both ends of the table, so the empty entry must come without an allocation too.
  for (std::int32_t code = -3; code < 120; ++code) motion_code_name(code);
  EXPECT_EQ(count.count(), 0u);
}

TEST(WrapToPeriod, WrapsIntoThePeriodWithItsEdgeCases) {
  constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  EXPECT_NEAR(wrap_to_period(two_pi, -std::numbers::pi_v<float> / 2.0f), 1.5f * std::numbers::pi_v<float>, 1e-5f);
  // A value equal to the period becomes 0, so for finite values the upper end is excluded.
  EXPECT_EQ(wrap_to_period(two_pi, two_pi), 0.0f);
  EXPECT_EQ(wrap_to_period(0.0f, 3.0f), 0.0f);
  EXPECT_EQ(wrap_to_period(-1.0f, 3.0f), 0.0f);
  EXPECT_TRUE(std::isnan(wrap_to_period(nan, 1.0f)));
  EXPECT_TRUE(std::isnan(wrap_to_period(1.0f, nan)));
  EXPECT_TRUE(std::isnan(wrap_to_period(inf, 1.0f)));
  // An infinite value is pinned to an end instead of giving NaN: 0 below, the period itself above.
  EXPECT_EQ(wrap_to_period(4.0f, -inf), 0.0f);
  EXPECT_EQ(wrap_to_period(4.0f, inf), 4.0f);
  EXPECT_EQ(wrap_to_period(4.0f, 9.0f), 1.0f);
  // Negative values still land in the period: -9 + 3 * 4 = 3, while the exact multiple -8 gives 0
  // and not 4.
  EXPECT_EQ(wrap_to_period(4.0f, -9.0f), 3.0f);
  EXPECT_EQ(wrap_to_period(4.0f, -8.0f), 0.0f);
}

TEST(PolarPoint, LiesAtTheDistanceInTheDirection) {
  // The argument packs yaw, pitch and distance into x, y and z. Yaw 0 points along +z, a quarter
  // turn along +x, and a negative pitch points up.
  const D3DXVECTOR3 ahead = polar_point(D3DXVECTOR3(0.0f, 0.0f, 3.0f));
  EXPECT_FLOAT_EQ(ahead.x, 0.0f);
  EXPECT_FLOAT_EQ(ahead.y, 0.0f);
  EXPECT_FLOAT_EQ(ahead.z, 3.0f);
  const D3DXVECTOR3 right = polar_point(D3DXVECTOR3(std::numbers::pi_v<float> / 2.0f, 0.0f, 3.0f));
  EXPECT_NEAR(right.x, 3.0f, 1e-5f);
  EXPECT_NEAR(right.y, 0.0f, 1e-5f);
  EXPECT_NEAR(right.z, 0.0f, 1e-5f);
  const D3DXVECTOR3 up = polar_point(D3DXVECTOR3(0.0f, -std::numbers::pi_v<float> / 2.0f, 2.0f));
  EXPECT_NEAR(up.y, 2.0f, 1e-5f);
}

}  // namespace
