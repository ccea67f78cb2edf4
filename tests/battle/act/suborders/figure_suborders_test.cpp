// The figure suborders on the rig: objects let go at their moment, show and fade requests for
// live owners only, erasures with and without a fade, model changes, the lighting up with its
// sound, the dash, and the hug's start and end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "battle/act/suborders/suborders_fixture.h"

namespace figure_suborders_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using suborders_fixture::kFrame;
using suborders_fixture::UNIT_ID;

// These tests run figure suborders on track A and check them twice over: by the shape of the nodes
// under a moment's wait, and by what the figures look like once the clock has passed it. Ownership
// matters as much as time here, so several tests keep weak pointers to see who still holds an
// object. The clock only moves forward, so checks within a test go from the earliest moment to the
// latest.
class FigureSuborders : public suborders_fixture::SubordersTest {
 protected:
  bool Heard(const std::u16string& name) const {
    return std::any_of(rig_->sounds.plays.begin(), rig_->sounds.plays.end(),
                       [&](const auto& play) { return play.name == name; });
  }
};

TEST_F(FigureSuborders, HeldObjectsAreLetGoAtTheirMoment) {
  auto one = std::make_shared<int>(1);
  std::weak_ptr<int> one_watch = one;
  act::discard_object_t<4> single(std::move(one));
  std::vector<std::shared_ptr<void>> many{std::make_shared<int>(2), std::make_shared<int>(3)};
  std::weak_ptr<void> many_watch = many[1];
  act::discard_objects_t<0> several(std::move(many));
  Run(single);
  Run(several);
  // Run takes the objects out of the suborders, leaving the pushed nodes as owners, so the objects
  // last until their moment and no longer.
  EXPECT_FALSE(single.held);
  EXPECT_TRUE(several.held.empty());
  // The template argument picks the moment: 0 is the start, so this object goes in the first
  // frame, while 4 means 0.8 s.
  EXPECT_NEAR(When([&] { return many_watch.expired(); }), 0.0, kFrame);
  EXPECT_NEAR(When([&] { return one_watch.expired(); }), 0.8, 2 * kFrame);
}

TEST_F(FigureSuborders, FadeRequestsSkipAGoneOwnerAndShowRequestsTakeTheirOwnerOnce) {
  Walker(2);
  Walker(3, 5, 5);
  auto owner = std::make_shared<int>(0);
  act::hides_so<7> hides;
  hides.targets.emplace_back(UNIT_ID{2}, 0.0, owner);
  hides.targets.emplace_back(UNIT_ID{3}, 0.0, std::make_shared<int>(0));  // gone already
  Run(hides);
  EXPECT_EQ(hides.moment, 7u);
  // Two targets were given but one follower is pushed, because the owner of unit 3's entry had
  // already expired when Run looked.
  EXPECT_EQ(Followers(WaitA(1.2)), 1u);
  Steps(1.25);
  EXPECT_TRUE(Iface().is_actor_fading(UNIT_ID{2}));
  EXPECT_FALSE(Iface().is_actor_fading(UNIT_ID{3}));

  act::shows_so<3> shows;
  shows.targets.emplace_back(UNIT_ID{2}, owner);
  Run(shows);
  // The test still holds the owner, so expired here means that Run cleared the entry's own
  // reference, not that the object died. A second run of the same suborder would find no owner.
  EXPECT_TRUE(shows.targets[0].second.expired()) << "the entry's owner is taken";
  EXPECT_EQ(Followers(WaitA(0.6)), 1u);
}

TEST_F(FigureSuborders, AnErasureWithoutFadeComesAtItsMomentAndWithOneThatMuchLater) {
  Walker(2);
  Walker(3, 5, 5);
  Walker(4, 6, 6);
  act::erase_actor_t plain, faded, late;
  plain.unit = UNIT_ID{2};
  faded.unit = UNIT_ID{3};
  faded.fade = 0.5;
  late.unit = UNIT_ID{4};
  late.late = true;
  Run(plain);
  Run(faded);
  Run(late);
  EXPECT_NEAR(When([&] { return !HasActor(2); }), 0.6, 2 * kFrame);
  // At 0.6 the faded figure has only begun to fade; it is erased when the fade is over, at 0.6 +
  // 0.5 = 1.1.
  EXPECT_TRUE(Iface().is_actor_fading(UNIT_ID{3}));
  EXPECT_NEAR(When([&] { return !HasActor(4); }), 0.8, 2 * kFrame);
  EXPECT_NEAR(When([&] { return !HasActor(3); }), 1.1, 2 * kFrame);
}

TEST_F(FigureSuborders, ErasingNoUnitsOnlyLetsTheHeldObjectGo) {
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  act::erase_actors_t erase(UNIT_ID{2}, std::move(held), false, 0);
  // The constructor puts its unit in the list, so the list has to be emptied by hand to reach the
  // case of no units.
  erase.units.clear();
  Run(erase);
  EXPECT_FALSE(erase.held);
  const ui::node_handle_t at = WaitA(0.6);
  ASSERT_EQ(Followers(at), 1u);
  // The release is the single follower of the wait and nothing hangs behind it, as there is no
  // figure to erase.
  EXPECT_TRUE(at->followers()[0]->followers().empty());
  EXPECT_NEAR(When([&] { return watch.expired(); }), 0.6, 2 * kFrame);
}

TEST_F(FigureSuborders, ErasedUnitsEachGoFromTheSameNodeWithTheirBurstWhenStyled) {
  Walker(2);
  Walker(3, 5, 5);
  // The third argument moves the erasure from moment 3 to moment 4, hence the wait at 0.8; there
  // is no held object here.
  act::erase_actors_t erase(UNIT_ID{2}, nullptr, true, 2);
  erase.units.push_back(UNIT_ID{3});
  Run(erase);
  EXPECT_EQ(Followers(WaitA(0.8)), 2u);
  Steps(0.85);
  EXPECT_FALSE(HasActor(2));
  EXPECT_FALSE(HasActor(3));
}

TEST_F(FigureSuborders, AHiddenFigureWithAnimationKeepsItsNewToken) {
  Walker(2);
  act::hide_actor_t hide;
  hide.unit = UNIT_ID{2};
  hide.animate = true;
  Run(hide);
  ASSERT_TRUE(hide.token);
  EXPECT_EQ(Followers(WaitA(0.6)), 2u);
  Steps(0.65);
  EXPECT_TRUE(Iface().is_actor_fading(UNIT_ID{2}));
  // Dropping the suborder's copy must not end the fade: the token is shared with the figure, and
  // the fade lasts as long as one owner is left.
  hide.token.reset();
  Steps(0.1);
  EXPECT_TRUE(Iface().is_actor_fading(UNIT_ID{2})) << "the figure keeps the token too";
}

TEST_F(FigureSuborders, AModelChangeIsImmediateOrAtMomentThreeAndThenTheFooter) {
  const auto walker = Walker(2);
  act::modify_actor_s change;
  change.unit = UNIT_ID{2};
  change.model = {2, 1.0f, 1.0f, false, 8};
  change.hp = 50.0;
  change.hp_max = 100.0;
  change.immediate = true;
  Run(change);
  Step();
  EXPECT_EQ(FooterPercent(walker), 50);
  // The same suborder is run again with new values. The immediate run left nothing on the wait of
  // moment 3, so the one follower counted below is the second run's model change, with the footer
  // behind it rather than beside it.
  change.immediate = false;
  change.hp = 25.0;
  Run(change);
  EXPECT_EQ(Followers(WaitA(0.6)), 1u);
}

TEST_F(FigureSuborders, LightingUpWithSoundPlaysItButGoingOutDoesNot) {
  Walker(2);
  Walker(3, 5, 5);
  act::ignite_actor_t off, on;
  off.unit = UNIT_ID{2};
  off.with_sound = true;
  on.unit = UNIT_ID{3};
  on.on = true;
  on.with_sound = true;
  Run(off);
  EXPECT_EQ(Followers(WaitA(0.6)), 1u);
  // Checked before the other suborder runs, since that one pushes on the same wait node. No
  // follower behind the change means no sound was asked for.
  EXPECT_TRUE(WaitA(0.6)->followers()[0]->followers().empty());
  Run(on);
  // The sound comes 0.1 s after the lighting up: 0.6 + 0.1 = 0.7.
  EXPECT_NEAR(When([&] { return Heard(u"sb050"); }), 0.7, 2 * kFrame);
}

TEST_F(FigureSuborders, ADashToDirectionEightPlacesTheFigureWithoutTurningIt) {
  const auto still = Walker(2);
  const auto turned = Walker(3, 5, 5);
  act::dash_actor_t keep, turn;
  keep.unit = UNIT_ID{2};
  keep.cell = {6, 4};
  turn.unit = UNIT_ID{3};
  turn.cell = {7, 7};
  turn.direction = 2;
  turn.camera = true;
  // Kept from before the dashes. The first dash leaves its direction at the default, so its yaw
  // must stay exactly the same, while the second turns to direction 2.
  const float still_facing = still->rest_yaw, turned_facing = turned->rest_yaw;
  Run(keep);
  Run(turn);
  Steps(1.05);
  EXPECT_EQ(still->marker_state.cell_x, 6);
  EXPECT_EQ(still->marker_state.cell_y, 4);
  EXPECT_EQ(still->rest_yaw, still_facing);
  EXPECT_EQ(turned->marker_state.cell_x, 7);
  EXPECT_NE(turned->rest_yaw, turned_facing);
}

TEST_F(FigureSuborders, AHugBeforeTheStartWaitsNothingAndItsEndPutsTheFigureBack) {
  Walker(2);
  const auto seized = Walker(3, 5, 5);
  // Run reads the timing when it is called, so a moment changed here affects the next Run only.
  timing.moment3 = -0.5;
  act::begin_hug_so hug;
  hug.unit = UNIT_ID{2};
  hug.partner = UNIT_ID{3};
  Run(hug);
  EXPECT_EQ(WaitA(-0.5), nullptr);
  // A moment before the start is raised to 0.0. No wait is made for -0.5; the hug hangs on the
  // start's own wait.
  EXPECT_EQ(Followers(WaitA(0.0)), 1u);
  timing.moment3 = 0.6;
  act::end_hug_so end;
  end.unit = UNIT_ID{3};
  end.cell = {6, 5};
  Run(end);
  Steps(0.65);
  EXPECT_EQ(seized->marker_state.cell_x, 6);
  EXPECT_EQ(seized->marker_state.cell_y, 5);
}

}  // namespace figure_suborders_test
