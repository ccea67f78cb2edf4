// The screen transform and the top draw state at the window sizes that matter: the logical
// size itself, a larger screen of another shape, and a taller one at scale 1.
#include "core/draw/screen_transform.h"

#include <gtest/gtest.h>

#include <string>

#include "core/core_device_fixture.h"
#include "core/draw/draw_pass.h"
#include "core/graphic/matrices.h"
#include "support/test_names.h"

namespace {

// One window size and the transform expected for it. With identity_pointer set, the transform must
// be the shared view matrix object itself, not just a matrix of equal values.
struct screen_case_t {
  std::string name;
  UINT width, height;
  bool identity_pointer;
  float scale, move_x, move_y;
  std::int32_t filter;
};

class ScreenTransform : public CoreDeviceTest, public ::testing::WithParamInterface<screen_case_t> {};

TEST_P(ScreenTransform, MapsTheLogicalScreenOntoItsRectangle) {
  const screen_case_t& c = GetParam();
  CreateScreen(c.width, c.height);
  const tovrane::draw::state_t top = tovrane::draw::top_state();
  EXPECT_EQ(top.transform.get() == tovrane::graphic::shared_view_matrix().get(), c.identity_pointer);
  const D3DXMATRIX& m = *top.transform;
  // Exact comparison is fine here, as 1, 1.5, 40 and 60 are all represented exactly in a float.
  EXPECT_EQ(m._11, c.scale);
  EXPECT_EQ(m._22, c.scale);
  EXPECT_EQ(m._33, 1.0f);
  EXPECT_EQ(m._41, c.move_x);
  EXPECT_EQ(m._42, c.move_y);
  EXPECT_EQ(m._12, 0.0f);
  EXPECT_EQ(top.filter, c.filter);
  // Pixel snapping goes with point filtering, that is with a scale of 1; a scaled screen has
  // neither.
  EXPECT_EQ(top.pixel_snap, c.filter == D3DTEXF_POINT);
  EXPECT_EQ(top.applied_filter, 0);
  EXPECT_EQ(top.applied_blend, -1);
  EXPECT_EQ(top.blend, 1);
  EXPECT_EQ(top.alpha, 1.0);
  EXPECT_EQ(tovrane::core::screen_transform().get(), top.transform.get());  // made once, shared
}

// The smaller ratio gives the scale and the rest is split evenly. For 1920 x 1200 the ratios are
// 1.5 and 1.67, so the scale is 1.5 and the move is (1200 - 720 * 1.5) / 2 = 60. For 1280 x 800 it
// is (800 - 720) / 2 = 40.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ScreenTransform,
    ::testing::Values(screen_case_t{"1280x720 identity", 1280, 720, true, 1.0f, 0.0f, 0.0f, D3DTEXF_POINT},
                      screen_case_t{"1920x1200 scaled and moved", 1920, 1200, false, 1.5f, 0.0f, 60.0f,
                                    D3DTEXF_LINEAR},
                      screen_case_t{"1280x800 moved only", 1280, 800, false, 1.0f, 0.0f, 40.0f, D3DTEXF_POINT}),
    test_support::ByName());

TEST_F(CoreDeviceTest, TheScreenTransformIsMadeOncePerRun) {
  CreateScreen(1280, 800);
  const auto first = tovrane::core::screen_transform();
  // A size that would give the identity if the transform were worked out again, yet the first one
  // stays until it is reset.
  tovrane::ShellGlobals().ScreenRect = RECT{0, 0, 1280, 720};
  EXPECT_EQ(tovrane::core::screen_transform(), first);
  // Only after this does the new rectangle count, and the shared view matrix is returned.
  tovrane::core::test::ResetScreenTransform();
  EXPECT_EQ(tovrane::core::screen_transform().get(), tovrane::graphic::shared_view_matrix().get());
}

}  // namespace
