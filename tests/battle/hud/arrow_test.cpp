// The target arrow: its arc and head length over a table of lengths and heights, the band's
// shape and winding under a fixed camera, the arrow with no length, and its picture in the rig
// with and without its outline and across a device reset.
#include "battle/hud/arrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "battle/hud/hud_rig_fixture.h"
#include "core/scene3d/render_state.h"
#include "device/d3d/d3d_application.h"
#include "battle/stratum/grid.h"
#include "presentation_rig/plays.h"

namespace arrow_test {

namespace ui = tovrane::Interface;

// Checks the arrow in three stages, each needing more of the program. The arc's height function
// and the sample where the head begins are plain arithmetic and need no device. The band is then
// built under a fixed camera and its vertices are projected back to pixels, so the view record
// must be set before an arrow is made and stay unchanged while it is measured. In the rig the
// arrow joins the real render nodes, and pictures taken with and without it are compared by pixel
// counts and against a stored image.
TEST(ArrowArc, TheHeadKeepsAtLeastOneSegmentAndTheShaftAtLeastOneSample) {
  for (const float length : {0.001f, 0.05f, 0.5f, 1.0f, 3.0f, 10.0f, 40.0f, 200.0f, 5000.0f}) {
    for (const float rise : {-20.0f, 0.0f, 3.0f}) {
      for (const float height : {-4.0f, 0.0f, 0.5f, 4.0f, 100.0f}) {
        const ui::arc_profile_t profile(length, rise, height);
        const int n = ui::arrow_head_sample(profile, length);
        // The arc has samples 0 to 30, so a head starting at 1 to 29 leaves at least one segment
        // on either side of it, even when the arrow is far shorter or longer than its head.
        EXPECT_GE(n, 1) << length << " " << rise << " " << height;
        EXPECT_LE(n, 29) << length << " " << rise << " " << height;
      }
    }
  }
}

TEST(ArrowArc, TheParabolaRunsThroughItsThreePoints) {
  const ui::arc_profile_t level(10.0f, 0.0f, 0.0f);
  for (const float s : {0.0f, 2.5f, 5.0f, 10.0f}) EXPECT_NEAR(level(s), 0.0f, 1e-5f) << "straight";
  const ui::arc_profile_t raised(10.0f, 0.0f, 4.0f);
  // With length 10, no rise and height 4 the parabola is 16 * t * (1 - t) for t = s / 10, which
  // gives 3 at both 2.5 and 7.5 and 4 at 5.
  EXPECT_NEAR(raised(0.0f), 0.0f, 1e-4f);
  EXPECT_NEAR(raised(5.0f), 4.0f, 1e-4f) << "the apex halfway";
  EXPECT_NEAR(raised(10.0f), 0.0f, 1e-4f);
  EXPECT_NEAR(raised(2.5f), raised(7.5f), 1e-4f);
  // At 4.9 and 5.1 the value is about 3.9984, so the strict comparisons find the peak at the
  // middle and not merely near it.
  EXPECT_GT(raised(5.0f), raised(4.9f));
  EXPECT_GT(raised(5.0f), raised(5.1f));
  // The height is measured from the straight line between the ends, not from the start. Halfway,
  // that line has risen 1 of its 2 units, and the height of 1 brings the arc to 2, the same as at
  // its end.
  const ui::arc_profile_t climbing(6.0f, 2.0f, 1.0f);
  EXPECT_NEAR(climbing(3.0f), 2.0f, 1e-4f);
  EXPECT_NEAR(climbing(6.0f), 2.0f, 1e-4f);
}

// A camera above and behind the origin, looking at it, on a 1280 x 720 viewport.
class ArrowShape : public testing::Test {
 protected:
  void SetUp() override {
    // The view record and the scale are shared by the whole program, so both are saved before the
    // first write and put back in TearDown.
    saved_view_ = tovrane::core::view_record().current;
    saved_scale_ = tovrane::ShellState().screen_scale;
    // The tests expect widths in pixels, so the scale is fixed here and not taken from whatever
    // ran before.
    tovrane::ShellState().screen_scale = 1.0;
    tovrane::core::view_t& view = tovrane::core::view_record().current;
    view.viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
    const D3DXVECTOR3 eye(0.0f, 12.0f, -12.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view.view, &eye, &at, &up);
    // The angle is 45 degrees in radians, and with near and far planes at 1 and 100 the points
    // used here, about 17 units from the eye, lie well inside the view.
    D3DXMatrixPerspectiveFovLH(&view.projection, 0.7853982f, 1280.0f / 720.0f, 1.0f, 100.0f);
    D3DXMatrixIdentity(&view.world);
    // D3DX multiplies row vectors from the left, so the view comes before the projection. The
    // world matrix is the identity, which is why it can be left out of the product.
    D3DXMatrixMultiply(&view.view_projection_world, &view.view, &view.projection);
  }
  void TearDown() override {
    tovrane::core::view_record().current = saved_view_;
    tovrane::ShellState().screen_scale = saved_scale_;
  }
  static D3DXVECTOR2 Screen(const ui::arrow_t::vertex_t& v) {
    const tovrane::core::view_t& view = tovrane::core::view_record().current;
    const D3DXVECTOR3 world(v.x, v.y, v.z);
    D3DXVECTOR3 out;
    // The combined matrix goes in as the projection, with no separate view or world matrix, so
    // that neither is applied twice. The result is in pixels with y growing downwards.
    D3DXVec3Project(&out, &world, &view.viewport, &view.view_projection_world, nullptr, nullptr);
    return {out.x, out.y};
  }
  // The signs of every triangle's screen area: +1, -1 or 0.
  static std::vector<int> Windings(const ui::arrow_t& arrow) {
    std::vector<int> signs;
    for (std::size_t i = 0; i + 2 < arrow.indices.size(); i += 3) {
      const D3DXVECTOR2 a = Screen(arrow.front_vertices[arrow.indices[i]]);
      const D3DXVECTOR2 b = Screen(arrow.front_vertices[arrow.indices[i + 1]]);
      const D3DXVECTOR2 c = Screen(arrow.front_vertices[arrow.indices[i + 2]]);
      // This is twice the signed area. The points (0,0), (10,0), (0,10) give 100, a positive sign
      // for a triangle that runs clockwise on the screen.
      const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      // Slivers count as 0, since rounding alone could decide their sign.
      signs.push_back(area > 1e-3f ? 1 : area < -1e-3f ? -1 : 0);
    }
    return signs;
  }

 private:
  tovrane::core::view_t saved_view_{};
  double saved_scale_ = 1.0;
};

TEST_F(ArrowShape, TheBandHasItsVerticesTrianglesColoursAndClosedOutline) {
  const ui::arrow_t arrow({-4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, 2.0f, 0xFFFF0000);
  // The fill halves the alpha, 0xFF to 0x7F, and keeps the colour. The rim keeps the alpha and
  // halves the red instead.
  EXPECT_EQ(arrow.fill_colour, 0x7FFF0000u);
  EXPECT_EQ(arrow.rim_colour, 0xFF7F0000u);
  // The 31 samples give one pair of edge vertices each, and the head's wider base adds another
  // pair at the same sample: 32 pairs, 64 vertices.
  ASSERT_EQ(arrow.front_vertices.size(), 64u);
  ASSERT_EQ(arrow.back_vertices.size(), 64u);
  // The 32 pairs have 31 gaps between them. The gap from the shaft's end to the head's base is
  // left open, so 30 quads of two triangles remain.
  EXPECT_EQ(arrow.indices.size(), 180u) << "60 triangles";
  EXPECT_EQ(arrow.back_vertices[5].colour, 0xFF7F0000u);
  EXPECT_EQ(arrow.front_vertices[5].colour, 0x7FFF0000u);
  // The outline goes once round the 64 edge points and repeats the first one to close.
  ASSERT_EQ(arrow.outline.size(), 65u);
  EXPECT_EQ(arrow.outline.front(), arrow.outline.back());
  const int n = arrow.head_sample;
  ASSERT_GE(n, 1);
  ASSERT_LE(n, 29);
  // Six indices make one quad, and the check reads the vertex each quad starts from. Vertex 2n
  // opens the shaft's last pair, so a quad starting there would bridge the open gap.
  for (std::size_t i = 0; i < arrow.indices.size(); i += 6) {
    const int b = arrow.indices[i];
    EXPECT_NE(b, 2 * n) << "nothing joins the shaft's end to the head's base";
  }
  const auto width = [&](const std::size_t pair) {
    const D3DXVECTOR2 a = Screen(arrow.front_vertices[2 * pair]), c = Screen(arrow.front_vertices[2 * pair + 1]);
    return std::hypot(a.x - c.x, a.y - c.y);
  };
  EXPECT_NEAR(width(0), 1.0f, 0.05f) << "the tail's half-width 0.5";
  // Pair n is still the shaft's end. The head's base follows it as pair n + 1, and the tip is the
  // last pair, 31.
  EXPECT_NEAR(width(static_cast<std::size_t>(n) + 1), 60.0f, 0.5f) << "the head's base";
  EXPECT_NEAR(width(31), 1.0f, 0.05f) << "the tip";
}

TEST_F(ArrowShape, ALevelArrowOfHeightZeroIsStraightAndAHeightBulgesHalfway) {
  // The middle of sample i's edge pair (the head's base at N is the pair after the shaft's).
  const auto centre_y = [](const ui::arrow_t& arrow, const int i) {
    // Were the head to begin at sample 26, sample 26 would be pair 26, pair 27 the head's base,
    // and sample 27 would move on to pair 28.
    const std::size_t pair = static_cast<std::size_t>(i) + (i > arrow.head_sample ? 1 : 0);
    return (arrow.front_vertices[2 * pair].y + arrow.front_vertices[2 * pair + 1].y) * 0.5f;
  };
  const ui::arrow_t flat({-4.0f, 1.0f, 0.0f}, {4.0f, 1.0f, 0.0f}, 0.0f, 0xFFFF0000);
  for (int i = 0; i <= 30; ++i) EXPECT_NEAR(centre_y(flat, i), 1.0f, 0.01f) << i;
  const ui::arrow_t raised({-4.0f, 1.0f, 0.0f}, {4.0f, 1.0f, 0.0f}, 3.0f, 0xFFFF0000);
  // Sample 15 of 30 is the middle, and the height of 3 is added to the ends' own height of 1.
  EXPECT_NEAR(centre_y(raised, 15), 4.0f, 0.05f) << "the apex halfway";
  EXPECT_GT(centre_y(raised, 15), centre_y(raised, 14));
  EXPECT_GT(centre_y(raised, 15), centre_y(raised, 16));
  EXPECT_NEAR(centre_y(raised, 0), 1.0f, 0.01f);
}

TEST_F(ArrowShape, ArcsAlongTheDepthKeepOneWindingOnBothSidesOfTheScreen) {
  for (const float side : {-6.0f, 6.0f}) {
    for (const float direction : {1.0f, -1.0f}) {
      // Height 0: the arc does not turn back on the screen, so any change of winding is a fault.
      const ui::arrow_t arrow({side, 0.0f, -4.0f * direction}, {side + 0.5f, 0.0f, 4.0f * direction}, 0.0f,
                              0xFFFF0000);
      const std::vector<int> signs = Windings(arrow);
      // Without the count, an arrow that built nothing would have no signs and would pass the
      // check below.
      ASSERT_EQ(signs.size(), 60u);
      int positive = 0, negative = 0;
      for (const int sign : signs) {
        if (sign > 0) ++positive;
        if (sign < 0) ++negative;
      }
      std::string all;
      for (const int sign : signs) all += sign > 0 ? '+' : sign < 0 ? '-' : '0';
      // Triangles of sign 0 do not count against either side. The message spells the signs out in
      // index order, so a failure shows where along the band the winding flips.
      EXPECT_TRUE(positive == 0 || negative == 0) << side << " " << direction << ": " << all << " N " << arrow.head_sample;
    }
  }
}

TEST_F(ArrowShape, CoincidingPointsBuildNothing) {
  // Points that coincide give the arc no direction, and a height of 4 does not make up for that.
  const ui::arrow_t arrow({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, 4.0f, 0xFFFF0000);
  EXPECT_TRUE(arrow.front_vertices.empty());
  EXPECT_TRUE(arrow.indices.empty());
  EXPECT_TRUE(arrow.outline.empty());
  EXPECT_EQ(arrow.head_sample, 0);
  // A length that is not a number compares false with everything, so a plain test for "too short"
  // would miss it. The arrow must stay empty here too.
  const ui::arrow_t not_a_number({0.0f, 0.0f, 0.0f}, {NAN, 0.0f, 1.0f}, 1.0f, 0xFFFF0000);
  EXPECT_TRUE(not_a_number.indices.empty());
}

// ---- In the rig ---------------------------------------------------------------------------------

class ArrowInRig : public hud_rig_fixture::HudRigTest {
 protected:
  void SetUp() override {
    HudRigTest::SetUp();
    // A failed ASSERT in the base only leaves the base's own function, so it has to be asked for
    // here before the rig is used.
    if (HasFatalFailure()) return;
    // The fixed seed yields the same floor in each run, which the stored picture depends on.
    ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
    ASSERT_TRUE(presentation_rig::look_at_largest_room(*rig_, middle_));
    rig_->run(0.1);
    Shot();  // the view of this camera
  }
  void TearDown() override {
    // The forced failure outlives the test that set it, so it is lifted here even when that test
    // stopped early.
    platform::test::SetLineCreationFailure(S_OK);
    HudRigTest::TearDown();
  }
  std::shared_ptr<ui::arrow_t> Across() {
    // The room is dereferenced unchecked; SetUp has already asserted that the camera found one.
    const tovrane::h_rect_t<int>& room = *presentation_rig::largest_room(*rig_);
    const auto cell = [](const int x, const int y) {
      return tovrane::stratum::grid_index_to_world(tovrane::stratum::grid_index_xy(x, y));
    };
    return ui::make_arrow(rig_->scene3d().part().render_nodes(), cell(room.left + 1, room.bottom - 2),
                          cell(room.right - 2, room.top + 1), 4.0f);
  }
  static int Reddish(const test_support::Picture& shot) {
    int count = 0;
    for (const std::uint32_t p : shot.pixels) {
      // A pixel of red 200, green 48, blue 32 counts. With green at 120 it would not, because 200
      // is less than twice 120.
      const std::uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      count += r > 96 && r > 2 * g && r > 2 * b ? 1 : 0;
    }
    return count;
  }
  static int Differing(const test_support::Picture& a, const test_support::Picture& b) {
    int count = 0;
    // The whole pixel value is compared, and the count stops at the end of the shorter picture.
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
    return count;
  }

  D3DXVECTOR3 middle_{};
};

TEST_F(ArrowInRig, AnArrowOfHeightFourAcrossTheLargestRoom) {
  const test_support::Picture before = Shot();
  const std::shared_ptr<ui::arrow_t> arrow = Across();
  ASSERT_NE(arrow->line, nullptr);
  const test_support::Picture shown = Shot();
  // The room has reddish pixels of its own, so the arrow is measured by what it adds to the
  // earlier picture.
  EXPECT_GT(Reddish(shown), Reddish(before) + 200);
  EXPECT_TRUE(test_support::MatchesGolden(shown, "hud_arrow.png", 8, 1.0 / 200));
  for (const tovrane::ResetCallback& listener : tovrane::GetResetCallbacks()) {
    // The listener is found by its user pointer, and just the arrow's own is called, first with 0
    // and then with 1, so the device and the other listeners are left alone.
    if (listener.user == arrow.get()) {
      listener.function(0, 0, listener.user);
      listener.function(1, 1, listener.user);
    }
  }
  EXPECT_LT(Differing(Shot(), shown), 20) << "the outline still draws after a reset";
}

TEST_F(ArrowInRig, WithoutALineTheBandDrawsAlone) {
  const test_support::Picture before = Shot();
  // The arrow lives only inside this lambda. It is gone once the picture is returned, which the
  // next check relies on.
  const test_support::Picture outlined = [&] {
    const std::shared_ptr<ui::arrow_t> arrow = Across();
    return Shot();
  }();
  EXPECT_LT(Differing(Shot(), before), 20) << "a dropped arrow leaves the render list";
  // The failure is set after the outlined picture, which needed its line, and before the next
  // arrow, which asks for a line while it is being made.
  platform::test::SetLineCreationFailure(E_OUTOFMEMORY);
  const std::shared_ptr<ui::arrow_t> bare = Across();
  EXPECT_EQ(bare->line, nullptr);
  const test_support::Picture band = Shot();
  EXPECT_GT(Reddish(band), Reddish(before) + 200);
  EXPECT_GT(Differing(band, outlined), 20) << "no outline";
}

}  // namespace arrow_test
