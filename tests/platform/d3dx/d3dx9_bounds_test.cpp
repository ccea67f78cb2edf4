// The D3DX bounding volumes of point lists, the ray probes and the 16-bit float conversions.
#include "platform/d3dx/d3dx9_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/d3dx9_expect.h"

namespace {

using test_support::Near;

// Same value as D3DERR_INVALIDCALL. The unsigned literal is above the range of the signed HRESULT,
// so the cast turns it into the negative number that FAILED tests for.
constexpr HRESULT kInvalidCall = static_cast<HRESULT>(0x8876086Cu);

// The two floats after the position make the stride 20 bytes instead of 12. The tests fill them
// with values far from the positions, so a function that ignored the stride argument would pull
// them in and change the result.
struct BoundsVertex {
  D3DXVECTOR3 position;
  FLOAT u, v;
};

// Each of the four corners is sqrt(1 + 4) from the mean, and the fifth point is the mean itself.
TEST(D3DXBounds, SphereCentreIsTheMeanAndRadiusTheFarthestPoint) {
  // Mean (1, 2, 0); the mean is not the centre of the enclosing box when points cluster.
  const BoundsVertex vertices[5] = {{{0, 0, 0}, 9, 9}, {{2, 0, 0}, 9, 9}, {{0, 4, 0}, 9, 9}, {{2, 4, 0}, 9, 9},
                              {{1, 2, 0}, 9, 9}};
  D3DXVECTOR3 centre;
  FLOAT radius = 0;
  ASSERT_EQ(D3DXComputeBoundingSphere(&vertices[0].position, 5, sizeof(BoundsVertex), &centre, &radius), S_OK);
  EXPECT_TRUE(Near(centre, D3DXVECTOR3(1, 2, 0)));
  EXPECT_FLOAT_EQ(radius, std::sqrt(5.0f));

  // The doubled origin pulls the mean to x = 1, which leaves (3, 0, 0) at distance 2. The smallest
  // enclosing sphere would have its centre at 1.5 and radius 1.5, so this input tells the two
  // definitions apart.
  const D3DXVECTOR3 lopsided[3] = {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}};
  ASSERT_EQ(D3DXComputeBoundingSphere(lopsided, 3, sizeof(D3DXVECTOR3), &centre, &radius), S_OK);
  EXPECT_TRUE(Near(centre, D3DXVECTOR3(1, 0, 0)));
  EXPECT_FLOAT_EQ(radius, 2);

  // A count of 1 uses just the first point; the radius must be exactly zero.
  ASSERT_EQ(D3DXComputeBoundingSphere(lopsided, 1, sizeof(D3DXVECTOR3), &centre, &radius), S_OK);
  EXPECT_EQ(radius, 0.0f);
}

// The stride 12 is the size of a packed D3DXVECTOR3. The outputs stay uninitialised because only
// the return codes are checked.
TEST(D3DXBounds, SphereAndBoxRefuseNullOrEmptyInput) {
  const D3DXVECTOR3 points[1] = {{1, 1, 1}};
  D3DXVECTOR3 centre, lo, hi;
  FLOAT radius;
  EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 1, 12, &centre, &radius), kInvalidCall);
  EXPECT_EQ(D3DXComputeBoundingSphere(points, 0, 12, &centre, &radius), kInvalidCall);
  EXPECT_EQ(D3DXComputeBoundingSphere(points, 1, 12, nullptr, &radius), kInvalidCall);
  EXPECT_EQ(D3DXComputeBoundingSphere(points, 1, 12, &centre, nullptr), kInvalidCall);
  EXPECT_EQ(D3DXComputeBoundingBox(nullptr, 1, 12, &lo, &hi), kInvalidCall);
  EXPECT_EQ(D3DXComputeBoundingBox(points, 0, 12, &lo, &hi), kInvalidCall);
}

// Every component is taken on its own: the low corner gets x from the second vertex, y from the
// first and z from the third. Stepping by 12 bytes would read the 100s as coordinates.
TEST(D3DXBounds, BoxOfStridedPositions) {
  const BoundsVertex vertices[3] = {{{1, -2, 3}, 100, 100}, {{-4, 5, 0}, -100, -100}, {{2, 0, -6}, 0, 0}};
  D3DXVECTOR3 lo, hi;
  ASSERT_EQ(D3DXComputeBoundingBox(&vertices[0].position, 3, sizeof(BoundsVertex), &lo, &hi), S_OK);
  EXPECT_TRUE(Near(lo, D3DXVECTOR3(-4, -2, -6)));
  EXPECT_TRUE(Near(hi, D3DXVECTOR3(2, 5, 3)));
}

struct ProbeCase {
  std::string name;
  D3DXVECTOR3 origin, direction;
  bool hitsBox, hitsSphere;
};

// One ray is tried against both volumes, so a case can expect different answers from them.
class BoundProbe : public ::testing::TestWithParam<ProbeCase> {};

// The box spans -1..1 on every axis; the sphere has radius 1 at the origin.
TEST_P(BoundProbe, ReportsWhetherTheRayMeetsTheVolume) {
  const ProbeCase& c = GetParam();
  const D3DXVECTOR3 lo(-1, -1, -1), hi(1, 1, 1), centre(0, 0, 0);
  // The result is compared with TRUE itself, so any other non-zero value fails.
  EXPECT_EQ(D3DXBoxBoundProbe(&lo, &hi, &c.origin, &c.direction), c.hitsBox ? TRUE : FALSE);
  EXPECT_EQ(D3DXSphereBoundProbe(&centre, 1, &c.origin, &c.direction), c.hitsSphere ? TRUE : FALSE);
}

// The corner case passes at x = y = 0.9: inside the box, but 0.81 + 0.81 = 1.62 exceeds the
// squared radius 1. A ray pointing away must miss although its line crosses the volume, and the
// diagonal direction is not normalised.
INSTANTIATE_TEST_SUITE_P(
    D3DXMath, BoundProbe,
    ::testing::Values(ProbeCase{"StraightAtIt", {0, 0, -5}, {0, 0, 1}, true, true},
                      ProbeCase{"AwayFromIt", {0, 0, -5}, {0, 0, -1}, false, false},
                      ProbeCase{"FromInside", {0.5f, 0.5f, 0.5f}, {1, 0, 0}, true, true},
                      ProbeCase{"PassingBeside", {0, 2, -5}, {0, 0, 1}, false, false},
                      ProbeCase{"ThroughTheBoxCornerOnly", {0.9f, 0.9f, -5}, {0, 0, 1}, true, false},
                      ProbeCase{"Diagonal", {-5, -5, -5}, {1, 1, 1}, true, true},
                      ProbeCase{"ParallelOutside", {3, 0, 0}, {0, 1, 0}, false, false}),
    [](const auto& info) { return info.param.name; });

struct HalfCase {
  std::string name;
  FLOAT value;
  WORD half;
};

class Float16 : public ::testing::TestWithParam<HalfCase> {};

// Comparing the raw bits keeps 0x8000 and 0x0000 apart, which a comparison as numbers would not.
TEST_P(Float16, ConvertsToTheNearestHalf) {
  D3DXFLOAT16 out;
  D3DXFloat32To16Array(&out, &GetParam().value, 1);
  EXPECT_EQ(out.value, GetParam().half);
}

// Ties go to the even bit pattern. 1 + 2^-11 lies halfway between 0x3C00 and 0x3C01 and goes down;
// 1 + 3 * 2^-11 lies between 0x3C01 and 0x3C02 and goes up. 65520 is halfway from 65504 to 65536,
// so it becomes infinity.
INSTANTIATE_TEST_SUITE_P(
    D3DXMath, Float16,
    ::testing::Values(HalfCase{"One", 1.0f, 0x3C00}, HalfCase{"MinusTwo", -2.0f, 0xC000},
                      HalfCase{"Zero", 0.0f, 0x0000}, HalfCase{"NegativeZero", -0.0f, 0x8000},
                      HalfCase{"Largest", 65504.0f, 0x7BFF}, HalfCase{"OverflowTieGoesToInfinity", 65520.0f, 0x7C00},
                      HalfCase{"JustBelowOverflowTie", 65519.0f, 0x7BFF},
                      HalfCase{"Infinity", std::numeric_limits<float>::infinity(), 0x7C00},
                      HalfCase{"SmallestSubnormal", std::ldexp(1.0f, -24), 0x0001},
                      HalfCase{"HalfOfSmallestSubnormalTiesToZero", std::ldexp(1.0f, -25), 0x0000},
                      HalfCase{"SmallestNormal", std::ldexp(1.0f, -14), 0x0400},
                      HalfCase{"TieRoundsToEven", 1.0f + std::ldexp(1.0f, -11), 0x3C00},
                      HalfCase{"TieRoundsUpToEven", 1.0f + 3 * std::ldexp(1.0f, -11), 0x3C02},
                      HalfCase{"OneThird", 1.0f / 3, 0x3555}),
    [](const auto& info) { return info.param.name; });

TEST(Float16Conversion, HalvesComeBackExactly) {
  // The values include both zero and infinity, the smallest and largest subnormals (0x0001,
  // 0x03FF), the smallest normal 0x0400 and negative numbers.
  for (WORD h : {0x0000, 0x0001, 0x03FF, 0x0400, 0x3C00, 0x3555, 0x7BFF, 0x7C00, 0x8001, 0xC000, 0xFBFF}) {
    D3DXFLOAT16 half;
    half.value = h;
    FLOAT f;
    D3DXFloat16To32Array(&f, &half, 1);
    EXPECT_EQ(D3DXFLOAT16(f).value, h) << std::hex << h;
  }
  D3DXFLOAT16 nan;
  // A NaN is unequal to itself and its payload may change, so these checks ask isnan instead of
  // comparing values or bits.
  nan.value = 0x7E00;
  EXPECT_TRUE(std::isnan(static_cast<FLOAT>(nan)));
  EXPECT_TRUE(std::isnan(static_cast<FLOAT>(D3DXFLOAT16(std::numeric_limits<float>::quiet_NaN()))));
  // Equality of halves goes by value: their bits are 0x8000 and 0x0000, yet they must compare
  // equal.
  EXPECT_EQ(D3DXFLOAT16(-0.0f), D3DXFLOAT16(0.0f));
  const D3DXFLOAT16 halves[3] = {D3DXFLOAT16(1), D3DXFLOAT16(-0.5f), D3DXFLOAT16(2)};
  EXPECT_EQ(D3DXVECTOR3(halves), D3DXVECTOR3(1, -0.5f, 2));
}

}  // namespace
