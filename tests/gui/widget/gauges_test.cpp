// Gauges: the fill ratio and the cut edge of both gauges.
#include <limits>

#include "gui/widget/gauges.h"
#include "gui/widget/widget_fixture.h"
#include "support/test_names.h"

namespace {

using tovrane::widget::directional_t;
using widget_test::WidgetTest;

constexpr float kGaugeNaN = std::numeric_limits<float>::quiet_NaN();

struct solid_case_t {
  const char* name;
  directional_t dir;
  double value, minimum, maximum;
  float left, top, right, bottom;  // the filled rectangle's corners 0 and 2
};

class SolidGaugeTest : public testing::TestWithParam<solid_case_t> {};

// Needs no device: the corners are worked out in prepare from the rectangle, range and value, so
// they may be read only after it.
TEST_P(SolidGaugeTest, FillsFromTheEdgeOppositeItsDirection) {
  const solid_case_t& c = GetParam();
  tovrane::widget::solid_gauge_t gauge({0, 100, 400, 200}, c.dir, 0xFFFFFFFF, 1.0);
  gauge.set_range(c.minimum, c.maximum).set_value(c.value);
  gauge.prepare({});
  const D3DXVECTOR3* corners = gauge.corners();
  EXPECT_EQ(corners[0].x, c.left);
  EXPECT_EQ(corners[0].y, c.top);
  EXPECT_EQ(corners[2].x, c.right);
  EXPECT_EQ(corners[2].y, c.bottom);
}

// Up at 125 in 100 to 200 gives a ratio of 0.25; a quarter of the height 100 is 25, so the fill
// runs from 175 down to the bottom at 200. Left at 0.25 fills 100 of 400 pixels from the right
// edge, from 300 on. Equal bounds would divide by zero and count as full instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolidGaugeTest,
    testing::Values(solid_case_t{"below_the_minimum_is_empty", directional_t::right, -5, 0, 100, 0, 100, 0, 100},
                    solid_case_t{"above_the_maximum_is_full_and_no_more", directional_t::right, 500, 0, 100, 0, 100,
                                 400, 200},
                    solid_case_t{"equal_bounds_are_full", directional_t::left, 3, 7, 7, 0, 100, 400, 200},
                    solid_case_t{"up_at_a_quarter_fills_175_to_200", directional_t::up, 125, 100, 200, 0, 175, 400,
                                 200},
                    solid_case_t{"right_at_half", directional_t::right, 0.5, 0, 1, 0, 100, 200, 200},
                    solid_case_t{"down_at_a_quarter", directional_t::down, 0.25, 0, 1, 0, 100, 400, 125},
                    solid_case_t{"left_at_a_quarter", directional_t::left, 0.25, 0, 1, 300, 100, 400, 200}),
    test_support::ByName());

TEST(SolidGauge, TheSameValueAgainMovesNoRevision) {
  tovrane::widget::solid_gauge_t gauge({0, 0, 10, 10}, directional_t::up, 0xFFFFFFFF, 1.0);
  gauge.set_value(4.0);
  const std::uint32_t content = gauge.content_revision;
  // The range of 0 to 1 is expected to be the one a new gauge already has, so setting it is no
  // change either.
  gauge.set_value(4.0).set_range(0.0, 1.0);
  EXPECT_EQ(gauge.content_revision, content);
}

class ImageGaugeTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // A 64 x 16 picture on a 64 x 16 texture, its left edge at the position.
    WritePicture("bmp/bar.png", 64, 16, std::vector<std::uint32_t>(64 * 16, 0xFF00FF00));
    // The NaN sizes take the picture's own 64 x 16, on which the numbers in the tests below rest.
    WriteImageTable({{5, 0, 0, 0, 0, kGaugeNaN, kGaugeNaN, "bar"}});
  }
};

TEST_F(ImageGaugeTest, RightAtHalfShowsTheLeftHalfAtNaturalSize) {
  tovrane::widget::image_gauge_t gauge(5, directional_t::right, D3DXVECTOR2(100, 50), 1.0f, 1.0);
  gauge.set_value(0.5);
  gauge.prepare(PlainState());
  EXPECT_EQ(gauge.corners()[0].x, 100.0f);
  // Half of 64 pixels is 32, so the right edge moves from 164 to 132. The texture coordinate is
  // cut by the same ratio; without that the whole picture would be squeezed into the half.
  EXPECT_EQ(gauge.corners()[1].x, 132.0f);
  EXPECT_EQ(gauge.corners()[2].y, 66.0f);
  EXPECT_FLOAT_EQ(gauge.vertices()[1].u, 0.5f);
  EXPECT_FLOAT_EQ(gauge.vertices()[0].u, 0.0f);
  DrawNodes({&gauge}, PlainState());
  EXPECT_EQ(Pixel(120, 58), 0xFF00FF00u);
  EXPECT_EQ(Pixel(140, 58), 0xFF000000u);
}

TEST_F(ImageGaugeTest, AMovedGaugeIsCutAgain) {
  tovrane::widget::image_gauge_t gauge(5, directional_t::up, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  gauge.set_value(0.25);
  gauge.prepare(PlainState());
  // A quarter of the height 16 is 4 pixels, kept at the bottom: the top edge lies at 12, and v
  // starts at 12 / 16 = 0.75.
  EXPECT_EQ(gauge.corners()[0].y, 12.0f);
  EXPECT_FLOAT_EQ(gauge.vertices()[0].v, 0.75f);
  gauge.set_position(D3DXVECTOR2(10, 100));
  // The second cut must start from the whole picture at the new position, giving 100 + 12 = 112.
  // Cutting the already cut quad again would push v beyond 0.75.
  gauge.prepare(PlainState());
  EXPECT_EQ(gauge.corners()[0].y, 112.0f);
  EXPECT_EQ(gauge.corners()[0].x, 10.0f);
  EXPECT_FLOAT_EQ(gauge.vertices()[0].v, 0.75f);
}

TEST_F(ImageGaugeTest, AnEmptyGaugeCollapsesOntoItsCorner) {
  tovrane::widget::image_gauge_t gauge(5, directional_t::left, D3DXVECTOR2(0, 0), 1.0f, 1.0);
  gauge.set_value(0.0);
  gauge.prepare(PlainState());
  // All four corners meet at the position's x, not at the right edge of 64 from which a left gauge
  // fills.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gauge.corners()[i].x, 0.0f);
}

}  // namespace
