// The view scope on the party fixture: hide tokens made once and let go once, the flushed
// suborders with the blind switch and the markers, the exclamation over enemies seen anew, and
// the refreshes of the whole floor and of a room.
#include "battle/logic/view/view_batch.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/settings/settings_values.h"
#include "battle/act/action.h"
#include "battle/logic/support/order_dump.h"
#include "battle/logic/view/view_fixture.h"
#include "battle/unit/hug.h"

namespace view_test {
namespace {

// A scoped_t gathers hides, shows and marker ids from set_object_visibility and the refresh calls,
// and flush_view_batch turns them into suborders of an action and empties the batch. The tests
// check both ends: the lists and unit tokens before a flush, and the dumped suborders after it.
// The exclamation setting is global, so it is saved before each test and restored afterwards.
class ViewBatchTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    saved_exclamation_ = tovrane::Settings().BtlExclamation;
    player_ = MakePlayer({3, 4});
  }
  void TearDown() override {
    tovrane::Settings().BtlExclamation = saved_exclamation_;
    ViewTest::TearDown();
  }
  logic::pc_t::blind_record_t& Blind() { return logic::get_pc(*player_).blind; }

  std::shared_ptr<unit::player_unit_t> player_;
  std::int32_t saved_exclamation_ = 1;
};

// The enemy's figure_token tells whether it is already hidden. The first call makes the token and
// the entry; the second finds the token and only adds the marker id, which its last argument asks
// for. The other enemy has no token, so showing it does nothing.
TEST_F(ViewBatchTest, HidingTwiceMakesOneEntryAndShowingAnUnhiddenObjectNothing) {
  auto enemy = PeekingEnemy({3, 9});
  auto other = PeekingEnemy({4, 9});
  logic::scoped_t batch(Blind());
  logic::set_object_visibility(batch, *enemy, false, false);
  logic::set_object_visibility(batch, *enemy, false, true);
  ASSERT_EQ(batch.hide_list.size(), 1u);
  EXPECT_EQ(std::get<0>(batch.hide_list[0]), enemy->id);
  EXPECT_EQ(std::get<1>(batch.hide_list[0]), 0.0);  // an enemy's weight
  // The entry refers to the token weakly while the unit owns it. Showing the unit moves the
  // ownership into show_list, which is why figure_token ends up empty.
  EXPECT_EQ(std::get<2>(batch.hide_list[0]).lock(), enemy->figure_token);
  logic::set_object_visibility(batch, *other, true, false);
  EXPECT_TRUE(batch.show_list.empty());
  EXPECT_EQ(batch.marker_ids, (std::set<std::int32_t>{enemy->id}));
  logic::set_object_visibility(batch, *enemy, true, false);
  ASSERT_EQ(batch.show_list.size(), 1u);
  EXPECT_FALSE(enemy->figure_token);
}

// Nothing is listed, the blind mode stays 0 and the marker ids equal the recorded empty set, so no
// part of the flush has anything to send.
TEST_F(ViewBatchTest, AnEmptyFlushWithTheSameBlindModeAppendsNothing) {
  tovrane::battle::act::action_t action;
  logic::scoped_t batch(Blind());
  logic::flush_view_batch(action, batch, 0, 0, false);
  EXPECT_TRUE(action.suborders.empty());
  EXPECT_EQ(Blind().mode, 0);
  EXPECT_TRUE(Blind().ids.empty());
  EXPECT_FALSE(batch.marker_dirty);
}

struct blind_case_t {
  std::int32_t from;
  std::int32_t to;
  const char* dump;
};

class BlindModeTest : public ViewBatchTest, public testing::WithParamInterface<blind_case_t> {};

// The new mode is stored in every case, but a suborder follows only when the mode changed and is
// not zero. It carries 1 for mode 1 and 0 for mode 2; going from 2 to 0 is stored silently.
TEST_P(BlindModeTest, AChangedBlindModeIsStoredAndSwitchedUnlessItIsZero) {
  const blind_case_t& c = GetParam();
  Blind().mode = c.from;
  tovrane::battle::act::action_t action;
  logic::scoped_t batch(Blind());
  logic::flush_view_batch(action, batch, 0, c.to, false);
  EXPECT_EQ(Blind().mode, c.to);
  EXPECT_EQ(order_dump::dump_suborders(action), c.dump);
}

INSTANTIATE_TEST_SUITE_P(Modes, BlindModeTest,
                         testing::Values(blind_case_t{0, 2, "marker_blind_so 0\n"},
                                         blind_case_t{0, 1, "marker_blind_so 1\n"},
                                         blind_case_t{2, 0, ""}, blind_case_t{1, 1, ""}));

TEST_F(ViewBatchTest, AFlushAppendsHidesThenDiscardsThenMarkersInThatOrder) {
  auto hidden = PeekingEnemy({3, 9});
  auto shown = PeekingEnemy({4, 9});
  // Without a token the enemy would count as visible and the show would add no discard.
  shown->figure_token = std::make_shared<std::int32_t>(0);
  // With the exclamation on, this enemy would count as seen anew and a second token would join the
  // discard, which is expected to hold just one.
  tovrane::Settings().BtlExclamation = 0;
  tovrane::battle::act::action_t action;
  logic::scoped_t batch(Blind());
  batch.marker_byte = 1;
  logic::set_object_visibility(batch, *hidden, false, false);
  logic::set_object_visibility(batch, *shown, true, true);
  logic::flush_view_batch(action, batch, 1, 0, false);
  EXPECT_EQ(order_dump::dump_suborders(action),
            "hides_so 5 1 " + std::to_string(hidden->id) + " 0 set 1 0 -1\n"
            "discard_objects_t 4 1 set\n"
            "marker_so 1 " + std::to_string(shown->id) + " 1\n");
  EXPECT_TRUE(batch.hide_list.empty());
  EXPECT_TRUE(batch.show_list.empty());
  EXPECT_TRUE(batch.marker_ids.empty());
  EXPECT_FALSE(batch.marker_dirty);
  // The same markers again are not sent unless forced.
  Blind().ids = {shown->id};
  tovrane::battle::act::action_t again;
  batch.marker_ids = {shown->id};
  logic::flush_view_batch(again, batch, 0, 0, false);
  EXPECT_TRUE(again.suborders.empty());
  // Filled again because a flush leaves the set empty.
  batch.marker_ids = {shown->id};
  logic::flush_view_batch(again, batch, 0, 0, true);
  EXPECT_EQ(order_dump::dump_suborders(again), "marker_so 1 " + std::to_string(shown->id) + " 1\n");
}

// One hide and one show would normally pass through the hidden and newly seen sets. With the
// setting off both stay empty, and show_list gets the figure token alone.
TEST_F(ViewBatchTest, WithoutTheExclamationSettingTheSetsNeverChange) {
  tovrane::Settings().BtlExclamation = 0;
  auto enemy = PeekingEnemy({3, 9});
  logic::scoped_t batch(Blind());
  logic::set_object_visibility(batch, *enemy, false, false);
  logic::set_object_visibility(batch, *enemy, true, false);
  EXPECT_TRUE(system.hidden_enemies.empty());
  EXPECT_TRUE(system.newly_seen_enemies.empty());
  EXPECT_TRUE(system.exclamation_token.expired());
  EXPECT_EQ(batch.show_list.size(), 1u);
}

// Each enemy seen anew adds its figure token and then the exclamation token, so two enemies give
// four entries with the shared token at 1 and 3. The system keeps only a weak reference, and the
// second enemy reuses the token because the batch still holds it.
TEST_F(ViewBatchTest, TwoEnemiesSeenAnewShareOneExclamationToken) {
  tovrane::Settings().BtlExclamation = 1;
  auto first = PeekingEnemy({3, 9});
  auto second = PeekingEnemy({4, 9});
  // Hidden before the battle kept count of them (a restored floor): not in the hidden set.
  first->figure_token = std::make_shared<std::int32_t>(0);
  second->figure_token = std::make_shared<std::int32_t>(0);
  logic::scoped_t batch(Blind());
  logic::set_object_visibility(batch, *first, true, true);
  logic::set_object_visibility(batch, *second, true, true);
  EXPECT_EQ(system.newly_seen_enemies, (std::set<std::int32_t>{first->id, second->id}));
  ASSERT_EQ(batch.show_list.size(), 4u);
  std::shared_ptr<std::int32_t> token = system.exclamation_token.lock();
  ASSERT_TRUE(token);
  EXPECT_EQ(batch.show_list[1], token);
  EXPECT_EQ(batch.show_list[3], token);
  // An enemy hidden through the batch and shown again is not seen anew; hiding forgets it.
  logic::set_object_visibility(batch, *first, false, false);
  EXPECT_EQ(system.hidden_enemies, (std::set<std::int32_t>{first->id}));
  EXPECT_EQ(system.newly_seen_enemies, (std::set<std::int32_t>{second->id}));
  // The first enemy is now in the hidden set, so it is only taken out of it: its figure token
  // makes the fifth entry and no exclamation follows.
  logic::set_object_visibility(batch, *first, true, false);
  EXPECT_TRUE(system.hidden_enemies.empty());
  EXPECT_EQ(batch.show_list.size(), 5u);
  // The token lives only as long as the discard that shows it.
  tovrane::battle::act::action_t action;
  logic::flush_view_batch(action, batch, 0, 0, false);
  // A weak reference watches the token without prolonging it. After the flush and the reset of the
  // local pointer, the discard suborder is the last owner, so clearing the suborders ends the
  // token.
  const std::weak_ptr<std::int32_t> kept = token;
  token.reset();
  EXPECT_FALSE(kept.expired());
  action.suborders.clear();
  EXPECT_TRUE(kept.expired());
  EXPECT_TRUE(system.exclamation_token.expired());
}

// The enemy has a token and is not in the hidden set, which would normally make it seen anew.
// Because its controller is stopped, it is shown with its figure token alone.
TEST_F(ViewBatchTest, AnEnemyWhoseControllerIsStoppedRaisesNoExclamation) {
  tovrane::Settings().BtlExclamation = 1;
  auto enemy = PeekingEnemy({3, 9});
  enemy->figure_token = std::make_shared<std::int32_t>(0);
  logic::get_ai(*enemy).hidden = true;
  logic::scoped_t batch(Blind());
  logic::set_object_visibility(batch, *enemy, true, false);
  EXPECT_TRUE(system.newly_seen_enemies.empty());
  EXPECT_EQ(batch.show_list.size(), 1u);
}

// With range 2, the enemies at (5,4) and (3,6) are both two cells from the player and are shown,
// while the one at (12,4) is hidden. The stopped one cannot act, so it is visible but gets no
// marker.
TEST_F(ViewBatchTest, TheWholeFloorShowsWhatLiesInViewAndMarksWhatCanAct) {
  auto near = PeekingEnemy({5, 4});
  auto far = PeekingEnemy({12, 4});
  auto stopped = PeekingEnemy({3, 6});
  logic::get_ai(*stopped).hidden = true;
  stopped->figure_token = std::make_shared<std::int32_t>(0);
  logic::scoped_t batch(Blind());
  logic::refresh_view_all(batch, system, *player_, 2);
  EXPECT_FALSE(near->figure_token);
  EXPECT_TRUE(far->figure_token);
  EXPECT_FALSE(stopped->figure_token);
  EXPECT_EQ(batch.marker_ids, (std::set<std::int32_t>{near->id}));
  EXPECT_FALSE(player_->figure_token);  // the player is never hidden
}

// Room -1 hides even the enemy next to the player, and being named in the filter does not help it.
TEST_F(ViewBatchTest, NoRoomHidesEverythingAndMarksNothing) {
  auto near = PeekingEnemy({4, 4});
  auto far = PeekingEnemy({12, 4});
  auto filter = std::make_unique<std::set<std::int32_t>>(std::set<std::int32_t>{near->id});
  logic::scoped_t batch(Blind());
  logic::refresh_view_at(batch, system, *player_, 2, filter, -1);
  // The call takes the filter and leaves the caller's pointer null, so a new one must be built for
  // each refresh.
  EXPECT_FALSE(filter);
  EXPECT_TRUE(near->figure_token);
  EXPECT_TRUE(far->figure_token);
  EXPECT_TRUE(batch.marker_ids.empty());
  EXPECT_EQ(batch.hide_list.size(), 2u);
}

// For a room, visibility and marking are separate. All three enemies end up shown, but only the
// one within range 1 and the one in the filter are marked; the far one loses its token and stays
// unmarked.
TEST_F(ViewBatchTest, ARoomShowsEverythingAndMarksTheFilteredAndThoseInView) {
  auto near = PeekingEnemy({4, 4});
  auto filtered = PeekingEnemy({12, 4});
  auto far = PeekingEnemy({12, 8});
  far->figure_token = std::make_shared<std::int32_t>(0);
  auto filter = std::make_unique<std::set<std::int32_t>>(std::set<std::int32_t>{filtered->id});
  logic::scoped_t batch(Blind());
  logic::refresh_view_at(batch, system, *player_, 1, filter, 7);  // a room nobody stands in
  EXPECT_FALSE(filter);
  EXPECT_FALSE(far->figure_token);
  EXPECT_EQ(batch.marker_ids, (std::set<std::int32_t>{near->id, filtered->id}));
}

// The second argument changes the answer for the same enemy: 1 refuses, 2 reveals, and 0 leaves it
// to the floor. An ally is not revealed even with 2.
TEST_F(ViewBatchTest, OnlyEnemiesWithoutPassive55AreRevealedAndNeverInMode1) {
  auto enemy = PeekingEnemy({12, 4});
  auto ally = PeekingAlly({13, 4});
  EXPECT_FALSE(logic::is_unit_revealed(*enemy, 1));
  EXPECT_TRUE(logic::is_unit_revealed(*enemy, 2));
  EXPECT_FALSE(logic::is_unit_revealed(*ally, 2));
  EXPECT_FALSE(logic::is_unit_revealed(*enemy, 0));  // record kind 0 on a floor that does not reveal
}

// The enemy is nine cells away with range 2, so view alone would keep it hidden. Kind 1 leaves its
// token in place, while kind 2 lets the token go and adds the marker as well.
TEST_F(ViewBatchTest, OneObjectOutOfViewIsShownOnlyWhenRevealed) {
  auto enemy = PeekingEnemy({12, 4});
  enemy->figure_token = std::make_shared<std::int32_t>(0);
  logic::scoped_t batch(Blind());
  logic::refresh_view_of(batch, *player_, 2, *enemy, 1);
  EXPECT_TRUE(enemy->figure_token);
  EXPECT_TRUE(batch.marker_ids.empty());
  logic::refresh_view_of(batch, *player_, 2, *enemy, 2);
  EXPECT_FALSE(enemy->figure_token);
  EXPECT_EQ(batch.marker_ids, (std::set<std::int32_t>{enemy->id}));
}

// The held enemy's own cell is nine columns from the player, but once held it is measured from its
// holder at (4,4), one cell away. Range 1 therefore sees it and range 0 does not.
TEST_F(ViewBatchTest, AHeldUnitIsSeenWhereItsHolderStands) {
  auto holder = PeekingEnemy({4, 4});
  auto held = PeekingEnemy({12, 4});
  EXPECT_FALSE(logic::is_within_view(*player_, 1, *held));
  const auto hold = unit::start_hold(*holder, *held);
  EXPECT_TRUE(logic::is_within_view(*player_, 1, *held));
  EXPECT_FALSE(logic::is_within_view(*player_, 0, *held));  // (4,4) touches but lies outside
  EXPECT_TRUE(logic::is_within_view(*player_, 1, *holder));
}

}  // namespace
}  // namespace view_test
