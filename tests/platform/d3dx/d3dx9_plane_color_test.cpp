// The D3DX plane and colour functions and the colour's packed conversions.
#include "platform/d3dx/d3dx9_math.h"

#include <gtest/gtest.h>

#include "support/d3dx9_expect.h"

namespace {

using test_support::Near;

// Checks the D3DX plane and colour functions against small values worked out by hand. A plane (a,
// b, c, d) holds the points where ax + by + cz + d = 0, so the tests build planes, measure points
// against them, cut them with lines and move them by matrices. The colour tests convert between
// four floats and a packed 32-bit value, then go through the arithmetic, where results outside 0
// to 1 are kept. Outputs are reused from one check to the next, and each call overwrites them.
TEST(D3DXPlane, FromPointNormalAndFromPoints) {
  const D3DXVECTOR3 point(0, 2, 0), normal(0, 1, 0);
  D3DXPLANE plane;
  EXPECT_TRUE(Near(*D3DXPlaneFromPointNormal(&plane, &point, &normal), D3DXPLANE(0, 1, 0, -2)));
  // (v2 - v1) x (v3 - v1) = (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
  const D3DXVECTOR3 v1(0, 3, 0), v2(1, 3, 0), v3(0, 3, 1);
  EXPECT_TRUE(Near(*D3DXPlaneFromPoints(&plane, &v1, &v2, &v3), D3DXPLANE(0, -1, 0, 3)));
  const D3DXVECTOR3 far(5, 10, 2);
  EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&plane, &v2), 0);
  // The value is signed: -10 + 3 = -7 puts the point on the side the normal points away from.
  EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&plane, &far), -7);
}

TEST(D3DXPlane, DotsScaleAndNormalize) {
  const D3DXPLANE plane(1, 2, 3, 4);
  const D3DXVECTOR3 v(1, 1, 1);
  const D3DXVECTOR4 v4(1, 1, 1, 2);
  // A coordinate counts d once: 1 + 2 + 3 + 4 = 10. A normal leaves d out and gives 6, and the
  // four-part dot multiplies d by w: 6 + 4 * 2 = 14.
  EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&plane, &v), 10);
  EXPECT_FLOAT_EQ(D3DXPlaneDotNormal(&plane, &v), 6);
  EXPECT_FLOAT_EQ(D3DXPlaneDot(&plane, &v4), 14);
  D3DXPLANE out;
  EXPECT_TRUE(Near(*D3DXPlaneScale(&out, &plane, 2), D3DXPLANE(2, 4, 6, 8)));
  // Only the normal sets the length, sqrt(9 + 16) = 5, but d is divided by it too: 10 / 5 = 2.
  const D3DXPLANE unnormalised(0, 3, 4, 10);
  EXPECT_TRUE(Near(*D3DXPlaneNormalize(&out, &unnormalised), D3DXPLANE(0, 0.6f, 0.8f, 2)));
}

TEST(D3DXPlane, IntersectLineMeetsTheInfiniteLineOrReportsParallel) {
  const D3DXPLANE plane(0, 1, 0, -2);  // y = 2
  const D3DXVECTOR3 a(0, 0, 0), b(1, 4, 0), c(3, 0, 1), d(5, 0, 7);
  D3DXVECTOR3 out;
  // The line climbs from y = 0 to 4 and meets y = 2 halfway, at x = 0.5.
  EXPECT_EQ(D3DXPlaneIntersectLine(&out, &plane, &a, &b), &out);
  EXPECT_TRUE(Near(out, D3DXVECTOR3(0.5f, 2, 0)));
  // Beyond the second point: the line is not clipped to the segment.
  const D3DXVECTOR3 e(0, 1, 0);
  EXPECT_TRUE(Near(*D3DXPlaneIntersectLine(&out, &plane, &a, &e), D3DXVECTOR3(0, 2, 0)));
  // Both points have y = 0, so the line runs parallel to the plane and there is no point to
  // return.
  EXPECT_EQ(D3DXPlaneIntersectLine(&out, &plane, &c, &d), nullptr);
}

TEST(D3DXPlane, TransformWithTheInverseTranspose) {
  const D3DXPLANE plane(0, 1, 0, 0);  // y = 0
  D3DXMATRIX move, inverse, inverseTranspose;
  D3DXMatrixTranslation(&move, 0, 5, 0);
  D3DXMatrixInverse(&inverse, nullptr, &move);
  // Planes need the inverse transpose of the matrix that moves points. Lifting y = 0 by 5 gives
  // the plane y = 5, whose d is -5.
  D3DXMatrixTranspose(&inverseTranspose, &inverse);
  D3DXPLANE out;
  EXPECT_TRUE(Near(*D3DXPlaneTransform(&out, &plane, &inverseTranspose), D3DXPLANE(0, 1, 0, -5)));
}

TEST(D3DXColor, PackedConversionsClampAndRound) {
  // The bytes are alpha, red, green, blue from the top: 0x80, 0xFF, 0x40, 0x00.
  const D3DXCOLOR unpacked(0x80FF4000u);
  EXPECT_TRUE(Near(unpacked, D3DXCOLOR(1, 64 / 255.0f, 0, 128 / 255.0f)));
  EXPECT_EQ(static_cast<DWORD>(unpacked), 0x80FF4000u);
  // 0.5 * 255 = 127.5 rounds up to 128, which is 0x80.
  EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(1, 0.5f, 0, 1)), 0xFFFF8000u);
  // Packing clamps first, so 2 becomes 0xFF and -1 becomes 0. Then 0.25 * 255 = 63.75 rounds to
  // 64, or 0x40.
  EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(2, -1, 0.25f, 1)), 0xFFFF0040u);
  const D3DCOLORVALUE plain = D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_FLOAT_EQ(plain.b, 0.3f);
  const D3DCOLORVALUE* asPlain = D3DXCOLOR(plain);
  EXPECT_NE(asPlain, nullptr);
}

TEST(D3DXColor, ArithmeticFunctions) {
  const D3DXCOLOR a(0.2f, 0.4f, 0.6f, 1), b(1, 0.5f, 0, 0.5f);
  D3DXCOLOR out;
  EXPECT_TRUE(Near(*D3DXColorLerp(&out, &a, &b, 0.5f), D3DXCOLOR(0.6f, 0.45f, 0.3f, 0.75f)));
  EXPECT_TRUE(Near(*D3DXColorModulate(&out, &a, &b), D3DXCOLOR(0.2f, 0.2f, 0, 0.5f)));
  EXPECT_TRUE(Near(*D3DXColorScale(&out, &a, 2), D3DXCOLOR(0.4f, 0.8f, 1.2f, 2)));
  EXPECT_TRUE(Near(*D3DXColorAdd(&out, &a, &b), D3DXCOLOR(1.2f, 0.9f, 0.6f, 1.5f)));
  EXPECT_TRUE(Near(*D3DXColorSubtract(&out, &a, &b), D3DXCOLOR(-0.8f, -0.1f, 0.6f, 0.5f)));
  // Each colour channel becomes 1 - c, while alpha is kept.
  EXPECT_TRUE(Near(*D3DXColorNegative(&out, &a), D3DXCOLOR(0.8f, 0.6f, 0.4f, 1)));
  // Contrast stretches the distance from 0.5: 0.5 + 2 * (0.2 - 0.5) = -0.1, without clamping.
  // Alpha is kept.
  EXPECT_TRUE(Near(*D3DXColorAdjustContrast(&out, &a, 2), D3DXCOLOR(-0.1f, 0.3f, 0.7f, 1)));
  const D3DXCOLOR grey(0.5f, 0.5f, 0.5f, 0.3f);
  // A grey already equals its own luminance, so no saturation factor can move it.
  EXPECT_TRUE(Near(*D3DXColorAdjustSaturation(&out, &grey, 3), grey));
  // Factor 0 leaves only the luminance, 0.2125 * 1 + 0.7154 * 0.5 = 0.5702, in all three channels.
  EXPECT_TRUE(Near(*D3DXColorAdjustSaturation(&out, &b, 0), D3DXCOLOR(0.5702f, 0.5702f, 0.5702f, 0.5f)));
  EXPECT_TRUE(Near(a * 2.0f - a, a));
}

}  // namespace
