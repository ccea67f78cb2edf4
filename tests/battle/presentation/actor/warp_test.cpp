// Warps: the executor shared by a warp's users, the jump out and back with its shrinking copy,
// growing actor, top clip and sound, and a second jump taking over a running grow.
#include "battle/presentation/actor/warp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/actor/fader.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/tables/presentation_tables.h"

namespace {

using actor_fixture::ActorTest;
using tovrane::gameid::UNIT_ID;
namespace ui = tovrane::Interface;

// Six of these frames make 0.1 s, the halfway point of the shrink and the grow in the tests below.
constexpr double kWarpFrame = 1.0 / 60.0;

// The actor of unit 1 stands at cell (2, 2) with a scale of 1.5, and the places describe a jump to
// (6, 2) and back. A test builds a warp from them and asks it for an executor: getting the first
// one makes the jump out, and letting the last one go makes the jump back.
class WarpTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    actor = Add(1, 2, 2, 2, 4, 1, 1.5f);
    ASSERT_TRUE(actor && actor->puppet);
    // The origin is the cell the actor was added at, so a jump back returns it to where the test
    // began.
    places->origin_x = 2;
    places->origin_y = 2;
    places->origin_direction = 6;
    places->destination_x = 6;
    places->destination_y = 2;
    places->destination_direction = 4;
  }
  // The jump out and the jump back each play the warp sound once, so the plays of that name count
  // the jumps.
  std::size_t Jumps() const {
    std::size_t count = 0;
    for (const auto& play : rig_->sounds.plays) count += play.name == ui::warp_sound ? 1 : 0;
    return count;
  }
  // The shrinking copies alive in the scene, oldest first.
  std::vector<std::shared_ptr<ui::warp_t::executor_t::scale_down_t>> Copies() {
    std::vector<std::shared_ptr<ui::warp_t::executor_t::scale_down_t>> found;
    for (const auto& node : rig_->core().holder_list())
      if (auto copy = std::dynamic_pointer_cast<ui::warp_t::executor_t::scale_down_t>(node)) found.push_back(copy);
    return found;
  }
  float Extent() const { return actor->info->extent(); }

  std::shared_ptr<ui::actor_t> actor;
  std::shared_ptr<ui::warp_places_t> places = std::make_shared<ui::warp_places_t>();
};

TEST_F(WarpTest, AnotherUnitsActorGetsNoExecutorAndNothingJumps) {
  // The actor belongs to unit 1, so a warp for unit 7 must leave its place, the sounds and the
  // scene untouched.
  ui::warp_t warp(0, UNIT_ID{7}, places);
  EXPECT_FALSE(warp.executor(*actor));
  EXPECT_EQ(Jumps(), 0u);
  EXPECT_EQ(actor->base_position, ui::cell_to_world(2, 2));
  EXPECT_TRUE(Copies().empty());
}

TEST_F(WarpTest, TwoUsersShareOneExecutorThatJumpsOutOnceAndBackWhenBothLetGo) {
  ui::warp_t warp(0, UNIT_ID{1}, places);
  auto first = warp.executor(*actor);
  auto second = warp.executor(*actor);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Jumps(), 1u);
  EXPECT_EQ(actor->base_position, ui::cell_to_world(6, 2));
  EXPECT_FLOAT_EQ(actor->rest_yaw, ui::direction_angle(4));
  // Facing 4 at the destination clips 0.5 above the extent; the next test gets 2.0 for facing 2.
  EXPECT_FLOAT_EQ(actor->puppet->get()->base_pull(), 0.5f + Extent());
  first.reset();
  EXPECT_EQ(Jumps(), 1u);
  EXPECT_EQ(actor->base_position, ui::cell_to_world(6, 2));
  // This was the last reference, so the executor ends here and the jump back is done before the
  // next line, with no frame needed.
  second.reset();
  EXPECT_EQ(Jumps(), 2u);
  EXPECT_EQ(actor->base_position, ui::cell_to_world(2, 2));
  EXPECT_FLOAT_EQ(actor->rest_yaw, ui::direction_angle(6));
  EXPECT_FLOAT_EQ(actor->puppet->get()->base_pull(), Extent()) << "the return jump clips at the extent";
  EXPECT_FALSE(warp.live.lock());
}

TEST_F(WarpTest, ADestinationFacingAwayClipsTwoAboveTheExtent) {
  places->destination_direction = 2;
  ui::warp_t warp(0, UNIT_ID{1}, places);
  const auto executor = warp.executor(*actor);
  EXPECT_FLOAT_EQ(actor->puppet->get()->base_pull(), 2.0f + Extent());
}

TEST_F(WarpTest, TheCopyShrinksWhereTheActorStoodWhileTheActorGrows) {
  // Taken by value before the executor exists, because making it moves the actor at once.
  const D3DXVECTOR3 stood = actor->puppet->get()->base_position;
  ui::warp_t warp(0, UNIT_ID{1}, places);
  const auto executor = warp.executor(*actor);
  const auto copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  const auto copy = copies.front()->copy;
  EXPECT_EQ(copy->get()->base_position, stood);
  EXPECT_FLOAT_EQ(copies.front()->from, 1.5f) << "from the actor's scale";
  EXPECT_EQ(actor->puppet->get()->horizontal_scale, 0.0f) << "the actor starts from nothing";
  rig_->run(0.1, kWarpFrame);
  // Halfway, the copy has gone from 1.5 to 1.5 * 0.5 = 0.75 of its base, while the actor's own
  // factor has risen from 0 to 0.5.
  EXPECT_NEAR(copy->get()->horizontal_scale, 0.75f * copies.front()->base_x, 0.02f);
  EXPECT_NEAR(actor->puppet->get()->horizontal_scale, 0.5f, 0.02f);
  const std::weak_ptr<tovrane::puppet::puppet_t> gone = copy;
  // At 0.25 s in all, both movements are over. The local pointers may still hold the copy, so the
  // check asks the scene's list and not whether the object is alive.
  rig_->run(0.15, kWarpFrame);
  EXPECT_TRUE(Copies().empty());
  EXPECT_EQ(actor->puppet->get()->horizontal_scale, 1.0f);
  EXPECT_FALSE(executor->grow.lock());
  EXPECT_TRUE(actor->scale_factors.empty()) << "the grow's factor is let go";
}

TEST_F(WarpTest, AJumpBackDuringTheGrowStartsFromTheGrowsScale) {
  ui::warp_t warp(0, UNIT_ID{1}, places);
  auto executor = warp.executor(*actor);
  rig_->run(0.1, kWarpFrame);
  // The locked pointer keeps the grow alive past the executor's end, so that its state can still
  // be read below.
  const auto grow = executor->grow.lock();
  ASSERT_TRUE(grow);
  const float reached = grow->current;
  EXPECT_NEAR(reached, 0.5f, 0.02f);
  executor.reset();
  EXPECT_EQ(Jumps(), 2u);
  const auto copies = Copies();
  // The first copy is still shrinking at 0.1 s, so the jump back adds a second one, and the newest
  // is at the back.
  ASSERT_EQ(copies.size(), 2u);
  // The grow's value is a factor on the actor's scale: about 0.5 reached times 1.5 gives a copy
  // that starts near 0.75, the size the actor had at that moment.
  EXPECT_FLOAT_EQ(copies.back()->from, reached * 1.5f);
  EXPECT_EQ(grow->holder_list(), nullptr) << "the running grow removed itself";
}

TEST_F(WarpTest, AFadingActorLeavesNoVisibleCopyAndIsShownUntilTheWarpEnds) {
  auto hide = std::make_shared<int>(0);
  // The key lives to the end of the test, so the fade is still there to take over once the warp
  // lets go.
  actor->push_fade(hide, ui::fade_speed_t(true), ui::fade_speed_t(true), -1, 0.0);
  rig_->step(kWarpFrame);
  ASSERT_TRUE(actor->fader && actor->fader->factor);
  EXPECT_EQ(*actor->fader->factor, 0.0);
  ui::warp_t warp(0, UNIT_ID{1}, places);
  auto executor = warp.executor(*actor);
  ASSERT_TRUE(executor->keep_visible);
  EXPECT_EQ(*executor->keep_visible, 0.0);
  {
    const auto copy = Copies().front()->copy;
    const auto hidden = tovrane::puppet::lock_factors(copy->get()->opacity_factors());
    // The very same pointer is looked for, not just some factor of 0: the executor's keep_visible
    // value also serves as the factor that hides the copy.
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), executor->keep_visible), hidden.end()) << "the copy is hidden";
  }
  rig_->run(0.5, kWarpFrame);
  EXPECT_EQ(*actor->fader->factor, 1.0) << "shown while the warp lasts";
  executor.reset();
  // Fetched before the next step, when the copy made by the jump back is the newest in the scene.
  const auto back = Copies().back()->copy;
  rig_->step(kWarpFrame);
  EXPECT_EQ(*actor->fader->factor, 0.0) << "the fade takes over again";
  // One factor at 1 among the copy's factors is enough.
  bool unfaded = false;
  for (const auto& factor : tovrane::puppet::lock_factors(back->get()->opacity_factors())) unfaded |= *factor == 1.0;
  EXPECT_TRUE(unfaded) << "the copy of the jump back stays unfaded for a moment";
}

TEST_F(WarpTest, AnActorNotBeingFadedTakesNoShowRequest) {
  ui::warp_t warp(0, UNIT_ID{1}, places);
  const auto executor = warp.executor(*actor);
  EXPECT_FALSE(executor->keep_visible);
  EXPECT_FALSE(actor->fader);
}

TEST_F(WarpTest, TheCopyTakesTheActorsOpacityClipAndLooks) {
  // Keeping the look and the scale and passing an opacity of 0.5 gives the actor an opacity factor
  // of its own for the copy to share.
  actor->modify(actor->presentation_id, actor->scale, 0.5f, 0);
  ASSERT_TRUE(actor->opacity_factor);
  auto clip = std::make_shared<float>(3.0f);
  actor->puppet->get()->add_pull_request(clip);
  auto tint = std::make_shared<tovrane::puppet::colour_factors_t>(tovrane::puppet::colour_factors_t{1, 0, 0, 1});
  actor->puppet->add_colour_factors({tint});
  ui::warp_t warp(0, UNIT_ID{1}, places);
  const auto executor = warp.executor(*actor);
  const auto copy = Copies().front()->copy;
  const auto opacities = tovrane::puppet::lock_factors(copy->get()->opacity_factors());
  EXPECT_NE(std::find(opacities.begin(), opacities.end(), actor->opacity_factor), opacities.end());
  const auto clips = tovrane::puppet::lock_factors(copy->get()->pull_requests());
  // Exactly one clip: the copy has the one the actor wore before the jump, and not the one the
  // jump sets on the actor.
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips.front(), clip);
  const auto colours = tovrane::puppet::lock_factors(copy->get()->colour_factors());
  EXPECT_NE(std::find(colours.begin(), colours.end(), tint), colours.end());
}

}  // namespace
