// The drag target's approach, the matrices' inverses and the model matrix's layout.
#include <cmath>

#include <gtest/gtest.h>

#include "script/model/runtime/matrices.h"
#include "script/model/runtime/target_point.h"

namespace tovrane::charmodel {
namespace {

TEST(TargetPointTest, ClosesOneMinusOneOverEOfTheWayIn015Seconds) {
  TargetPoint point;
  point.set(1.0f, -2.0f);
  point.update(0.15f);
  const float share = 1.0f - 1.0f / std::exp(1.0f);
  EXPECT_NEAR(point.x(), share, 1e-6f);
  EXPECT_NEAR(point.y(), -2.0f * share, 1e-6f);
  // A further 20 seconds leave a remainder too small to see, which shows that the approach settles
  // on the target without passing it for good.
  for (int i = 0; i < 200; ++i) point.update(0.1f);
  EXPECT_NEAR(point.x(), 1.0f, 1e-5f);
}

// The scale is 2 / 400 = 0.005 on both axes, so the canvas covers -1 to 1 in height and -0.5 to
// 0.5 in width around the origin.
TEST(ModelMatrixTest, StartsTwoUnitsHighCentred) {
  const ModelMatrix matrix(200.0f, 400.0f);
  EXPECT_FLOAT_EQ(matrix.transform_y(200.0f), 1.0f);
  EXPECT_FLOAT_EQ(matrix.transform_y(-200.0f), -1.0f);
  EXPECT_FLOAT_EQ(matrix.transform_x(100.0f), 0.5f);
  EXPECT_FLOAT_EQ(matrix.transform_x(0.0f), 0.0f);
}

// A width of 1 over 200 canvas units is a scale of 0.005, and the centre then moves x by 0.5. The
// canvas therefore spans 0 to 1, and its height stays 400 x 0.005 = 2.
TEST(ModelMatrixTest, WidthAndCenterXPlaceTheCanvas) {
  ModelMatrix matrix(200.0f, 400.0f);
  matrix.setup_from_layout({{"CenterX", 0.5f}, {"Width", 1.0f}});
  EXPECT_FLOAT_EQ(matrix.transform_x(-100.0f), 0.0f);
  EXPECT_FLOAT_EQ(matrix.transform_x(100.0f), 1.0f);
  EXPECT_FLOAT_EQ(matrix.transform_y(200.0f), 1.0f);  // the height follows the aspect
}

// A height of 1 gives a scale of 0.0025 and a canvas 0.5 wide, so putting the left edge at -1
// needs an offset of -0.75: -100 x 0.0025 - 0.75 = -1.
TEST(ModelMatrixTest, EdgesPlaceTheCanvas) {
  ModelMatrix matrix(200.0f, 400.0f);
  matrix.setup_from_layout({{"Height", 1.0f}, {"Left", -1.0f}, {"Bottom", -0.5f}});
  EXPECT_FLOAT_EQ(matrix.transform_x(-100.0f), -1.0f);
  EXPECT_FLOAT_EQ(matrix.transform_y(-200.0f), -0.5f);
  // The second layout names no size and is applied to the same matrix; its right and top edges
  // take over from the earlier left and bottom ones.
  matrix.setup_from_layout({{"Right", 2.0f}, {"Top", 0.0f}});
  EXPECT_FLOAT_EQ(matrix.transform_x(100.0f), 2.0f);
  EXPECT_FLOAT_EQ(matrix.transform_y(200.0f), 0.0f);
}

TEST(Matrix44Test, InversesRoundTrip) {
  Matrix44 matrix;
  matrix.scale(2.5f, -0.5f);
  matrix.translate(3.0f, 4.0f);
  for (const float x : {-7.0f, 0.0f, 1.25f}) {
    EXPECT_FLOAT_EQ(matrix.invert_transform_x(matrix.transform_x(x)), x);
    EXPECT_FLOAT_EQ(matrix.invert_transform_y(matrix.transform_y(x)), x);
  }
  // Each axis is turned as well as scaled, by 1 and by 2, with the offset in elements 12 and 13.
  // As x and y now depend on each other, the per-axis inverses no longer serve and the full
  // inverse is needed.
  const float turned[16] = {0.6f, 0.8f, 0, 0, -1.6f, 1.2f, 0, 0, 0, 0, 1, 0, 5.0f, -3.0f, 0, 1};
  matrix.set_array(turned);
  const Matrix44 identity = Matrix44::multiply(matrix.inverse(), matrix);
  // A newly constructed matrix is the identity, so it can stand as the expected product.
  const Matrix44 expected;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity.array()[i], expected.array()[i], 1e-5f) << i;
  float x = 0, y = 0, back_x = 0, back_y = 0;
  // The point goes to 0.9 + 3.2 + 5 = 9.1 and 1.2 - 2.4 - 3 = -4.2, and the inverse has to bring
  // it back.
  matrix.transform_point(1.5f, -2.0f, x, y);
  matrix.inverse().transform_point(x, y, back_x, back_y);
  EXPECT_NEAR(back_x, 1.5f, 1e-5f);
  EXPECT_NEAR(back_y, -2.0f, 1e-5f);
}

// Each relative step acts on the result so far: 1 x 2 = 2, then + 1, then x 3 gives 9. Applied
// ahead of the existing matrix they would give (1 x 3 + 1) x 2 = 8.
TEST(Matrix44Test, RelativeStepsApplyAfterTheMatrix) {
  Matrix44 matrix;
  matrix.scale(2.0f, 2.0f);
  matrix.translate_relative(1.0f, 0.0f);
  matrix.scale_relative(3.0f, 3.0f);
  EXPECT_FLOAT_EQ(matrix.transform_x(1.0f), (2.0f + 1.0f) * 3.0f);
}

// The limits have to be set before scaling, since adjust_scale() holds its result between them: a
// factor of 10 stops at 4, and 0.01 stops at 0.5. The limit queries are true exactly at those
// values.
TEST(ViewMatrixTest, KeepsItsRectanglesAndScaleLimits) {
  ViewMatrix view;
  view.set_screen_rect(-1.0f, 1.0f, -0.5625f, 0.5625f);
  view.set_max_screen_rect(-2.0f, 2.0f, -2.0f, 2.0f);
  view.set_max_scale(4.0f);
  view.set_min_scale(0.5f);
  EXPECT_EQ(view.screen_bottom(), -0.5625f);
  EXPECT_EQ(view.max_right(), 2.0f);
  view.adjust_scale(0.0f, 0.0f, 10.0f);
  EXPECT_FLOAT_EQ(view.scale_x(), 4.0f);
  EXPECT_TRUE(view.is_max_scale());
  view.adjust_scale(0.0f, 0.0f, 0.01f);
  EXPECT_FLOAT_EQ(view.scale_x(), 0.5f);
  EXPECT_TRUE(view.is_min_scale());
}

}  // namespace
}  // namespace tovrane::charmodel
