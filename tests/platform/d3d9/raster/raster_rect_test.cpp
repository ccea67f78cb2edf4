// Two triangles covering an axis-aligned rectangle with one plane per attribute are set up as
// one rectangle, whose pixels are those the two triangles cover; anything else stays two
// triangles.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d9/raster/rasterizer.h"
#include "support/test_names.h"

namespace raster_rect_test {

using namespace platform::d3d9::raster;

namespace {

ScreenVertex At(float x, float y, float u, float v, float oow = 1.0f) {
  ScreenVertex s{};
  s.x = x;
  s.y = y;
  s.z = 0.5f;
  s.oow = oow;
  s.attr[kDiffuseR] = s.attr[kDiffuseG] = s.attr[kDiffuseB] = s.attr[kDiffuseA] = 1.0f;
  s.attr[kTex0U] = u;
  s.attr[kTex0V] = v;
  return s;
}

// The corners of the rectangle [l, r] x [t, b] with texture coordinates 0..1.
struct Quad {
  ScreenVertex tl, tr, bl, br;
};
Quad MakeQuad(float l, float t, float r, float b) {
  return {At(l, t, 0, 0), At(r, t, 1, 0), At(l, b, 0, 1), At(r, b, 1, 1)};
}

struct RectCase {
  const char* name;
  int order;  // how the quad is cut and listed
  float l, t, r, b;
  PixelRect pixels;
};

bool CutAndSetUp(const Quad& q, int order, DWORD cull, Triangle& out) {
  const ScreenVertex* cuts[3][2][3] = {
      {{&q.tl, &q.tr, &q.br}, {&q.tl, &q.br, &q.bl}},  // a fan from the top left
      {{&q.tl, &q.tr, &q.br}, {&q.br, &q.bl, &q.tl}},  // the text drawer's index order
      {{&q.tl, &q.tr, &q.bl}, {&q.tr, &q.br, &q.bl}},  // the other diagonal, as a strip
  };
  return SetupRect(cuts[order][0], cuts[order][1], cull, 0, 0, PixelRect{0, 0, 99, 99}, out);
}

class Rects : public ::testing::TestWithParam<RectCase> {};

TEST_P(Rects, CoverThePixelsOfTheirTriangles) {
  const RectCase& c = GetParam();
  Triangle rect;
  ASSERT_TRUE(CutAndSetUp(MakeQuad(c.l, c.t, c.r, c.b), c.order, kCullNone, rect));
  EXPECT_TRUE(rect.rect);
  EXPECT_EQ(rect.bounds.x0, c.pixels.x0);
  EXPECT_EQ(rect.bounds.y0, c.pixels.y0);
  EXPECT_EQ(rect.bounds.x1, c.pixels.x1);
  EXPECT_EQ(rect.bounds.y1, c.pixels.y1);
  // The planes give the corners' texture coordinates back.
  const auto at = [&](const Plane& p, float x, float y) { return p.at + p.dx * (x - rect.refX) + p.dy * (y - rect.refY); };
  for (const float x : {c.l, c.r})
    for (const float y : {c.t, c.b}) {
      EXPECT_NEAR(at(rect.attr[kTex0U], x, y), x == c.l ? 0.0f : 1.0f, 1e-5f);
      EXPECT_NEAR(at(rect.attr[kTex0V], x, y), y == c.t ? 0.0f : 1.0f, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rects,
    ::testing::Values(RectCase{"fan_between_centres", 0, 10.5f, 20.5f, 30.5f, 40.5f, {11, 21, 30, 40}},
                      RectCase{"text_order_between_centres", 1, 10.5f, 20.5f, 30.5f, 40.5f, {11, 21, 30, 40}},
                      RectCase{"other_diagonal_between_centres", 2, 10.5f, 20.5f, 30.5f, 40.5f, {11, 21, 30, 40}},
                      RectCase{"edges_on_centres_left_and_top_in", 0, 10, 20, 30, 40, {10, 20, 29, 39}},
                      RectCase{"clipped_by_the_target", 1, -5.5f, 90.5f, 120, 130, {0, 91, 99, 99}}),
    test_support::ByName());

TEST(RectsRefused, WhenTheQuadIsTurned) {
  Quad q = MakeQuad(10, 10, 30, 30);
  q.tr.y += 2;
  q.bl.y -= 2;
  Triangle rect;
  EXPECT_FALSE(CutAndSetUp(q, 0, kCullNone, rect));
}

TEST(RectsRefused, WhenACornerLeavesThePlane) {
  Quad q = MakeQuad(10, 10, 30, 30);
  q.br.attr[kTex0U] = 0.8f;  // the two triangles would map the texture differently
  Triangle rect;
  EXPECT_FALSE(CutAndSetUp(q, 0, kCullNone, rect));
}

TEST(RectsRefused, WhenTheCornersDifferInDepthOfView) {
  Quad q = MakeQuad(10, 10, 30, 30);
  q.br.oow = 0.5f;
  Triangle rect;
  EXPECT_FALSE(CutAndSetUp(q, 0, kCullNone, rect));
}

TEST(RectsRefused, WhenCulled) {
  const Quad q = MakeQuad(10, 10, 30, 30);  // clockwise on the screen
  Triangle rect;
  EXPECT_FALSE(CutAndSetUp(q, 0, kCullCw, rect));
  EXPECT_TRUE(CutAndSetUp(q, 0, kCullCcw, rect));
}

TEST(RectsRefused, WhenTheTrianglesShareNoDiagonal) {
  const Quad q = MakeQuad(10, 10, 30, 30);
  const ScreenVertex far = At(50, 10, 2, 0);
  const ScreenVertex* first[3] = {&q.tl, &q.tr, &q.bl};
  const ScreenVertex* second[3] = {&q.tr, &far, &q.br};
  Triangle rect;
  EXPECT_FALSE(SetupRect(first, second, kCullNone, 0, 0, PixelRect{0, 0, 99, 99}, rect));
}

}  // namespace

}  // namespace raster_rect_test
