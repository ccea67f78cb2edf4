// The player and the party on the presentation rig's bare facade: a change of character holds the
// chains that wait for the running ones behind its gate until the figures have swung over, the
// turn-order step comes after the gate opens, the markers of three conditions, the HUD's MP gain
// and the starting gauges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/status_drawers.h"
#include "battle/joining/joining_fixture.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/party/condition_markers.h"
#include "battle/party/entry_voice.h"
#include "battle/party/party_rig_fixture.h"
#include "battle/presentation/facade/interface.h"
#include "battle/support/bridge_doubles.h"
#include "battle/unit/player_unit.h"
#include "core/driver/drive_list.h"
#include "data/drop/game_mode.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_voices.h"
#include "data/state/tables/value_stores.h"
#include "presentation_rig/rig.h"

namespace {

using tovrane::battle::system_t;

// Adds a recording logic to the party rig, so that a test can watch the facade's running chains
// and the logic calls those chains make. The recorded calls add up over a whole test, which is why
// the tests compare running totals.
class PartyPresentation : public party_test::PartyRigTest {
 protected:
  void SetUp() override {
    PartyRigTest::SetUp();
    // The system holds a plain pointer to this fixture's own member, so it is set only once the
    // base has finished its set-up.
    system.logic = &logic;
  }
  void TearDown() override {
    // The pointer goes before the base tears down, because the recorder is destroyed ahead of
    // everything inherited and the system must not be left pointing at it.
    system.logic = nullptr;
    PartyRigTest::TearDown();
  }
  bool RootBusy() { return rig.facade.root_container->list().has_running(); }
  // Counts every "turn orders" entry since the test began. Nothing clears the record, so a second
  // placement shows as 2.
  std::size_t TurnOrderCalls() const { return static_cast<std::size_t>(std::count(logic.calls.begin(), logic.calls.end(), "turn orders")); }

  battle_test::RecordingLogic logic{system};
};

// Follows one change of character through its stages: the first placement settles with nothing
// running, the second leaves its chain waiting, one frame releases it, and the old figure's
// erasure ends it.
TEST_F(PartyPresentation, ACharacterChangeHoldsTheChainsBehindItsGateUntilTheFiguresSwing) {
  const auto first = system.place_player(joining_test::kOwnHero, {2, 2}, 0, 5).unit;
  ASSERT_TRUE(first);
  // Lets the first placement's chain finish, so that whatever runs later belongs to the change of
  // character alone.
  rig.run(0.1);
  ASSERT_EQ(TurnOrderCalls(), 1u) << "a placement without a gate reaches its turn-order step";
  EXPECT_FALSE(RootBusy());

  const system_t::placed_player_t next = system.place_player(joining_test::kOtherHero, {4, 4}, 0, 1);
  ASSERT_TRUE(next.unit);
  // The rules drop the old unit inside the call itself, while its figure stays on screen until the
  // chain erases it.
  EXPECT_EQ(system.units.count(first->id), 0u) << "the previous player leaves the unit table at once";
  EXPECT_TRUE(RootBusy()) << "the gate waits on the main chain";
  EXPECT_EQ(TurnOrderCalls(), 1u) << "nothing runs before the chain reaches the release";
  rig.step(1.0 / 60.0);
  EXPECT_EQ(TurnOrderCalls(), 2u) << "the turn-order step follows the gate's release";
  // The figures swing for 1/6 s once the gate opens; the previous figure is erased 0.05 s later.
  rig.run(1.0 / 6.0 + 0.05 - 0.03);
  // The erasure is due 1/6 + 0.05 = 0.217 s after the gate opens. The run above covers 0.187 s of
  // that, and the next one brings it to 0.237 s, so the two checks bracket the moment by 0.03 s
  // and 0.02 s.
  EXPECT_TRUE(RootBusy()) << "the previous figure is not erased yet";
  rig.run(0.05);
  EXPECT_FALSE(RootBusy());
}

// Drops each owner of the unit before a single frame has run, then lets the chain play out.
TEST_F(PartyPresentation, TheTurnOrderStepSkipsAPlayerThatIsGone) {
  system_t::placed_player_t placed = system.place_player(joining_test::kOwnHero, {2, 2}, 0, 1);
  ASSERT_TRUE(placed.unit);
  // The chain holds the unit weakly: once it has gone, the step does nothing.
  system.units.clear();
  system.cache_player(nullptr);
  // The weak pointer is taken before the last strong one is reset. Its expiry proves that the
  // waiting chain is not keeping the unit alive, without which the final count would say nothing.
  const std::weak_ptr<tovrane::battle::unit::unit_t> weak = placed.unit;
  placed.unit.reset();
  ASSERT_TRUE(weak.expired());
  // Ten times the 0.1 s in which a living player's placement reaches the step, so a count of 0
  // means skipped and not merely late.
  rig.run(1.0);
  EXPECT_EQ(TurnOrderCalls(), 0u);
}

// "Before" is the list without the conditions themselves; "after" is the full list with the
// missing markers appended. For 0x24000001 and 0x24000011, the first keeps 0x24000001 and the
// second adds 0x24800001 at the end.
TEST(ConditionMarkers, ThreeConditionsReportTheirMarkers) {
  using tovrane::battle::party::condition_marker_lists;
  struct Case {
    std::vector<std::int32_t> ids;
    // An absent list and an empty one differ: the second case has conditions but nothing else, so
    // its "before" is present and empty, while ids without any such condition give no lists at
    // all.
    std::optional<std::vector<std::int32_t>> before, after;
  };
  // In the third case the marker is already among the ids: it stays in "before" and is not added a
  // second time to "after".
  const Case cases[] = {
      {{0x24000001, 0x24000011}, std::vector{0x24000001}, std::vector{0x24000001, 0x24000011, 0x24800001}},
      {{0x24000012, 0x24000035},
       std::vector<std::int32_t>{},
       std::vector{0x24000012, 0x24000035, 0x24800002, 0x24800003}},
      {{0x24000011, 0x24800001}, std::vector{0x24800001}, std::vector{0x24000011, 0x24800001}},
      {{0x24000001, 0x24000002}, std::nullopt, std::nullopt},
      {{}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto lists = condition_marker_lists(c.ids);
    // A fatal check, since the lines below dereference the expected lists and may do so only when
    // both sides agree that they exist.
    ASSERT_EQ(lists.has_value(), c.before.has_value()) << ::testing::PrintToString(c.ids);
    if (!lists) continue;
    EXPECT_EQ(lists->before, *c.before) << ::testing::PrintToString(c.ids);
    EXPECT_EQ(lists->after, *c.after) << ::testing::PrintToString(c.ids);
  }
}

// With 3 MP of 5 the cockpit first shows 2, then counts up to 3 together with the sound.
TEST_F(PartyPresentation, TheMpGainPlaysAfterTheCockpitShowsOneLess) {
  const auto hero = system.place_player(joining_test::kOwnHero, {2, 2}, 0, 5).unit;
  ASSERT_TRUE(hero);
  // The maximum, the current MP and the popup flag must all be in place before the HUD is set up,
  // because the set-up reads them and clears the flag.
  tovrane::data::set_ivalue(14, 5);  // the maximum MP
  tovrane::battle::unit::set_player_mp(3);
  system.mp_popup = true;
  system.setup_hud(*hero);
  EXPECT_FALSE(system.mp_popup);
  tovrane::Interface::cockpit_t* const cockpit = tovrane::Interface::hud_cockpit(rig.facade);
  ASSERT_NE(cockpit, nullptr);
  ASSERT_TRUE(cockpit->mp_drawer);
  EXPECT_EQ(cockpit->mp_drawer->current, tovrane::battle::unit::player_mp_now() - 1);
  // Counts over the rig's whole sound record, so a later result includes the earlier plays.
  const auto plays_of = [this](const std::u16string& name) {
    return std::count_if(rig.sounds.plays.begin(), rig.sounds.plays.end(),
                         [&name](const auto& play) { return play.name == name; });
  };
  // Too early for the gain: 0.2 s after the set-up the sound must still be missing. The check 2 s
  // later finds it exactly once, so it neither starts at once nor repeats.
  rig.run(0.2);
  EXPECT_EQ(plays_of(u"sc299"), 0);
  rig.run(2.0);
  EXPECT_EQ(cockpit->mp_drawer->current, tovrane::battle::unit::player_mp_now());
  EXPECT_EQ(plays_of(u"sc299"), 1);
}

TEST_F(PartyPresentation, TheHudSetUpLeavesThePartysEntryLineToTheWaitingState) {
  const auto hero = system.place_player(joining_test::kOwnHero, {2, 2}, 0, 5).unit;
  ASSERT_TRUE(hero);
  rig.run(0.5);
  // The flag is written through the accessor meant for changes and read back below through the
  // plain one; both must reach the same floor state.
  tovrane::data::party_entry_voice_due(tovrane::data::floor_state_for_change(tovrane::data::battle_state())) = 1;
  // The placement may already have played a voiced sound, so only the difference across the set-up
  // counts.
  const std::size_t voices_before = static_cast<std::size_t>(std::count_if(
      rig.sounds.plays.begin(), rig.sounds.plays.end(), [](const auto& play) { return !play.voices.empty(); }));
  system.setup_hud(*hero);
  rig.run(1.0);
  const std::size_t voices_after = static_cast<std::size_t>(std::count_if(
      rig.sounds.plays.begin(), rig.sounds.plays.end(), [](const auto& play) { return !play.voices.empty(); }));
  EXPECT_EQ(voices_after, voices_before) << "no line of the set-up's own";
  EXPECT_TRUE(tovrane::data::party_entry_voice_due(tovrane::data::floor_state(tovrane::data::battle_state())))
      << "still due for the waiting state";
  // The flag lives in the shared battle state and not in the fixture, so the test puts it back to
  // 0 itself.
  tovrane::data::party_entry_voice_due(tovrane::data::floor_state_for_change(tovrane::data::battle_state())) = 0;
}

// The starting gauges pushed after a chain that does not finish during the test: what follows it.
class StartGauges : public PartyPresentation {
 protected:
  // Each call hangs the gauges on a fresh wait of 100 s. No time is run, so the followers stay
  // queued and can be counted without playing, and earlier calls do not add to the result.
  std::size_t GaugesAfter() {
    const auto chain = rig.facade.root()->push(rig.facade.wait_time(100.0));
    system.show_start_gauges(chain);
    std::size_t count = 0;
    // Walks from the wait along the first follower of each node, so the result is the length of
    // one straight chain: the DP gauge followed by the relocation gives 2.
    for (auto node = chain; !node->followers().empty(); node = node->followers().front()) ++count;
    return count;
  }
  void SetNoIntro(bool on) {
    // Works on a copy of the whole state, so the other mode settings keep their values.
    tovrane::data::game_mode_state_t state = tovrane::data::game_mode_state();
    state.adjust_flag = on ? 1 : 0;
    tovrane::data::test::set_game_mode_state(state);
  }
};

// The cases build on each other: the valet added for the second is still there when the player
// joins for the third, and both are present when the flag suppresses everything.
TEST_F(StartGauges, TheDpGaugeThenTheRelocationOnlyTheRelocationOrNothing) {
  EXPECT_EQ(GaugesAfter(), 0u) << "no player and no valet: nothing";
  tovrane::data::add_valet(unit_test::kAlly, 1);
  EXPECT_EQ(GaugesAfter(), 1u) << "no player: the relocation alone";
  ASSERT_TRUE(system.place_player(joining_test::kOwnHero, {2, 2}, 0, 5).unit);
  EXPECT_EQ(GaugesAfter(), 2u) << "the DP gauge, then the relocation";
  SetNoIntro(true);
  EXPECT_EQ(GaugesAfter(), 0u) << "the no-intro flag pushes no gauges";
  SetNoIntro(false);
}

}  // namespace
