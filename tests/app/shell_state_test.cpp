// The screen geometry that follows from the client size.
#include "app/shell_state.h"

#include <gtest/gtest.h>

#include "device/d3d/shell_globals.h"
#include "support/test_names.h"

namespace {

// Sets a client size and checks the geometry derived from it in two global records: scale, centred
// screen rectangle, aspect and text height. In these cases the scale is the smaller of width /
// 1280 and height / 720, so the whole logical screen fits.
struct GeometryCase {
  const char* name;
  int width, height;
  double scale;
  RECT screen;
  int text_height;
};

class ClientSize : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ClientSize, GivesTheScaleTheCentredScreenAndTheTextHeight) {
  const GeometryCase& c = GetParam();
  tovrane::SetClientSize(c.width, c.height);
  const tovrane::ShellStateRecord& state = tovrane::ShellState();
  EXPECT_EQ(state.client_width, c.width);
  EXPECT_EQ(state.client_height, c.height);
  EXPECT_DOUBLE_EQ(state.screen_scale, c.scale);
  const RECT& r = tovrane::ShellGlobals().ScreenRect;
  EXPECT_EQ(r.left, c.screen.left);
  EXPECT_EQ(r.top, c.screen.top);
  EXPECT_EQ(r.right, c.screen.right);
  EXPECT_EQ(r.bottom, c.screen.bottom);
  EXPECT_DOUBLE_EQ(state.screen_aspect, double(r.right - r.left) / (r.bottom - r.top));
  EXPECT_EQ(tovrane::ShellGlobals().StandardTextHeight, c.text_height);
}

// At 1920 by 1200 the scale is 1.5 and the screen 1080 high, which leaves 120 rows, 60 above and
// 60 below. The text heights match 25 x scale cut to a whole number, so 37.5 gives 37.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientSize,
    testing::Values(GeometryCase{"logical size", 1280, 720, 1.0, {0, 0, 1280, 720}, 25},
                    GeometryCase{"taller 16 by 10", 1920, 1200, 1.5, {0, 60, 1920, 1140}, 37},
                    // odd margins: each half truncated toward zero
                    GeometryCase{"wider odd margin", 1367, 720, 1.0, {43, 0, 1323, 720}, 25},
                    GeometryCase{"smaller than logical", 640, 400, 0.5, {0, 20, 640, 380}, 12}),
    test_support::ByName());

}  // namespace
