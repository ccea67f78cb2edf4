// The movable drawer: moves, the glide's steps, its bone and its end in its owner's list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/hud/drawers.h"
#include "core/graphic/matrices.h"
#include "battle/hud/hud_fixture.h"

namespace {

namespace ui = tovrane::Interface;

// Checks where the drawer stands through its bone and what it is doing through its glide, which
// exists only while a move is under way. move_to() takes the target, then whether to jump there,
// then whether the drawer should leave its owner's list on arrival. All motion and the leaving
// itself happen in advance(), so each test calls that with running or paused time.
class MovableDrawer : public hud_test::HudTest {
 protected:
  std::shared_ptr<ui::movable_widgets_drawer_t> Make(float x, float y) {
    return tovrane::pre_shared::make<ui::movable_widgets_drawer_t>(Core(), D3DXVECTOR2(x, y));
  }
  // Hands the drawer to the core's holder list, as the ally column does.
  void Own(const std::shared_ptr<ui::movable_widgets_drawer_t>& drawer) {
    tovrane::suicider::adopt(Core().holder_list(), drawer);
  }
  static D3DXVECTOR2 Shown(const ui::movable_widgets_drawer_t& drawer) {
    // In a Direct3D matrix the fourth row holds the translation, so _41 and _42 are the x and y at
    // which the drawer is drawn.
    return {drawer.matrix->_41, drawer.matrix->_42};
  }
};

TEST_F(MovableDrawer, StandsAtItsPositionAndJoinsTheDrawAndAdvanceLists) {
  // The counts are taken before the drawer is made, so nodes already in the lists do not matter.
  const std::size_t drawn = Core().draw_list().size(), advanced = Core().advance_list().size();
  const auto drawer = Make(0.0f, 10.0f);
  EXPECT_EQ(Shown(*drawer).y, 10.0f);
  EXPECT_EQ(static_cast<tovrane::draw::node_t&>(*drawer).priority(), ui::movable_widgets_drawer_t::draw_priority);
  EXPECT_EQ(Core().draw_list().size(), drawn + 1);
  EXPECT_EQ(Core().advance_list().size(), advanced + 1);
  EXPECT_EQ(Make(0.0f, 0.0f)->matrix, tovrane::graphic::shared_view_matrix()) << "(0, 0) is the shared identity";
}

TEST_F(MovableDrawer, AMoveToWhereItGoesWithoutTheFlagChangesNothing) {
  const auto drawer = Make(0.0f, 10.0f);
  const auto bone = drawer->matrix;
  // The target equals the present place, so not even the bone is replaced: the pointer itself is
  // compared, not just its values.
  drawer->move_to(D3DXVECTOR2(0.0f, 10.0f), false, false);
  EXPECT_FALSE(drawer->glide);
  EXPECT_EQ(drawer->matrix, bone);
  drawer->move_to(D3DXVECTOR2(0.0f, 10.0f), false, true);
  EXPECT_TRUE(drawer->glide) << "the flag alone starts a glide that ends it";
}

TEST_F(MovableDrawer, AnImmediateMoveJumpsAndDropsTheGlide) {
  const auto drawer = Make(-300.0f, 78.0f);
  drawer->move_to(D3DXVECTOR2(0.0f, 78.0f), false, false);
  ASSERT_TRUE(drawer->glide);
  // The glide has to go with the jump; left alive, the next advance would carry the drawer on
  // towards the old target.
  drawer->move_to(D3DXVECTOR2(0.0f, 104.0f), true, false);
  EXPECT_FALSE(drawer->glide);
  EXPECT_EQ(Shown(*drawer).x, 0.0f);
  EXPECT_EQ(Shown(*drawer).y, 104.0f);
}

TEST_F(MovableDrawer, AGlideEasesInAndSnapsWithinAPixel) {
  const auto drawer = Make(-300.0f, 78.0f);
  drawer->move_to(D3DXVECTOR2(0.0f, 78.0f), false, false);
  drawer->advance(Running());
  ASSERT_TRUE(drawer->glide);
  // The speed is 50 times the root of the remaining distance, per second. From 300 pixels away,
  // one frame of 1/60 s covers 17.32 x 50 / 60 = 14.43 pixels, which leaves x near -285.57.
  EXPECT_NEAR(drawer->glide->x, -300.0 + std::sqrt(300.0) * 50.0 / 60.0, 1e-9);
  EXPECT_EQ(drawer->glide->y, 78.0);
  int frames = 1;
  // The frame limit ends the loop if the glide never finishes, so the test fails instead of
  // hanging.
  while (drawer->glide && frames < 600) {
    drawer->advance(Running());
    ++frames;
  }
  EXPECT_FALSE(drawer->glide);
  EXPECT_LT(frames, 60) << "about 0.7 s";
  EXPECT_EQ(Shown(*drawer).x, 0.0f);
  EXPECT_EQ(Shown(*drawer).y, 78.0f);
}

TEST_F(MovableDrawer, PausedFramesDoNotMoveIt) {
  const auto drawer = Make(-300.0f, 50.0f);
  drawer->move_to(D3DXVECTOR2(0.0f, 50.0f), false, false);
  const auto bone = drawer->matrix;
  for (int i = 0; i < 30; ++i) drawer->advance(Paused());
  ASSERT_TRUE(drawer->glide);
  EXPECT_EQ(drawer->glide->x, -300.0);
  // The same bone pointer shows that paused frames do not even rebuild the matrix.
  EXPECT_EQ(drawer->matrix, bone);
}

TEST_F(MovableDrawer, TheBoneChangesOnlyWhenAWholeCoordinateChanges) {
  const auto drawer = Make(0.0f, 10.0f);
  drawer->move_to(D3DXVECTOR2(3.0f, 10.0f), false, false);
  auto bone = drawer->matrix;
  int rebuilt = 0;
  // The glide starts at x = 0, so the first rebuild is due when x reaches 1; until then the drawer
  // is still drawn at 0.
  double last_whole = 0.0;
  while (drawer->glide) {
    drawer->advance(Running(0.001));  // sqrt(3) x 0.05: a tenth of a pixel or less a step
    if (drawer->matrix != bone) {
      ++rebuilt;
      bone = drawer->matrix;
      // The final snap drops the glide, which leaves no point to compare the bone with.
      if (drawer->glide) {
        EXPECT_NE(std::trunc(drawer->glide->x), last_whole);
        last_whole = std::trunc(drawer->glide->x);
        EXPECT_EQ(Shown(*drawer).x, static_cast<float>(drawer->glide->x)) << "the bone shows the glide's point";
      }
    }
  }
  EXPECT_EQ(rebuilt, 3) << "crossing 1 and 2, then the snap to 3 within the last pixel";
  EXPECT_EQ(Shown(*drawer).x, 3.0f);
}

TEST_F(MovableDrawer, AGlideWithinAPixelEndsOnTheNextAdvanceAndLeavesItsOwner) {
  const std::size_t owned = Core().holder_list().size();
  const auto drawer = Make(-300.0f, 78.0f);
  Own(drawer);
  // The target is half a pixel away on both axes, already inside the snapping distance, so a
  // single running advance is enough to arrive.
  drawer->move_to(D3DXVECTOR2(-299.5f, 78.5f), false, true);
  drawer->advance(Paused());
  EXPECT_EQ(Core().holder_list().size(), owned + 1) << "not while paused";
  drawer->advance(Running());
  EXPECT_FALSE(drawer->glide);
  EXPECT_EQ(Shown(*drawer).x, -299.5f);
  EXPECT_EQ(Core().holder_list().size(), owned);
  EXPECT_EQ(drawer->holder_list(), nullptr);
}

TEST_F(MovableDrawer, AnImmediateMoveWithTheFlagLeavesOnTheNextRunningAdvance) {
  std::weak_ptr<ui::movable_widgets_drawer_t> watched;
  {
    const auto drawer = Make(0.0f, 78.0f);
    Own(drawer);
    // The jump leaves no distance to cover, but the wish to leave is kept for the next running
    // advance, so the owner still holds the drawer after this call.
    drawer->move_to(D3DXVECTOR2(-300.0f, 78.0f), true, true);
    EXPECT_EQ(Shown(*drawer).x, -300.0f);
    watched = drawer;
  }
  ASSERT_FALSE(watched.expired()) << "its owner keeps it";
  // The pointer from lock() keeps the drawer alive while it takes itself out of the list; it is
  // destroyed when this statement ends.
  watched.lock()->advance(Running());
  EXPECT_TRUE(watched.expired()) << "the owner let it go";
}

TEST_F(MovableDrawer, WithoutAnOwnerListAGlideThatAskedToEndJustStops) {
  const auto drawer = Make(0.0f, 78.0f);
  drawer->move_to(D3DXVECTOR2(0.5f, 78.0f), false, true);
  drawer->advance(Running());
  // With no list to leave, the drawer still reaches its target and drops the glide, and the test's
  // own pointer keeps it.
  EXPECT_FALSE(drawer->glide);
  EXPECT_EQ(Shown(*drawer).x, 0.5f);
}

}  // namespace
