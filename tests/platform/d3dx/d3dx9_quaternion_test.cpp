// The D3DX quaternion functions: agreement with the matrix rotations, products, inverses and
// spherical interpolation.
#include "platform/d3dx/d3dx9_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/d3dx9_expect.h"

namespace {

using test_support::Near;
using test_support::SameRotation;

constexpr FLOAT kQuaternionHalfPi = D3DX_PI / 2;

// Each D3DX call here returns its output pointer, so the dereference copies the result out before
// the local dies. Comparing matrices also hides the sign of a quaternion: q and -q give the same
// matrix, because each rotation term is a product of two components.
D3DXMATRIX MatrixOf(const D3DXQUATERNION& q) {
  D3DXMATRIX m;
  return *D3DXMatrixRotationQuaternion(&m, &q);
}

// The axis may have any length, as the function normalises it; tests pass (0, 0, 3) and (0, 1, 1).
// The angle is in radians.
D3DXQUATERNION AxisAngle(FLOAT x, FLOAT y, FLOAT z, FLOAT angle) {
  const D3DXVECTOR3 axis(x, y, z);
  D3DXQUATERNION q;
  return *D3DXQuaternionRotationAxis(&q, &axis, angle);
}

TEST(D3DXQuaternion, RotationAxisHasTheHalfAngleForm) {
  // The vector part is the unit axis times sin(angle / 2) and w is cos(angle / 2). A quarter turn
  // has a half angle of pi / 4, so both are 0.7071, and the axis length 3 must not show up in z.
  EXPECT_TRUE(Near(AxisAngle(0, 0, 3, kQuaternionHalfPi), D3DXQUATERNION(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))));
  EXPECT_TRUE(Near(AxisAngle(1, 0, 0, D3DX_PI), D3DXQUATERNION(1, 0, 0, 0)));
}

struct YawPitchRollCase {
  std::string name;
  FLOAT yaw, pitch, roll;
};

class QuaternionYawPitchRoll : public ::testing::TestWithParam<YawPitchRollCase> {};

TEST_P(QuaternionYawPitchRoll, MatchesTheMatrixRotation) {
  const YawPitchRollCase& c = GetParam();
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, c.yaw, c.pitch, c.roll);
  D3DXMATRIX expected;
  D3DXMatrixRotationYawPitchRoll(&expected, c.yaw, c.pitch, c.roll);
  // The matrix function serves as the reference, so both must apply roll, pitch and yaw in the
  // same order; the "All" case, with three non-zero angles, is sensitive to that order.
  EXPECT_TRUE(Near(MatrixOf(q), expected));
  EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, 1e-6f);
  // And back from the matrix to the same rotation.
  D3DXQUATERNION back;
  D3DXQuaternionRotationMatrix(&back, &expected);
  // The matrix cannot tell q from -q, so the way back may return either sign and a plain Near
  // would be too strict. The half-turn cases bring w close to zero, where an extraction that
  // divides by w would break down.
  EXPECT_TRUE(SameRotation(back, q));
}

INSTANTIATE_TEST_SUITE_P(D3DXMath, QuaternionYawPitchRoll,
                         ::testing::Values(YawPitchRollCase{"None", 0, 0, 0}, YawPitchRollCase{"Yaw", 0.8f, 0, 0},
                                           YawPitchRollCase{"Pitch", 0, -0.6f, 0},
                                           YawPitchRollCase{"Roll", 0, 0, 1.2f},
                                           YawPitchRollCase{"All", 0.3f, -1.1f, 2.0f},
                                           YawPitchRollCase{"HalfTurnYaw", D3DX_PI, 0, 0},
                                           YawPitchRollCase{"HalfTurnPitch", 0, D3DX_PI, 0},
                                           YawPitchRollCase{"HalfTurnRoll", 0, 0, D3DX_PI},
                                           YawPitchRollCase{"Large", 5.0f, 4.0f, -3.5f}),
                         [](const auto& info) { return info.param.name; });

TEST(D3DXQuaternion, RotationAxisMatchesTheMatrixRotation) {
  const D3DXVECTOR3 axis(1, -2, 0.5f);
  D3DXMATRIX expected;
  D3DXMatrixRotationAxis(&expected, &axis, 0.9f);
  EXPECT_TRUE(Near(MatrixOf(AxisAngle(axis.x, axis.y, axis.z, 0.9f)), expected));
}

TEST(D3DXQuaternion, MultiplyIsTheFirstRotationFollowedByTheSecond) {
  const D3DXQUATERNION q1 = AxisAngle(1, 0, 0, 0.7f), q2 = AxisAngle(0, 1, 1, -1.3f);
  D3DXQUATERNION product;
  D3DXQuaternionMultiply(&product, &q1, &q2);
  // With row vectors the left matrix acts first, so the product of q1 and q2 has to match M(q1) *
  // M(q2). Swapping the operands would give another rotation, since the two axes differ.
  EXPECT_TRUE(Near(MatrixOf(product), MatrixOf(q1) * MatrixOf(q2)));
  EXPECT_TRUE(Near(q1 * q2, product));
  D3DXQUATERNION accumulated = q1;
  accumulated *= q2;
  EXPECT_TRUE(Near(accumulated, product));
  // A quarter turn about x, then one about y: x stays, then goes to -z; z goes to -y, then stays.
  const D3DXQUATERNION x90 = AxisAngle(1, 0, 0, kQuaternionHalfPi), y90 = AxisAngle(0, 1, 0, kQuaternionHalfPi);
  D3DXQuaternionMultiply(&product, &x90, &y90);
  const D3DXMATRIX m = MatrixOf(product);
  const D3DXVECTOR3 ex(1, 0, 0), ez(0, 0, 1);
  D3DXVECTOR3 out;
  EXPECT_TRUE(Near(*D3DXVec3TransformNormal(&out, &ex, &m), D3DXVECTOR3(0, 0, -1)));
  EXPECT_TRUE(Near(*D3DXVec3TransformNormal(&out, &ez, &m), D3DXVECTOR3(0, -1, 0)));
}

TEST(D3DXQuaternion, InverseConjugateAndNormalize) {
  const D3DXQUATERNION q(1, 2, 3, 4);
  D3DXQUATERNION out, product;
  EXPECT_TRUE(Near(*D3DXQuaternionConjugate(&out, &q), D3DXQUATERNION(-1, -2, -3, 4)));
  // The inverse is the conjugate divided by the squared length, 1 + 4 + 9 + 16 = 30. For a unit
  // quaternion the two would agree, so a non-unit one is needed to tell them apart.
  EXPECT_TRUE(Near(*D3DXQuaternionInverse(&out, &q), D3DXQUATERNION(-1, -2, -3, 4) / 30.0f));
  D3DXQuaternionMultiply(&product, &q, &out);
  EXPECT_TRUE(Near(product, D3DXQUATERNION(0, 0, 0, 1)));
  EXPECT_FLOAT_EQ(D3DXQuaternionLengthSq(&q), 30);
  EXPECT_FLOAT_EQ(D3DXQuaternionDot(&q, &q), 30);
  D3DXQuaternionNormalize(&out, &q);
  EXPECT_NEAR(D3DXQuaternionLength(&out), 1.0f, 1e-6f);
  EXPECT_TRUE(Near(out, q / std::sqrt(30.0f)));
  const D3DXQUATERNION zero(0, 0, 0, 0);
  // Dividing by a squared length of zero would give NaN, which compares unequal to everything; the
  // zero quaternion has to come back as zero.
  EXPECT_EQ(*D3DXQuaternionInverse(&out, &zero), zero);
}

TEST(D3DXQuaternion, IdentityAndToAxisAngle) {
  D3DXQUATERNION q;
  D3DXQuaternionIdentity(&q);
  EXPECT_TRUE(D3DXQuaternionIsIdentity(&q));
  const D3DXMATRIX m = MatrixOf(q);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
  q = AxisAngle(0, 2, 0, 1.25f);
  EXPECT_FALSE(D3DXQuaternionIsIdentity(&q));
  D3DXVECTOR3 axis;
  FLOAT angle = 0;
  D3DXQuaternionToAxisAngle(&q, &axis, &angle);
  EXPECT_NEAR(angle, 1.25f, 1e-5f);
  // The returned axis is the raw vector part, not a unit vector: its length is sin(1.25 / 2),
  // about 0.585. Callers that need a unit axis must normalise it themselves.
  EXPECT_TRUE(Near(axis, D3DXVECTOR3(0, std::sin(0.625f), 0)));
}

TEST(D3DXQuaternion, SlerpEndpointsAndMidpoint) {
  const D3DXQUATERNION start = AxisAngle(0, 0, 1, 0), end = AxisAngle(0, 0, 1, kQuaternionHalfPi);
  D3DXQUATERNION out;
  EXPECT_TRUE(Near(*D3DXQuaternionSlerp(&out, &start, &end, 0), start));
  EXPECT_TRUE(Near(*D3DXQuaternionSlerp(&out, &start, &end, 1), end));
  EXPECT_TRUE(Near(*D3DXQuaternionSlerp(&out, &start, &end, 0.5f), AxisAngle(0, 0, 1, kQuaternionHalfPi / 2)));
  // At the midpoint a normalised linear blend gives the same answer by symmetry. A quarter of the
  // way, 22.5 degrees here, is where the constant angular speed of slerp shows.
  EXPECT_TRUE(Near(*D3DXQuaternionSlerp(&out, &start, &end, 0.25f), AxisAngle(0, 0, 1, kQuaternionHalfPi / 4)));
  EXPECT_NEAR(D3DXQuaternionLength(&out), 1.0f, 1e-6f);
}

TEST(D3DXQuaternion, SlerpTakesTheShorterArc) {
  const D3DXQUATERNION start = AxisAngle(0, 1, 0, 0.2f);
  const D3DXQUATERNION end = -AxisAngle(0, 1, 0, 0.6f);  // the same rotation, the far sign
  D3DXQUATERNION out;
  // The dot product of the inputs is -cos(0.2), so slerp has to flip one of them. Without the flip
  // the midpoint would be a half turn away from the expected 0.4. The result may carry either
  // sign, hence SameRotation.
  EXPECT_TRUE(SameRotation(*D3DXQuaternionSlerp(&out, &start, &end, 0.5f), AxisAngle(0, 1, 0, 0.4f)));
  EXPECT_TRUE(SameRotation(*D3DXQuaternionSlerp(&out, &start, &end, 1), end));
}

TEST(D3DXQuaternion, SlerpOfNearlyEqualRotationsStaysFinite) {
  const D3DXQUATERNION start = AxisAngle(1, 0, 0, 0.5f), end = AxisAngle(1, 0, 0, 0.50001f);
  D3DXQUATERNION out;
  // The half angles differ by only 0.000005, so the cosine rounds to 1 in single precision and the
  // usual division by the sine of the arc is no longer usable. Equal inputs, below, are the limit
  // where that sine is zero.
  D3DXQuaternionSlerp(&out, &start, &end, 0.5f);
  EXPECT_TRUE(Near(out, start, 1e-4f));
  D3DXQuaternionSlerp(&out, &start, &start, 0.3f);
  EXPECT_TRUE(Near(out, start));
}

}  // namespace
