// The active player's switch: outside a battle only the active character changes; in a battle
// the switch waits for the battle to take input (or an open camp, or force), replaces the player through the
// character change on the presentation rig's bare facade and saves once; the party's next member
// wraps round and a party of one changes nothing; the open camp hears of a change.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/party/active_player.h"
#include "battle/party/party_rig_fixture.h"
#include "battle/support/bridge_doubles.h"
#include "battle/system/main.h"
#include "core/node/pre_shared.h"
#include "core/process/adapters.h"
#include "core/scene/core.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace {

using tovrane::battle::next_active_player;
using tovrane::battle::set_active_player;
using tovrane::battle::switch_active_player;

// Keeps the ids in the order they are reported, so a list of one also proves that the camp was
// told just once.
struct CampEar : tovrane::battle::camp_party_listener_t {
  void active_player_changed(std::int32_t id) override { heard.push_back(id); }
  std::vector<std::int32_t> heard;
};

// Joins the party rig to a main object, a recorder of saves and a camp listener, so each test can
// check the four traces of a switch: the active id, the player unit, the saves and the report to
// the camp. A refused switch has to leave all four alone.
class ActivePlayer : public party_test::PartyRigTest {
 protected:
  void SetUp() override {
    PartyRigTest::SetUp();
    system.lists = &lists;
    // The system and the fixture share this object, so what TakeInput changes on it later is what
    // the switch reads.
    system.main = running;
    tovrane::battle::set_camp_party_listener(&camp);
  }
  void TearDown() override {
    // The listener and the lists are handed over as plain pointers to members of the fixture, so
    // both are taken back before the fixture is destroyed.
    tovrane::battle::set_camp_party_listener(nullptr);
    system.lists = nullptr;
    PartyRigTest::TearDown();
  }
  void Party(std::initializer_list<std::int32_t> ids) {
    // The player table is the party that next_active_player walks; its former members are dropped
    // first.
    auto& party = tovrane::data::lazy_change(tovrane::data::game_tables().player_table);
    party.clear();
    party.insert(ids.begin(), ids.end());
  }
  // Not ready: not waiting, and the next command is not due.
  void TakeInput(bool ready) {
    running->turn_ready = running->input_open = ready;
    // A command time of 0.0 is already due, while infinity is never reached, so the battle can't
    // become ready by the passing of time.
    running->next_command_time = ready ? 0.0 : std::numeric_limits<double>::infinity();
  }
  // Value 0 holds the id of the active character.
  static std::int32_t Active() { return tovrane::data::get_signed(0); }

  battle_test::RecordingLists lists;
  std::shared_ptr<tovrane::battle::main_t> running = std::make_shared<tovrane::battle::main_t>(&system);
  CampEar camp;
};

TEST_F(ActivePlayer, OutsideABattleOnlyTheActiveCharacterChanges) {
  EXPECT_FALSE(set_active_player(nullptr, 0).success) << "id 0 fails";
  const auto result = set_active_player(nullptr, joining_test::kOtherHero);
  EXPECT_TRUE(result.success);
  // Success without a unit is the normal result here, since there is no battle to place one in.
  EXPECT_FALSE(result.unit);
  EXPECT_EQ(Active(), joining_test::kOtherHero);
  // The list has one entry, so the failed call with id 0 wasn't reported.
  EXPECT_EQ(camp.heard, std::vector<std::int32_t>{joining_test::kOtherHero});
}

TEST_F(ActivePlayer, WhileTheBattleWaitsForThePresentationTheSwitchFails) {
  const auto first = system.place_player(joining_test::kOwnHero, {3, 3}, 2, 5).unit;
  ASSERT_TRUE(first);
  TakeInput(false);
  const auto result = set_active_player(&system, joining_test::kOtherHero);
  // Input is closed, no camp is open and nothing is forced, so the switch is refused before it
  // changes anything.
  EXPECT_FALSE(result.success);
  EXPECT_EQ(system.player(), first);
  EXPECT_EQ(Active(), joining_test::kOwnHero);
  EXPECT_TRUE(lists.saves.empty());
  EXPECT_TRUE(camp.heard.empty());

  // An open camp (the "Camp" process) allows it too.
  ASSERT_EQ(tovrane::process::start_immediate([] { return tovrane::pre_shared::make<tovrane::core::core_t>(); }), 1);
  // The result is kept and checked only after the camp's process has been released. The camp has
  // to be closed by the time force is tried, or that success could be owed to the camp.
  const bool during_camp = set_active_player(&system, joining_test::kOtherHero).success;
  while (tovrane::process::immediate::owner().body != nullptr) tovrane::process::immediate::owner().body->Release();
  EXPECT_TRUE(during_camp);

  // Input is still closed, so force alone carries this switch. It goes back to kOwnHero because
  // the one during the camp made the other hero active.
  tovrane::battle::switch_options_t forced;
  forced.force = true;
  EXPECT_TRUE(switch_active_player(&system, forced, joining_test::kOwnHero).success) << "and so does force";
}

TEST_F(ActivePlayer, DuringTheBattleTheSwitchReplacesThePlayerInPlaceAndSavesOnce) {
  const auto first = system.place_player(joining_test::kOwnHero, {3, 3}, 2, 5).unit;
  ASSERT_TRUE(first);
  rig.run(0.5);
  TakeInput(true);
  const auto result = set_active_player(&system, joining_test::kOtherHero);
  ASSERT_TRUE(result.success);
  ASSERT_TRUE(result.unit);
  EXPECT_EQ(system.player(), result.unit);
  EXPECT_EQ(result.unit->info->id(), joining_test::kOtherHero);
  // The new unit takes over the cell (3, 3) and the facing 2 of the one it replaces.
  EXPECT_EQ(result.unit->area().left, 3);
  EXPECT_EQ(result.unit->area().top, 3);
  EXPECT_EQ(result.unit->dir, 2);
  // The old unit must leave the unit table too, not just lose its role as the player.
  EXPECT_EQ(system.units.count(first->id), 0u);
  EXPECT_EQ(Active(), joining_test::kOtherHero);
  // Comparing the whole list shows both the flags and that there was a single save.
  EXPECT_EQ(lists.saves, (std::vector<std::array<bool, 3>>{{true, true, false}})) << "saved now, refreshed, unnamed";
  EXPECT_EQ(camp.heard, std::vector<std::int32_t>{joining_test::kOtherHero});
  // The character change in battle gates the main chain until the figures have swung over.
  EXPECT_TRUE(rig.facade.root_container->list().has_running());
  rig.run(1.0);
  EXPECT_FALSE(rig.facade.root_container->list().has_running());
}

TEST_F(ActivePlayer, ABattleWithoutAPlayerPlacesTheCharacter) {
  TakeInput(true);
  // No unit was placed beforehand, so there is no cell or facing to take over; the character
  // arrives facing 4.
  const auto result = set_active_player(&system, joining_test::kOwnHero);
  ASSERT_TRUE(result.success);
  ASSERT_TRUE(result.unit);
  EXPECT_EQ(system.player(), result.unit);
  EXPECT_EQ(result.unit->dir, 4);
  EXPECT_TRUE(lists.saves.empty()) << "a first placement is not saved";
}

TEST_F(ActivePlayer, TheNextMemberWrapsRoundAndAPartyOfOneChangesNothing) {
  const auto first = system.place_player(joining_test::kOwnHero, {3, 3}, 2, 5).unit;
  ASSERT_TRUE(first);
  TakeInput(true);
  Party({joining_test::kOwnHero});
  // 0 means that no switch took place. It can't be confused with a member, since id 0 is refused
  // as a character.
  EXPECT_EQ(next_active_player(&system), 0);
  EXPECT_EQ(system.player(), first);
  EXPECT_TRUE(lists.saves.empty());

  // An empty party gives the same answer as a party of one.
  Party({});
  EXPECT_EQ(next_active_player(&system), 0);

  // With two members the first call moves on and the second has to wrap, whichever of them the
  // table puts first.
  Party({joining_test::kOwnHero, joining_test::kOtherHero});
  EXPECT_EQ(next_active_player(&system), joining_test::kOtherHero);
  EXPECT_EQ(Active(), joining_test::kOtherHero);
  EXPECT_EQ(next_active_player(&system), joining_test::kOwnHero) << "after the last, the first";
  EXPECT_EQ(Active(), joining_test::kOwnHero);

  TakeInput(false);
  // The party does have a next member here, so the 0 comes from the refused switch and not from
  // the party.
  EXPECT_EQ(next_active_player(&system), 0) << "a refused switch";
  EXPECT_EQ(Active(), joining_test::kOwnHero);
}

}  // namespace
