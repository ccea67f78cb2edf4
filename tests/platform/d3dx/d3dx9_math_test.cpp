// The D3DX matrix builders and general matrix functions against hand-computed matrices, and
// the inverse and decomposition round trips.
#include "platform/d3dx/d3dx9_math.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/d3dx9_expect.h"

namespace {

using test_support::Near;
using test_support::SameRotation;

// Checks the D3DX matrix functions in two ways: against matrices worked out by hand, and by round
// trips such as a matrix times its inverse. Tables of named cases feed the parameterised tests for
// builders, determinants, inverses and decomposition, while single tests cover products, shadows,
// reflections and operators. Vectors are rows multiplied from the left, so a translation sits in
// the fourth row and the left factor of a product acts first. Most comparisons go through Near,
// but those on summation order and operators are exact.
constexpr FLOAT kHalfPi = D3DX_PI / 2;
// The literal is too large for a positive HRESULT, so the cast makes it a negative value, which is
// a failure code. It is what a refused decomposition must return.
constexpr HRESULT kMathInvalidCall = static_cast<HRESULT>(0x8876086Cu);

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  // The builder returns its output pointer, so dereferencing it copies the local matrix into the
  // return value before the local goes away.
  return *D3DXMatrixIdentity(&m);
}

// The matrix is held as a function, so the D3DX call runs inside the test body and not while the
// table is being set up. The inverse tests share this type but leave expected empty and never read
// it.
struct BuilderCase {
  std::string name;
  std::function<D3DXMATRIX()> build;
  D3DXMATRIX expected;
};

class MatrixBuilder : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(MatrixBuilder, GivesTheHandComputedMatrix) {
  EXPECT_TRUE(Near(GetParam().build(), GetParam().expected));
}

// Each builder as a lambda filling a local matrix.
#define BUILD(call)     \
  [] {                  \
    D3DXMATRIX out;     \
    D3DXMatrix##call;   \
    return out;         \
  }

// BUILD pastes its argument onto D3DXMatrix, and the call must write to a local named out. Cases
// that need vectors of their own are written as full lambdas. PerspectiveFovLH shows how the
// numbers come about: the y scale is cot(45 degrees) = 1, the x scale is 1 / 2 for aspect 2, the
// depth scale is 101 / (101 - 1) = 1.01, and the last row holds -1 * 1.01.
const BuilderCase kBuilderCases[] = {
    {"Translation", BUILD(Translation(&out, 1, 2, 3)),
     D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1)},
    {"Scaling", BUILD(Scaling(&out, 2, 3, 4)), D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1)},
    {"RotationX", BUILD(RotationX(&out, kHalfPi)), D3DXMATRIX(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1)},
    {"RotationY", BUILD(RotationY(&out, kHalfPi)), D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)},
    {"RotationZ", BUILD(RotationZ(&out, kHalfPi)), D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
    {"RotationAxisNormalisesTheAxis",
     [] {
       D3DXMATRIX out;
       // The axis has length 2, yet the result must equal the plain quarter turn about z, so the
       // length may not leak into the matrix.
       const D3DXVECTOR3 axis(0, 0, 2);
       return *D3DXMatrixRotationAxis(&out, &axis, kHalfPi);
     },
     D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
    {"RotationAxisDiagonalCyclesTheAxes",
     [] {
       D3DXMATRIX out;
       // A third of a turn about the diagonal carries x to y, y to z and z to x, which is why each
       // row holds a single 1.
       const D3DXVECTOR3 axis(1, 1, 1);
       return *D3DXMatrixRotationAxis(&out, &axis, 2 * D3DX_PI / 3);
     },
     D3DXMATRIX(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1)},
    {"YawPitchRollYawOnly", BUILD(RotationYawPitchRoll(&out, kHalfPi, 0, 0)),
     D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)},
    {"YawPitchRollPitchThenYaw", BUILD(RotationYawPitchRoll(&out, kHalfPi, kHalfPi, 0)),
     D3DXMATRIX(0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1)},
    {"YawPitchRollRollOnly", BUILD(RotationYawPitchRoll(&out, 0, 0, kHalfPi)),
     D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
    {"LookAtLHAlongZ",
     [] {
       D3DXMATRIX out;
       // The last row holds minus the eye's dot product with each camera axis. Here the z axis is
       // (0, 0, 1), so the entry is -(-5) = 5 and the origin lies 5 in front of the eye.
       const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
       return *D3DXMatrixLookAtLH(&out, &eye, &at, &up);
     },
     D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1)},
    {"LookAtLHFromTheSide",
     [] {
       D3DXMATRIX out;
       // The view direction is (-1, 0, 0), and up crossed with it gives (0, 0, 1) as the camera's
       // x axis. The axes fill the columns, not the rows, of the matrix.
       const D3DXVECTOR3 eye(5, 0, 0), at(0, 0, 0), up(0, 1, 0);
       return *D3DXMatrixLookAtLH(&out, &eye, &at, &up);
     },
     D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 5, 1)},
    {"LookAtRH",
     [] {
       D3DXMATRIX out;
       // In the right-handed form the z axis points from the target back to the eye, so the origin
       // lands at z = -5, in front of a camera that looks along negative z.
       const D3DXVECTOR3 eye(0, 0, 5), at(0, 0, 0), up(0, 1, 0);
       return *D3DXMatrixLookAtRH(&out, &eye, &at, &up);
     },
     D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1)},
    {"PerspectiveFovLH", BUILD(PerspectiveFovLH(&out, kHalfPi, 2, 1, 101)),
     D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0)},
    {"PerspectiveFovRH", BUILD(PerspectiveFovRH(&out, kHalfPi, 2, 1, 101)),
     D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.01f, -1, 0, 0, -1.01f, 0)},
    {"PerspectiveLH", BUILD(PerspectiveLH(&out, 2, 4, 1, 3)),
     D3DXMATRIX(1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0)},
    {"PerspectiveOffCenterLH", BUILD(PerspectiveOffCenterLH(&out, -1, 3, -2, 2, 1, 3)),
     D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, -0.5f, 0, 1.5f, 1, 0, 0, -1.5f, 0)},
    {"OrthoLH", BUILD(OrthoLH(&out, 4, 2, 1, 5)),
     D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.25f, 0, 0, 0, -0.25f, 1)},
    {"OrthoRH", BUILD(OrthoRH(&out, 4, 2, 1, 5)),
     D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.25f, 0, 0, 0, -0.25f, 1)},
    {"OrthoOffCenterLHScreen", BUILD(OrthoOffCenterLH(&out, 0, 1280, 720, 0, 0, 1)),
     D3DXMATRIX(1.0f / 640, 0, 0, 0, 0, -1.0f / 360, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1)},
    {"ReflectInAShiftedPlane",
     [] {
       D3DXMATRIX out;
       // The plane has to be normalised to (0, 1, 0, -2) first. A point then maps to y' = 4 - y,
       // so y = 1 goes to 3 and y = 2 stays put.
       const D3DXPLANE plane(0, 2, 0, -4);  // y = 2
       return *D3DXMatrixReflect(&out, &plane);
     },
     D3DXMATRIX(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 4, 0, 1)},
    {"TransformationScaleRotateAboutCentreTranslate",
     [] {
       D3DXMATRIX out;
       // The order is scale, rotate about the centre, translate. The point (1, 0, 0) scales to (2,
       // 0, 0), turns about (1, 0, 0) to (1, 1, 0) and moves to (1, 1, 3), which is row one plus
       // row four of the expected matrix.
       const D3DXVECTOR3 scaling(2, 2, 2), centre(1, 0, 0), translation(0, 0, 3), zAxis(0, 0, 1);
       D3DXQUATERNION rotation;
       D3DXQuaternionRotationAxis(&rotation, &zAxis, kHalfPi);
       return *D3DXMatrixTransformation(&out, nullptr, nullptr, &scaling, &centre, &rotation, &translation);
     },
     D3DXMATRIX(0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, -1, 3, 1)},
    {"TransformationScalesAboutACentre",
     [] {
       D3DXMATRIX out;
       // The scaling centre must stay fixed, so the last row is centre - scaling * centre: 1 - 2 =
       // -1, 1 - 3 = -2 and 1 - 4 = -3.
       const D3DXVECTOR3 centre(1, 1, 1), scaling(2, 3, 4);
       return *D3DXMatrixTransformation(&out, &centre, nullptr, &scaling, nullptr, nullptr, nullptr);
     },
     D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, -1, -2, -3, 1)},
    {"TransformationAllNullIsIdentity", BUILD(Transformation(&out, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)),
     Identity()},
    {"Transformation2D",
     [] {
       D3DXMATRIX out;
       // Scaling comes before the quarter turn: the x unit becomes (0, 2) and the y unit (-3, 0).
       // The z axis is left alone.
       const D3DXVECTOR2 scaling(2, 3), translation(5, 6);
       return *D3DXMatrixTransformation2D(&out, nullptr, 0, &scaling, nullptr, kHalfPi, &translation);
     },
     D3DXMATRIX(0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1)},
    {"AffineTransformation",
     [] {
       D3DXMATRIX out;
       const D3DXVECTOR3 translation(1, 2, 3), zAxis(0, 0, 1);
       D3DXQUATERNION rotation;
       D3DXQuaternionRotationAxis(&rotation, &zAxis, kHalfPi);
       return *D3DXMatrixAffineTransformation(&out, 2, nullptr, &rotation, &translation);
     },
     D3DXMATRIX(0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1)},
};

#undef BUILD

// GoogleTest builds test names from these strings, so each must be unique and contain no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(D3DXMath, MatrixBuilder, ::testing::ValuesIn(kBuilderCases),
                         [](const auto& info) { return info.param.name; });

TEST(D3DXMatrix, MultiplyAppliesTheLeftMatrixFirst) {
  D3DXMATRIX scale, move, product;
  D3DXMatrixScaling(&scale, 2, 2, 2);
  D3DXMatrixTranslation(&move, 1, 0, 0);
  D3DXMatrixMultiply(&product, &scale, &move);
  EXPECT_TRUE(Near(product, D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1)));
  // The operator has to agree with the function it stands for.
  EXPECT_TRUE(Near(scale * move, product));
  // The output may be one of the inputs.
  D3DXMatrixMultiply(&move, &move, &scale);
  // Now the move comes first, so its offset is doubled: 2 in the last row, where scaling first
  // gave 1.
  EXPECT_TRUE(Near(move, D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 0, 0, 1)));
}

// Each entry of a product is the sum of its four terms taken in order, rounded step by step as
// when worked out alone: the same bits, whatever way the entries are computed together.
TEST(D3DXMatrix, EachEntryOfAProductIsItsTermsSummedInOrder) {
  D3DXMATRIX a, b;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // These fractions mostly have no exact binary form, so nearly every product and sum rounds
      // and a different way of computing an entry can show in the last bits.
      a.m[i][j] = 0.1f * static_cast<float>(i * 4 + j) - 0.7f + 1.0e-7f * static_cast<float>(j);
      b.m[i][j] = 1.0f / static_cast<float>(3 + i * 5 + j) - 0.05f * static_cast<float>(i);
    }
  // In row 3 the first term reaches 1e8 * 3 = 3e8, where neighbouring floats are 32 apart. The
  // later terms are each below 1 and vanish when added one by one, whereas adding them together
  // first could give other bits elsewhere.
  a.m[3][0] = 1.0e8f;  // terms of very different sizes: the order of the sum shows
  b.m[0][2] = 3.0f;
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &a, &b);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // Being volatile, the running sum is stored as a float at every step, so the compiler can't
      // carry it in higher precision or reorder the additions. The comparison below is exact and
      // depends on that.
      volatile float sum = a.m[i][0] * b.m[0][j];
      sum = sum + a.m[i][1] * b.m[1][j];
      sum = sum + a.m[i][2] * b.m[2][j];
      sum = sum + a.m[i][3] * b.m[3][j];
      EXPECT_EQ(product.m[i][j], sum) << i << ", " << j;
    }
}

TEST(D3DXMatrix, MultiplyTransposeAndTranspose) {
  const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  D3DXMATRIX t, product, expected;
  D3DXMatrixTranspose(&t, &a);
  EXPECT_TRUE(Near(t, D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16)));
  D3DXMatrixMultiplyTranspose(&product, &a, &t);
  const D3DXMATRIX at = a * t;
  D3DXMatrixTranspose(&expected, &at);
  EXPECT_TRUE(Near(product, expected));
}

TEST(D3DXMatrix, IdentityAndIsIdentity) {
  D3DXMATRIX m = Identity();
  EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
  // An error of 0.001 in one translation entry is already too much to count as identity.
  m._43 = 0.001f;
  EXPECT_FALSE(D3DXMatrixIsIdentity(&m));
}

struct DeterminantCase {
  std::string name;
  D3DXMATRIX m;
  FLOAT determinant;
};

class MatrixDeterminant : public ::testing::TestWithParam<DeterminantCase> {};

TEST_P(MatrixDeterminant, IsTheHandComputedValue) {
  EXPECT_NEAR(D3DXMatrixDeterminant(&GetParam().m), GetParam().determinant, 1e-4f);
}

// Scaling gives 2 * 3 * 4 = 24, and the translation in Mirror does not alter its -1. In Singular
// the first and third rows add up to twice the second, so the value is 0. General, expanded along
// its second column, is 1 * 4 - 3 * (-5) = 19.
INSTANTIATE_TEST_SUITE_P(
    D3DXMath, MatrixDeterminant,
    ::testing::Values(DeterminantCase{"Scaling", D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1), 24},
                      DeterminantCase{"Mirror", D3DXMATRIX(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1), -1},
                      DeterminantCase{"Singular",
                                      D3DXMATRIX(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), 0},
                      DeterminantCase{"General", D3DXMATRIX(2, 0, 1, 3, 1, 1, 0, 2, 0, 3, 1, 1, 1, 0, 2, 5), 19}),
    [](const auto& info) { return info.param.name; });

class MatrixInverse : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(MatrixInverse, TimesTheMatrixIsIdentity) {
  const D3DXMATRIX m = GetParam().build();
  D3DXMATRIX inverse;
  FLOAT determinant = 0;
  // On success the function returns its output pointer. The assertion stops the test otherwise, as
  // the products below need a filled inverse.
  ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &m), &inverse);
  EXPECT_NEAR(determinant, D3DXMatrixDeterminant(&m), 1e-5f);
  // Both orders are checked, so the result has to work as a left and as a right inverse.
  EXPECT_TRUE(Near(inverse * m, Identity(), 1e-5f));
  EXPECT_TRUE(Near(m * inverse, Identity(), 1e-5f));
}

// General is the matrix of the determinant table with its last entry 1 in place of 5, which makes
// the determinant -4 + 3 = -1. The other cases cover an affine product, a projection whose last
// column is not (0, 0, 0, 1), and a view matrix.
INSTANTIATE_TEST_SUITE_P(
    D3DXMath, MatrixInverse,
    ::testing::Values(
        BuilderCase{"Identity", Identity, {}},
        BuilderCase{"General", [] { return D3DXMATRIX(2, 0, 1, 3, 1, 1, 0, 2, 0, 3, 1, 1, 1, 0, 2, 1); }, {}},
        BuilderCase{"ScaleRotateTranslate",
                    [] {
                      D3DXMATRIX s, r, t;
                      D3DXMatrixScaling(&s, 2, 0.5f, 3);
                      D3DXMatrixRotationYawPitchRoll(&r, 0.3f, -1.1f, 2.0f);
                      D3DXMatrixTranslation(&t, -4, 5, 6);
                      // Under the row vector rule this scales first, then rotates, then
                      // translates.
                      return s * r * t;
                    },
                    {}},
        BuilderCase{"Perspective",
                    [] {
                      D3DXMATRIX p;
                      return *D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 4, 16.0f / 9, 1, 100);
                    },
                    {}},
        BuilderCase{"LookAt",
                    [] {
                      D3DXMATRIX v;
                      const D3DXVECTOR3 eye(3, 4, -5), at(0, 1, 0), up(0, 1, 0);
                      return *D3DXMatrixLookAtLH(&v, &eye, &at, &up);
                    },
                    {}}),
    [](const auto& info) { return info.param.name; });

TEST(D3DXMatrix, InverseOfASingularMatrixFailsAndLeavesTheOutput) {
  const D3DXMATRIX singular(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  D3DXMATRIX out = Identity();
  // 99 can't be mistaken for a result: the determinant must be overwritten with 0 even though the
  // inversion fails, while the matrix keeps its old contents.
  FLOAT determinant = 99;
  EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, &singular), nullptr);
  EXPECT_EQ(determinant, 0.0f);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&out));
  // The determinant is optional.
  const D3DXMATRIX scale(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1);
  ASSERT_NE(D3DXMatrixInverse(&out, nullptr, &scale), nullptr);
  // The inverse of a scaling holds the reciprocals: 1 / 2, 1 / 4 and 1 / 8.
  EXPECT_TRUE(Near(out, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1)));
}

struct DecomposeCase {
  std::string name;
  D3DXVECTOR3 scale;
  // The angles are in radians and stored as x = yaw, y = pitch, z = roll, the order in which the
  // test passes them on.
  D3DXVECTOR3 yawPitchRoll;
  D3DXVECTOR3 translation;
};

class MatrixDecompose : public ::testing::TestWithParam<DecomposeCase> {};

TEST_P(MatrixDecompose, RecoversScaleRotationAndTranslation) {
  const DecomposeCase& c = GetParam();
  D3DXQUATERNION rotation;
  D3DXQuaternionRotationYawPitchRoll(&rotation, c.yawPitchRoll.x, c.yawPitchRoll.y, c.yawPitchRoll.z);
  D3DXMATRIX m;
  // The input is assembled from known parts in the order scale, rotate, translate, so each
  // recovered part can be compared with the one that went in.
  D3DXMatrixTransformation(&m, nullptr, nullptr, &c.scale, nullptr, &rotation, &c.translation);

  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION found;
  ASSERT_EQ(D3DXMatrixDecompose(&scale, &found, &translation, &m), S_OK);
  EXPECT_TRUE(Near(scale, c.scale, 1e-5f));
  EXPECT_TRUE(Near(translation, c.translation));
  // A quaternion and its negative describe the same turn, so the rotation is compared as a
  // rotation and not component by component.
  EXPECT_TRUE(SameRotation(found, rotation, 1e-5f));

  D3DXMATRIX rebuilt;
  // Rebuilding from the recovered parts also checks that they fit together, not just that each one
  // is close by itself.
  D3DXMatrixTransformation(&rebuilt, nullptr, nullptr, &scale, nullptr, &found, &translation);
  EXPECT_TRUE(Near(rebuilt, m, 1e-5f));
}

// A half turn has a quaternion w of cos(90 degrees) = 0, so a method that divides by w breaks down
// there, and each axis gets its own case. In Mirrored the determinant is negative, and the sign is
// expected on the x scale.
INSTANTIATE_TEST_SUITE_P(
    D3DXMath, MatrixDecompose,
    ::testing::Values(DecomposeCase{"Identity", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
                      DecomposeCase{"ScaleOnly", {2, 3, 4}, {0, 0, 0}, {0, 0, 0}},
                      DecomposeCase{"Everything", {0.5f, 2, 1.5f}, {0.7f, -0.4f, 1.9f}, {10, -20, 30}},
                      DecomposeCase{"HalfTurnAboutX", {1, 1, 1}, {0, D3DX_PI, 0}, {1, 2, 3}},
                      DecomposeCase{"HalfTurnAboutY", {1, 2, 1}, {D3DX_PI, 0, 0}, {0, 0, 0}},
                      DecomposeCase{"HalfTurnAboutZ", {3, 1, 1}, {0, 0, D3DX_PI}, {0, 0, 0}},
                      DecomposeCase{"Mirrored", {-2, 1, 1}, {0.3f, 0.2f, 0.1f}, {4, 5, 6}}),
    [](const auto& info) { return info.param.name; });

TEST(D3DXMatrix, DecomposeRefusesAZeroScale) {
  D3DXMATRIX m;
  // The second row becomes all zeros, so no direction can be recovered from it by dividing out the
  // scale, and the call must refuse.
  D3DXMatrixScaling(&m, 1, 0, 1);
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  EXPECT_EQ(D3DXMatrixDecompose(&scale, &rotation, &translation, &m), kMathInvalidCall);
}

TEST(D3DXMatrix, ShadowFlattensOntoThePlaneAlongTheLight) {
  const D3DXPLANE ground(0, 2, 0, 0);  // y = 0, not normalised
  D3DXMATRIX shadow;
  D3DXVECTOR3 out;

  // With w = 1 the light is a position. The ray from (0, 10, 0) through (1, 5, 0) drops 5 for each
  // unit of x and meets y = 0 at x = 2. TransformCoord's division by w is what yields this point.
  const D3DXVECTOR4 pointLight(0, 10, 0, 1);
  D3DXMatrixShadow(&shadow, &pointLight, &ground);
  const D3DXVECTOR3 p(1, 5, 0);
  EXPECT_TRUE(Near(*D3DXVec3TransformCoord(&out, &p, &shadow), D3DXVECTOR3(2, 0, 0)));

  // With w = 0 the light is a direction. Straight overhead it only removes the height, so x = 3
  // and z = 2 survive.
  const D3DXVECTOR4 sunlight(0, 1, 0, 0);
  D3DXMatrixShadow(&shadow, &sunlight, &ground);
  const D3DXVECTOR3 q(3, 5, 2);
  EXPECT_TRUE(Near(*D3DXVec3TransformCoord(&out, &q, &shadow), D3DXVECTOR3(3, 0, 2)));
}

TEST(D3DXMatrix, ReflectTwiceIsIdentity) {
  // The normal has length sqrt(14), so the reflection undoes itself only if the plane is
  // normalised inside the call.
  const D3DXPLANE plane(1, 2, -3, 4);
  D3DXMATRIX reflect;
  D3DXMatrixReflect(&reflect, &plane);
  EXPECT_TRUE(Near(reflect * reflect, Identity(), 1e-5f));
  // A mirror turns handedness round, hence the determinant of -1.
  EXPECT_NEAR(D3DXMatrixDeterminant(&reflect), -1.0f, 1e-5f);
}

TEST(D3DXMatrix, OperatorsWorkElementWise) {
  D3DXMATRIX a = Identity();
  const D3DXMATRIX b = a * 2.0f;
  // The values are small powers of two and their sums, exact in binary, so this test can compare
  // with EXPECT_EQ.
  EXPECT_EQ(b(1, 1), 2.0f);
  EXPECT_EQ((a + b)(3, 3), 3.0f);
  EXPECT_EQ((b - a)(0, 0), 1.0f);
  EXPECT_EQ((b / 2.0f), a);
  EXPECT_EQ((2.0f * a), b);
  EXPECT_EQ((-a)(2, 2), -1.0f);
  a *= b;
  EXPECT_EQ(a, b);
  // The pointer looks into a itself, row by row, so index 15 is the last diagonal entry, which is
  // 2 after the multiplication above.
  const FLOAT* f = a;
  EXPECT_EQ(f[15], 2.0f);
  const D3DMATRIX plain = b;
  EXPECT_EQ(D3DXMATRIX(plain), b);
}

}  // namespace
