// The D3DX vector functions against hand-computed values, the strided array forms, and the
// projection to the screen and back.
#include "platform/d3dx/d3dx9_math.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/d3dx9_expect.h"

namespace {

using test_support::Near;

constexpr FLOAT kVectorHalfPi = D3DX_PI / 2;

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores. The calculation is kept as a function so that it runs
// inside the test and not while the static table is being built.
struct Vec3Case {
  std::string name;
  std::function<D3DXVECTOR3()> compute;
  D3DXVECTOR3 expected;
};

class Vec3Function : public ::testing::TestWithParam<Vec3Case> {};

TEST_P(Vec3Function, GivesTheHandComputedVector) {
  EXPECT_TRUE(Near(GetParam().compute(), GetParam().expected));
}

// A vector function of two fixed operands a = (1, 2, 3) and b = (4, -5, 6).
#define OF_AB(call)                                \
  [] {                                             \
    const D3DXVECTOR3 a(1, 2, 3), b(4, -5, 6);     \
    D3DXVECTOR3 out;                               \
    return *D3DXVec3##call;                        \
  }

// Each lambda returns its vector by value, so nothing refers to the local out afterwards. Cross,
// for example, is (2*6 - 3*-5, 3*4 - 1*6, 1*-5 - 2*4) = (27, 6, -13). Lerp is a + s(b - a) with s
// not clamped, so s = 2 runs past b: (1 + 6, 2 - 14, 3 + 6) = (7, -12, 9).
const Vec3Case kVec3Cases[] = {
    {"Add", OF_AB(Add(&out, &a, &b)), {5, -3, 9}},
    {"Subtract", OF_AB(Subtract(&out, &a, &b)), {-3, 7, -3}},
    {"Cross", OF_AB(Cross(&out, &a, &b)), {27, 6, -13}},
    {"CrossOfAxesIsTheThirdAxis",
     [] {
       const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
       D3DXVECTOR3 out;
       return *D3DXVec3Cross(&out, &x, &y);
     },
     {0, 0, 1}},
    {"Minimize", OF_AB(Minimize(&out, &a, &b)), {1, -5, 3}},
    {"Maximize", OF_AB(Maximize(&out, &a, &b)), {4, 2, 6}},
    {"Scale", OF_AB(Scale(&out, &a, -2)), {-2, -4, -6}},
    {"Lerp", OF_AB(Lerp(&out, &a, &b, 0.25f)), {1.75f, 0.25f, 3.75f}},
    {"LerpPastTheEnd", OF_AB(Lerp(&out, &a, &b, 2)), {7, -12, 9}},
    {"Normalize",
     [] {
       const D3DXVECTOR3 v(3, 0, -4);
       D3DXVECTOR3 out;
       return *D3DXVec3Normalize(&out, &v);
     },
     {0.6f, 0, -0.8f}},
    {"NormalizeZeroGivesZero",
     [] {
       const D3DXVECTOR3 v(0, 0, 0);
       // The output starts at ones so that a call which leaves it untouched fails as surely as one
       // that divides by the zero length.
       D3DXVECTOR3 out(1, 1, 1);
       return *D3DXVec3Normalize(&out, &v);
     },
     {0, 0, 0}},
    {"TransformCoordTranslates",
     [] {
       const D3DXVECTOR3 v(1, 2, 3);
       D3DXMATRIX m;
       // The point is taken as a row vector with w = 1, which picks up the translation in the
       // fourth row in full.
       D3DXMatrixTranslation(&m, 10, 20, 30);
       D3DXVECTOR3 out;
       return *D3DXVec3TransformCoord(&out, &v, &m);
     },
     {11, 22, 33}},
    {"TransformCoordDividesByW",
     [] {
       const D3DXVECTOR3 v(2, 4, 101);
       D3DXMATRIX m;
       // A 90-degree view with aspect 1 has x and y scales of 1 and puts the view z, 101, into w.
       // The z row gives 101 * 1.01 - 1.01 = 101, so after the divide a point on the far plane has
       // depth exactly 1.
       D3DXMatrixPerspectiveFovLH(&m, kVectorHalfPi, 1, 1, 101);
       D3DXVECTOR3 out;
       return *D3DXVec3TransformCoord(&out, &v, &m);
     },
     {2.0f / 101, 4.0f / 101, 1}},
    {"TransformNormalIgnoresTranslation",
     [] {
       const D3DXVECTOR3 v(1, 0, 0);
       D3DXMATRIX rotate, move;
       D3DXMatrixRotationZ(&rotate, kVectorHalfPi);
       D3DXMatrixTranslation(&move, 10, 20, 30);
       // The left factor acts first: the x axis turns onto y, and the move then follows. A
       // direction has w = 0, so the fourth row (10, 20, 30) drops out of the result.
       const D3DXMATRIX m = rotate * move;
       D3DXVECTOR3 out;
       return *D3DXVec3TransformNormal(&out, &v, &m);
     },
     {0, 1, 0}},
};

#undef OF_AB

INSTANTIATE_TEST_SUITE_P(D3DXMath, Vec3Function, ::testing::ValuesIn(kVec3Cases),
                         [](const auto& info) { return info.param.name; });

TEST(D3DXVector, LengthsAndDots) {
  const D3DXVECTOR2 v2(3, 4), w2(-1, 2);
  const D3DXVECTOR3 v3(3, 4, 12), w3(1, -1, 2);
  const D3DXVECTOR4 v4(1, 2, 2, 4), w4(1, 1, 1, 1);
  EXPECT_FLOAT_EQ(D3DXVec2Length(&v2), 5);
  EXPECT_FLOAT_EQ(D3DXVec2LengthSq(&v2), 25);
  EXPECT_FLOAT_EQ(D3DXVec2Dot(&v2, &w2), 5);
  // This is the z of the cross product, 3*2 - 4*-1 = 10. Its positive sign says that w2 lies
  // counterclockwise from v2, and swapping the arguments would negate it.
  EXPECT_FLOAT_EQ(D3DXVec2CCW(&v2, &w2), 10);
  EXPECT_FLOAT_EQ(D3DXVec3Length(&v3), 13);
  EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&v3), 169);
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&v3, &w3), 23);
  EXPECT_FLOAT_EQ(D3DXVec4Length(&v4), 5);
  EXPECT_FLOAT_EQ(D3DXVec4Dot(&v4, &w4), 9);
}

TEST(D3DXVector, TwoAndFourComponentFunctions) {
  const D3DXVECTOR2 a(1, 2), b(3, -4);
  D3DXVECTOR2 out2;
  EXPECT_TRUE(Near(*D3DXVec2Add(&out2, &a, &b), D3DXVECTOR2(4, -2)));
  EXPECT_TRUE(Near(*D3DXVec2Subtract(&out2, &a, &b), D3DXVECTOR2(-2, 6)));
  // Minimum and maximum are taken for each component separately, so the result (1, -4) mixes x
  // from a with y from b and is neither input.
  EXPECT_TRUE(Near(*D3DXVec2Minimize(&out2, &a, &b), D3DXVECTOR2(1, -4)));
  EXPECT_TRUE(Near(*D3DXVec2Maximize(&out2, &a, &b), D3DXVECTOR2(3, 2)));
  EXPECT_TRUE(Near(*D3DXVec2Scale(&out2, &a, 3), D3DXVECTOR2(3, 6)));
  EXPECT_TRUE(Near(*D3DXVec2Lerp(&out2, &a, &b, 0.5f), D3DXVECTOR2(2, -1)));
  EXPECT_TRUE(Near(*D3DXVec2Normalize(&out2, &b), D3DXVECTOR2(0.6f, -0.8f)));

  const D3DXVECTOR4 c(1, 2, 3, 4), d(4, 3, 2, 1);
  D3DXVECTOR4 out4;
  EXPECT_TRUE(Near(*D3DXVec4Add(&out4, &c, &d), D3DXVECTOR4(5, 5, 5, 5)));
  EXPECT_TRUE(Near(*D3DXVec4Subtract(&out4, &c, &d), D3DXVECTOR4(-3, -1, 1, 3)));
  EXPECT_TRUE(Near(*D3DXVec4Minimize(&out4, &c, &d), D3DXVECTOR4(1, 2, 2, 1)));
  EXPECT_TRUE(Near(*D3DXVec4Maximize(&out4, &c, &d), D3DXVECTOR4(4, 3, 3, 4)));
  EXPECT_TRUE(Near(*D3DXVec4Scale(&out4, &c, 0.5f), D3DXVECTOR4(0.5f, 1, 1.5f, 2)));
  EXPECT_TRUE(Near(*D3DXVec4Lerp(&out4, &c, &d, 0.5f), D3DXVECTOR4(2.5f, 2.5f, 2.5f, 2.5f)));
  const D3DXVECTOR4 e(0, 3, 0, 4);
  // All four components count towards the length, w included: sqrt(9 + 16) = 5.
  EXPECT_TRUE(Near(*D3DXVec4Normalize(&out4, &e), D3DXVECTOR4(0, 0.6f, 0, 0.8f)));
}

TEST(D3DXVector, Vec4CrossIsOrthogonalToAllThree) {
  const D3DXVECTOR4 a(1, 0, 0, 0), b(0, 1, 0, 0), c(0, 0, 1, 0);
  D3DXVECTOR4 out;
  D3DXVec4Cross(&out, &a, &b, &c);
  // The absolute value leaves the sign, and with it the handedness of the four-dimensional cross
  // product, open; only the direction along w is fixed.
  EXPECT_NEAR(std::fabs(out.w), 1.0f, 1e-6f);
  EXPECT_TRUE(Near(D3DXVECTOR4(out.x, out.y, out.z, 0), D3DXVECTOR4(0, 0, 0, 0)));

  const D3DXVECTOR4 p(1, 2, 3, 4), q(-2, 0, 1, 5), r(3, -1, 2, 0);
  D3DXVec4Cross(&out, &p, &q, &r);
  EXPECT_NEAR(D3DXVec4Dot(&out, &p), 0, 1e-4f);
  EXPECT_NEAR(D3DXVec4Dot(&out, &q), 0, 1e-4f);
  EXPECT_NEAR(D3DXVec4Dot(&out, &r), 0, 1e-4f);
  // A zero vector would pass the three dot products above, so the length has to be checked as
  // well.
  EXPECT_GT(D3DXVec4Length(&out), 1.0f);
}

TEST(D3DXVector, TransformsGiveWAndTwoDimensionalForms) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  const D3DXVECTOR3 v(1, 1, 1);
  D3DXVECTOR4 out4;
  // The missing w is taken as 1, and the result keeps its w without a divide.
  EXPECT_TRUE(Near(*D3DXVec3Transform(&out4, &v, &m), D3DXVECTOR4(2, 3, 4, 1)));
  const D3DXVECTOR2 v2(5, 6);
  // A two-component input gets z = 0 and w = 1, so the translation still shows in z: (5 + 1, 6 +
  // 2, 0 + 3, 1).
  EXPECT_TRUE(Near(*D3DXVec2Transform(&out4, &v2, &m), D3DXVECTOR4(6, 8, 3, 1)));
  D3DXVECTOR2 out2;
  EXPECT_TRUE(Near(*D3DXVec2TransformCoord(&out2, &v2, &m), D3DXVECTOR2(6, 8)));
  EXPECT_TRUE(Near(*D3DXVec2TransformNormal(&out2, &v2, &m), D3DXVECTOR2(5, 6)));
  const D3DXVECTOR4 v4(1, 1, 1, 0);
  // Here w comes from the vector itself; with w = 0 the translation has no effect.
  EXPECT_TRUE(Near(*D3DXVec4Transform(&out4, &v4, &m), D3DXVECTOR4(1, 1, 1, 0)));
}

// A vertex with the position first and other data after it, as in a vertex buffer.
struct VectorVertex {
  D3DXVECTOR3 position;
  // These four bytes make the stride 16 instead of 12, which is what lets the array test see
  // whether the stride is honoured.
  DWORD colour;
};

TEST(D3DXVector, ArrayFormsWalkTheStridesAndLeaveTheRestAlone) {
  VectorVertex vertices[3] = {{{1, 0, 0}, 0xAAAAAAAA}, {{0, 1, 0}, 0xBBBBBBBB}, {{0, 0, 1}, 0xCCCCCCCC}};
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 0, 0, 10);
  // Source and destination are the same memory, so each element has to be read in full before it
  // is written. The function returns the destination pointer, as the single forms do.
  EXPECT_EQ(D3DXVec3TransformCoordArray(&vertices[0].position, sizeof(VectorVertex), &vertices[0].position,
                                        sizeof(VectorVertex), &m, 3),
            &vertices[0].position);
  EXPECT_TRUE(Near(vertices[0].position, D3DXVECTOR3(1, 0, 10)));
  EXPECT_TRUE(Near(vertices[1].position, D3DXVECTOR3(0, 1, 10)));
  EXPECT_TRUE(Near(vertices[2].position, D3DXVECTOR3(0, 0, 11)));
  // Steps of 12 bytes would put the third write at bytes 24 to 35, over this colour at byte 28.
  EXPECT_EQ(vertices[1].colour, 0xBBBBBBBBu);

  D3DXVECTOR3 normals[3];
  // The two strides are independent: the source steps over the colour while the output is tightly
  // packed. The positions have already been moved to z + 10, and as directions they are not moved
  // again.
  D3DXVec3TransformNormalArray(normals, sizeof(D3DXVECTOR3), &vertices[0].position, sizeof(VectorVertex), &m, 3);
  EXPECT_TRUE(Near(normals[2], D3DXVECTOR3(0, 0, 11)));
  D3DXVECTOR4 full[3];
  D3DXVec3TransformArray(full, sizeof(D3DXVECTOR4), &vertices[0].position, sizeof(VectorVertex), &m, 3);
  // The first position was already at z = 10, so transforming it once more as a point gives 20.
  EXPECT_TRUE(Near(full[0], D3DXVECTOR4(1, 0, 20, 1)));
}

TEST(D3DXVector, QuadRotatedAboutItsCentreWithTheTwoDimensionalArrayForm) {
  // Four corners of a 4 x 2 quad centred on (3, 2), turned a quarter about that centre.
  D3DXVECTOR2 corners[4] = {{1, 1}, {5, 1}, {1, 3}, {5, 3}};
  D3DXMATRIX to, rotate, back;
  D3DXMatrixTranslation(&to, -3, -2, 0);
  D3DXMatrixRotationZ(&rotate, kVectorHalfPi);
  D3DXMatrixTranslation(&back, 3, 2, 0);
  // Factors act from left to right: centre to origin, turn, move back. The corner (1, 1) goes to
  // (-2, -1), then to (1, -2), and ends at (4, 0). Another order would turn the quad about the
  // wrong point.
  const D3DXMATRIX m = to * rotate * back;
  D3DXVec2TransformCoordArray(corners, sizeof(D3DXVECTOR2), corners, sizeof(D3DXVECTOR2), &m, 4);
  EXPECT_TRUE(Near(corners[0], D3DXVECTOR2(4, 0)));
  EXPECT_TRUE(Near(corners[1], D3DXVECTOR2(4, 4)));
  EXPECT_TRUE(Near(corners[2], D3DXVECTOR2(2, 0)));
  EXPECT_TRUE(Near(corners[3], D3DXVECTOR2(2, 4)));

  D3DXVECTOR2 normals[2];
  const D3DXVECTOR2 in[2] = {{1, 0}, {0, 1}};
  D3DXVec2TransformNormalArray(normals, sizeof(D3DXVECTOR2), in, sizeof(D3DXVECTOR2), &m, 2);
  // Only the rotation acts on directions, although the combined matrix also holds a translation.
  EXPECT_TRUE(Near(normals[0], D3DXVECTOR2(0, 1)));
  EXPECT_TRUE(Near(normals[1], D3DXVECTOR2(-1, 0)));
  D3DXVECTOR4 full[2];
  D3DXVec2TransformArray(full, sizeof(D3DXVECTOR4), in, sizeof(D3DXVECTOR2), &m, 2);
  // As a point, (1, 0) goes to (-2, -2), turns to (2, -2) and moves back to (5, 0).
  EXPECT_TRUE(Near(full[0], D3DXVECTOR4(5, 0, 0, 1)));
}

TEST(D3DXVector, Operators) {
  D3DXVECTOR3 v(1, 2, 3);
  const D3DVECTOR plain = {4, 5, 6};
  const D3DXVECTOR3 w(plain);
  EXPECT_EQ(v + w, D3DXVECTOR3(5, 7, 9));
  EXPECT_EQ(w - v, D3DXVECTOR3(3, 3, 3));
  EXPECT_EQ(2.0f * v, D3DXVECTOR3(2, 4, 6));
  EXPECT_EQ(v * 2.0f, D3DXVECTOR3(2, 4, 6));
  EXPECT_EQ(w / 2.0f, D3DXVECTOR3(2, 2.5f, 3));
  EXPECT_EQ(-v, D3DXVECTOR3(-1, -2, -3));
  v += w;
  v -= D3DXVECTOR3(1, 1, 1);
  v *= 2;
  v /= 4;
  // Step by step: (5, 7, 9), (4, 6, 8), (8, 12, 16), (2, 3, 4). These values are all exact in
  // binary floating point, so plain equality is sound here where other tests need a tolerance.
  EXPECT_EQ(v, D3DXVECTOR3(2, 3, 4));
  EXPECT_NE(v, w);
  // The conversion yields a pointer into v itself, with x, y and z at indices 0 to 2, so it is
  // valid only as long as v is.
  const FLOAT* f = v;
  EXPECT_EQ(f[2], 4.0f);
  const FLOAT raw[4] = {1, 2, 3, 4};
  EXPECT_EQ(D3DXVECTOR4(raw), D3DXVECTOR4(1, 2, 3, 4));
  EXPECT_EQ(D3DXVECTOR4(plain, 1), D3DXVECTOR4(4, 5, 6, 1));
  // Building from a float array reads as many values as the vector has components, here the first
  // two of four.
  EXPECT_EQ(D3DXVECTOR2(raw) * 3.0f, D3DXVECTOR2(3, 6));
}

// ---- Projection --------------------------------------------------------------------------------

D3DVIEWPORT9 Screen() { return D3DVIEWPORT9{0, 0, 1280, 720, 0, 1}; }

TEST(D3DXProject, IdentityMatricesMapTheCubeOntoTheViewport) {
  // The origin is off zero and the depth range is narrowed so that both the offsets and the
  // scaling of z show in the results.
  const D3DVIEWPORT9 viewport{100, 50, 200, 100, 0.25f, 0.75f};
  const D3DXVECTOR3 corner(-1, 1, 0), centre(0, 0, 0.5f), far(1, -1, 1);
  D3DXVECTOR3 out;
  // Null matrices count as identity. Screen y runs downwards, so y = 1 lands on the top edge at 50
  // and y = -1 on the bottom at 50 + 100. Depth is MinZ + z * (MaxZ - MinZ); for the centre that
  // is 0.25 + 0.5 * 0.5 = 0.5.
  EXPECT_TRUE(Near(*D3DXVec3Project(&out, &corner, &viewport, nullptr, nullptr, nullptr), D3DXVECTOR3(100, 50, 0.25f)));
  EXPECT_TRUE(Near(*D3DXVec3Project(&out, &centre, &viewport, nullptr, nullptr, nullptr), D3DXVECTOR3(200, 100, 0.5f)));
  EXPECT_TRUE(Near(*D3DXVec3Project(&out, &far, &viewport, nullptr, nullptr, nullptr), D3DXVECTOR3(300, 150, 0.75f)));
}

TEST(D3DXProject, ACameraSeesThePointWhereExpected) {
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, kVectorHalfPi, 1280.0f / 720.0f, 1, 100);
  const D3DVIEWPORT9 viewport = Screen();
  // At distance 10 the 90-degree view spans y = -10..10; x spans 16/9 of that.
  const D3DXVECTOR3 top(0, 10, 0), rightEdge(10 * 1280.0f / 720.0f, 0, 0);
  D3DXVECTOR3 out;
  D3DXVec3Project(&out, &top, &viewport, &projection, &view, nullptr);
  // Depth is not linear in distance: far / (far - near) * (1 - near / distance) is already about
  // 0.909 at distance 10 of 100.
  EXPECT_TRUE(Near(out, D3DXVECTOR3(640, 0, (100.0f / 99) * (1 - 1.0f / 10)), 1e-3f));
  D3DXVec3Project(&out, &rightEdge, &viewport, &projection, &view, nullptr);
  EXPECT_NEAR(out.x, 1280, 1e-3f);
  EXPECT_NEAR(out.y, 360, 1e-3f);
}

TEST(D3DXProject, UnprojectReversesProject) {
  D3DXMATRIX world, view, projection;
  D3DXMatrixRotationYawPitchRoll(&world, 0.4f, 0.2f, -0.3f);
  const D3DXVECTOR3 eye(3, 5, -12), at(0, 1, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 16.0f / 9, 0.5f, 200);
  const D3DVIEWPORT9 viewport{10, 20, 800, 600, 0, 1};
  const D3DXVECTOR3 points[3] = {{0, 0, 0}, {1.5f, -2, 3}, {-4, 2.5f, 7}};
  D3DXVECTOR3 screen[3], back[3];
  D3DXVec3ProjectArray(screen, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3), &viewport, &projection, &view,
                       &world, 3);
  // Null means that the combined matrix could not be inverted. The test must stop there, because
  // the points read below would not have been produced.
  ASSERT_NE(D3DXVec3UnprojectArray(back, sizeof(D3DXVECTOR3), screen, sizeof(D3DXVECTOR3), &viewport, &projection,
                                   &view, &world, 3),
            nullptr);
  // The tolerance is wider because perspective crowds depth towards 1, so going back magnifies the
  // rounding in the stored screen z.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near(back[i], points[i], 1e-3f)) << i;

  D3DXVECTOR3 one;
  D3DXVec3Unproject(&one, &screen[1], &viewport, &projection, &view, &world);
  EXPECT_TRUE(Near(one, points[1], 1e-3f));
}

TEST(D3DXProject, UnprojectWithACombinedMatrixGivesThePickSegment) {
  // The scene passes its combined view-projection as the world matrix and no others.
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, kVectorHalfPi, 1280.0f / 720.0f, 1, 100);
  const D3DXMATRIX viewProjection = view * projection;
  const D3DVIEWPORT9 viewport = Screen();
  // One pixel at depth 0 and at depth 1 gives the two ends of the segment seen through it, on the
  // near and the far plane.
  const D3DXVECTOR3 screen[2] = {{640, 360, 0}, {640, 360, 1}};
  D3DXVECTOR3 world[2];
  D3DXVec3UnprojectArray(world, sizeof(D3DXVECTOR3), screen, sizeof(D3DXVECTOR3), &viewport, nullptr, nullptr,
                         &viewProjection, 2);
  // The eye is at z = -10, so the near plane at distance 1 lies at -9 and the far plane at
  // distance 100 lies at 90. The far end gets the looser tolerance, as a small depth error there
  // moves the point furthest.
  EXPECT_TRUE(Near(world[0], D3DXVECTOR3(0, 0, -9), 1e-4f));
  EXPECT_TRUE(Near(world[1], D3DXVECTOR3(0, 0, 90), 1e-2f));
}

TEST(D3DXProject, UnprojectThroughASingularMatrixFails) {
  D3DXMATRIX flat;
  // A zero scale on y makes the determinant zero, so no inverse exists; callers have to test the
  // returned pointer before using the output.
  D3DXMatrixScaling(&flat, 1, 0, 1);
  const D3DVIEWPORT9 viewport = Screen();
  const D3DXVECTOR3 v(1, 2, 0.5f);
  D3DXVECTOR3 out;
  EXPECT_EQ(D3DXVec3Unproject(&out, &v, &viewport, nullptr, nullptr, &flat), nullptr);
}

}  // namespace
