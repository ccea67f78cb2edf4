// The cockpit itself: owned by the implementation's shared pointer, its drawer set-up, the ally
// panel lookups and the arbitration of the darkness requests.
#include "battle/hud/cockpit.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/cockpit_fixture.h"
#include "battle/hud/darkness.h"

namespace {

namespace ui = tovrane::Interface;

// Adds a reading of the darkness on screen to the cockpit fixture, used by the arbitration tests
// below.
class CockpitParts : public cockpit_fixture::CockpitTest {
 protected:
  // The target level of the darkness held on screen, or -1 without one.
  double ShownDarkness() {
    // A released darkness can live on while it fades out, so a living pointer isn't enough and
    // holding has to be checked too. The value -1 can't be mistaken for a real level, because
    // requests of 0 or less are withdrawals.
    const std::shared_ptr<ui::dark_t> shown = Cockpit().darkness.lock();
    return shown && shown->holding ? shown->target : -1.0;
  }
};

TEST_F(CockpitParts, IsOwnedByItsSharedPointerAndMakesNoVisiblePartUntilItIsSetUp) {
  ui::cockpit_t& cockpit = Cockpit();
  // weak_from_this gives a pointer only when a shared pointer owns the object, so this fails for a
  // cockpit held in any other way.
  EXPECT_EQ(cockpit.weak_from_this().lock().get(), &cockpit);
  EXPECT_EQ(Hud().impl->cockpit_owner.get(), &cockpit);
  EXPECT_EQ(cockpit.owner, Hud().impl);
  EXPECT_EQ(cockpit.core, Hud().core);
  EXPECT_TRUE(cockpit.log_keep_off);
  EXPECT_FALSE(cockpit.pc_drawer);
  EXPECT_FALSE(cockpit.captions[0]);
  EXPECT_FALSE(cockpit.dark_requests);
  // With no drawer there is no HP to compare, and the ratio is the full 1.
  EXPECT_EQ(cockpit.loss_ratio(), 1.0);
  EXPECT_FALSE(cockpit.dark_state().in_use);
}

TEST_F(CockpitParts, TheSetUpMakesEveryDrawerAndASecondOneReplacesThem) {
  // The fixture passes the current values 500 HP, MP 3 and TP 40 first and the maxima after them.
  // The checks below expect the current ones as the targets.
  SetUpDrawers();
  ui::cockpit_t& cockpit = Cockpit();
  ASSERT_TRUE(cockpit.pc_drawer && cockpit.mp_drawer && cockpit.tp_drawer && cockpit.floor_drawer);
  ASSERT_TRUE(cockpit.captions[0] && cockpit.captions[1]);
  EXPECT_FALSE(cockpit.captions[0]->wide);
  EXPECT_TRUE(cockpit.captions[1]->wide);
  EXPECT_EQ(cockpit.pc_drawer->actor_id, 2);
  EXPECT_EQ(cockpit.pc_drawer->level, 7);
  EXPECT_EQ(cockpit.pc_drawer->hp.target, 500);
  EXPECT_EQ(cockpit.mp_drawer->current, 3);
  EXPECT_EQ(cockpit.tp_drawer->tp.target, 40);
  EXPECT_EQ(cockpit.floor_drawer->floor_number, 3);
  // A weak pointer to the first drawer: its expiry after the second set-up shows that nothing else
  // had kept the replaced one.
  const std::weak_ptr<ui::pc_drawer_t> first = cockpit.pc_drawer;
  cockpit.set_up_drawers(3, 1, {10.0, 0, 0}, {20.0, 0, 0}, 4);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(cockpit.floor_drawer->floor_number, 4);
}

TEST_F(CockpitParts, AnAllyPanelIsFoundOnlyWhileItLivesInItsHolderList) {
  ui::cockpit_t& cockpit = Cockpit();
  // The panel is made for unit 3 and then filed under key 11, so both lookups must lead to the
  // same object.
  cockpit.add_valet_panel(3, 4, false, 60.0, 80.0);
  std::int32_t unit = 3;
  cockpit.file_valet_panel(11, {}, unit, false);
  const std::shared_ptr<ui::vl_drawer_t> panel = cockpit.find_valet(3);
  ASSERT_TRUE(panel);
  EXPECT_EQ(cockpit.find_valet_by_key(11), panel);
  EXPECT_FALSE(cockpit.find_valet(0));
  EXPECT_FALSE(cockpit.find_valet_by_key(0));
  EXPECT_FALSE(cockpit.find_valet(4));
  panel->suicide();  // it has left its holder list; the reference here keeps it alive
  // The panel object and its map entry both still exist here, so the lookup has to test membership
  // of the holder list and not just whether the pointer is alive.
  EXPECT_FALSE(cockpit.find_valet(3));
  EXPECT_FALSE(cockpit.find_valet_by_key(11));
  EXPECT_EQ(cockpit.valets.count(3), 1u) << "the entry stays";
}

TEST_F(CockpitParts, ARaisedRequestReplacesTheDarknessAtTheGreaterLevel) {
  ui::test::RecordCockpitCalls calls;
  Cockpit().request_darkness(0.3f, 1);
  Cockpit().request_darkness(0.6f, 1);
  EXPECT_FLOAT_EQ(ShownDarkness(), 0.6);
  // The old darkness is released before the new one is made, so two are never held at the same
  // time.
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"darkness make 0.3", "darkness release 0.3", "darkness make 0.6"}));
}

TEST_F(CockpitParts, LoweringOneRequesterBelowAnotherShowsTheOthersLevel) {
  Cockpit().request_darkness(0.6f, 1);
  Cockpit().request_darkness(0.3f, 2);
  EXPECT_FLOAT_EQ(ShownDarkness(), 0.6) << "a lower second request keeps the first level";
  // Kept as a shared pointer so that the replaced darkness can still be examined after the next
  // request.
  const std::shared_ptr<ui::dark_t> before = Cockpit().darkness.lock();
  // Requester 1 falls from 0.6 to 0.1, so the greatest level is now requester 2's 0.3. As 0.1 is
  // above 0 it remains a request, and the map keeps both entries.
  Cockpit().request_darkness(0.1f, 1);
  EXPECT_FLOAT_EQ(ShownDarkness(), 0.3);
  EXPECT_NE(Cockpit().darkness.lock(), before) << "every request replaces the darkness";
  EXPECT_FALSE(before->holding) << "the replaced one fades out";
  EXPECT_EQ(Cockpit().dark_requests->size(), 2u);
}

TEST_F(CockpitParts, WithdrawingTheOnlyRequestReleasesTheDarknessAndTheMap) {
  ui::test::RecordCockpitCalls calls;
  Cockpit().request_darkness(0.5f, 7);
  // A level of 0 withdraws the request. As it was the last one, the map itself goes too and is
  // made anew by the next request.
  Cockpit().request_darkness(0.0f, 7);
  EXPECT_FALSE(Cockpit().dark_requests);
  EXPECT_EQ(ShownDarkness(), -1.0);
  Cockpit().request_darkness(-1.0f, 7);  // nothing to withdraw
  Cockpit().request_darkness(0.4f, 8);
  ASSERT_TRUE(Cockpit().dark_requests);
  EXPECT_FLOAT_EQ(ShownDarkness(), 0.4);
  // The withdrawal by -1 leaves no trace in the record: there was no request to remove and no
  // darkness to release.
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"darkness make 0.5", "darkness release 0.5", "darkness make 0.4"}));
}

TEST_F(CockpitParts, EqualLevelsShowTheFirstMetAndOneDarknessOnly) {
  ui::test::RecordCockpitCalls calls;
  Cockpit().request_darkness(0.5f, 1);
  Cockpit().request_darkness(0.5f, 2);
  EXPECT_FLOAT_EQ(ShownDarkness(), 0.5);
  // The replaced darkness may still be in the list while it fades, so only those still holding are
  // counted.
  std::size_t held = 0;
  for (const auto& node : rig_->core().holder_list())
    if (const auto darkness = std::dynamic_pointer_cast<ui::dark_t>(node); darkness && darkness->holding) ++held;
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"darkness make 0.5", "darkness release 0.5", "darkness make 0.5"}));
}

// Comparisons with NaN are false, so such a level could not be ranked against others. From a new
// requester it adds no entry, and from an existing one it removes the request.
TEST_F(CockpitParts, ANanLevelCountsAsAWithdrawal) {
  Cockpit().request_darkness(0.4f, 1);
  Cockpit().request_darkness(std::numeric_limits<float>::quiet_NaN(), 2);
  EXPECT_FLOAT_EQ(ShownDarkness(), 0.4);
  EXPECT_EQ(Cockpit().dark_requests->count(2), 0u);
  Cockpit().request_darkness(std::numeric_limits<float>::quiet_NaN(), 1);
  EXPECT_FALSE(Cockpit().dark_requests);
  EXPECT_EQ(ShownDarkness(), -1.0);
}

TEST_F(CockpitParts, TheDarknessFeedGoesThroughTheArbitration) {
  // A command pushed into the root container starts at once, so the level can be checked without a
  // step. The second command, at level 0 for the same requester, withdraws the first.
  Run(ui::make_dark_callback(Hud(), 0.25f, 3));
  EXPECT_FLOAT_EQ(ShownDarkness(), 0.25);
  Run(ui::make_dark_callback(Hud(), 0.0f, 3));
  EXPECT_EQ(ShownDarkness(), -1.0);
}

}  // namespace
