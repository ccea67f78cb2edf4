// The balloon box's draw: the colour word from its alpha under the parent's (at most 1), the
// owner-drawn flag cleared only during the shape's draw, and nothing drawn at alpha 0 or below.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "device/ui/balloon.h"
#include "gui/widget/frame_boxes.h"
#include "gui/widget/widget_fixture.h"

namespace {

using widget_test::WidgetTest;

// What the shape saw when it was asked to draw.
struct shape_draw_t {
  int calls = 0;
  std::uint32_t tint = 0;
  bool owner_drawn = true;
};

std::int32_t RecordShapeDraw(CBalloon* balloon, const int event, const POINT*, void* user) {
  if (event != 1) return 0;
  auto& seen = *static_cast<shape_draw_t*>(user);
  ++seen.calls;
  seen.tint = balloon->tint;
  seen.owner_drawn = (balloon->flags & kBalloonOwnerDrawn) != 0;
  return 1;  // the test needs no frame picture
}

struct BalloonAlphaCase {
  double own;
  double parent;
  int calls;
  std::uint32_t tint;
};

void PrintTo(const BalloonAlphaCase& c, std::ostream* out) { *out << c.own << " under " << c.parent; }

class BalloonBoxDraw : public WidgetTest, public ::testing::WithParamInterface<BalloonAlphaCase> {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    WritePicture("bmp/balloon.png", 64, 64, std::vector<std::uint32_t>(64 * 64, 0xFFF0E8D0));
  }
};

TEST_P(BalloonBoxDraw, DrawsWithTheLimitedAlphaAndTheOwnerFlagClearedMeanwhile) {
  tovrane::widget::balloon_box_t box({100, 100, 300, 180});
  ASSERT_NE(box.text_box(), nullptr);
  shape_draw_t seen;
  box.text_box()->callback = RecordShapeDraw;
  box.text_box()->user = &seen;
  box.set_alpha(GetParam().own);
  tovrane::draw::state_t state = PlainState();
  state.alpha = GetParam().parent;
  box.prepare(state);
  box.draw(state);
  EXPECT_EQ(seen.calls, GetParam().calls);
  if (seen.calls == 0) return;
  EXPECT_EQ(seen.tint, GetParam().tint);
  EXPECT_FALSE(seen.owner_drawn);
  EXPECT_NE(box.text_box()->flags & kBalloonOwnerDrawn, 0u) << "set again after the draw";
}

INSTANTIATE_TEST_SUITE_P(
    Alphas, BalloonBoxDraw,
    ::testing::Values(BalloonAlphaCase{0.5, 0.5, 1, 0x3FFFFFFFu}, BalloonAlphaCase{1.0, 2.0, 1, 0xFFFFFFFFu},
                      BalloonAlphaCase{1.0, 1.0, 1, 0xFFFFFFFFu}, BalloonAlphaCase{0.0, 1.0, 0, 0},
                      BalloonAlphaCase{1.0, -1.0, 0, 0},
                      BalloonAlphaCase{std::numeric_limits<double>::quiet_NaN(), 1.0, 0, 0}));

}  // namespace
