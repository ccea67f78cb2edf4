// The unit hooks with controller state: the actor updates (a recording presentation), the
// player's flag and the planned cells.
#include <gtest/gtest.h>

#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/stratum/grid.h"
#include "battle/support/bridge_doubles.h"

namespace unit_hooks_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using tovrane::horizontal_t;
using test_support::FldRecord;
using Visual = std::shared_ptr<const unit::visual_t>;
constexpr std::int32_t kExtraTurnGrant = 0x24000400;  // grants passive 0x1B
// Both coordinates of a planned cell take this value when its index lies outside the grid.
constexpr std::int32_t kOff = INT32_MIN;

class UnitHooks : public controller_test::ControllerTest {
 protected:
  // The condition row and the passive row share one id, so adding that condition to a unit grants
  // it the extra-turn passive.
  void SetUp() override {
    ControllerTest::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kExtraTurnGrant, logic::extra_turn_passive, 0)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kExtraTurnGrant)}));
    system.presentation = &presentation;
  }
  // A visual state to hand on: only its identity matters here.
  Visual MakeVisual() {
    owners.push_back(std::make_shared<int>(static_cast<int>(owners.size())));
    // The aliasing constructor shares ownership of the int but points to it as a visual state, so
    // the result must be compared only and never read through. owners keeps each int alive, so no
    // two states in a test have the same address.
    return Visual(owners.back(), reinterpret_cast<const unit::visual_t*>(owners.back().get()));
  }

  battle_test::RecordingPresentation presentation;
  std::vector<std::shared_ptr<int>> owners;
};

TEST_F(UnitHooks, AnObjectsVisualStateGoesToItsActorWhenBothExist) {
  const auto enemy = MakeEnemy(1);
  enemy->update_actor();  // no visual state
  enemy->visual = MakeVisual();
  enemy->update_actor();  // no actor
  EXPECT_TRUE(presentation.actor_visuals.empty());
  // The first two updates each lacked one of the two conditions. With the visual state still set
  // and the actor now known, the third is the only one to reach the presentation.
  presentation.actor_ids.insert(enemy->id);
  enemy->update_actor();
  ASSERT_EQ(presentation.actor_visuals.size(), 1u);
  EXPECT_EQ(presentation.actor_visuals[0].first, enemy->id);
  EXPECT_EQ(presentation.actor_visuals[0].second, enemy->visual);
}

TEST_F(UnitHooks, AnUpdatedPlayerHandsItsExtraStateFirst) {
  const auto player = MakePlayer();
  presentation.actor_ids.insert(player->id);
  player->visual = MakeVisual();
  player->update_actor();
  ASSERT_EQ(presentation.actor_visuals.size(), 1u);
  presentation.actor_visuals.clear();

  // With an attachment set, one update sends two states, the attachment first and the player's own
  // visual after it. Without one, the update above sent a single state.
  const Visual extra = MakeVisual();
  logic::get_pc(*player).attachment = extra;
  player->update_actor();
  ASSERT_EQ(presentation.actor_visuals.size(), 2u);
  EXPECT_EQ(presentation.actor_visuals[0].second, extra);
  EXPECT_EQ(presentation.actor_visuals[1].second, player->visual);
}

TEST_F(UnitHooks, ThePlayersFlagIsClearedForGoodOnceThePassiveIsGone) {
  const auto player = MakePlayer();
  AddCondition(player->conditions_for_change(), kExtraTurnGrant);
  // Caches are dropped after each change of conditions, so that the passive is worked out again
  // from the new set.
  player->drop_caches();
  logic::get_pc(*player).extra_turn = true;
  EXPECT_TRUE(logic::player_is_flagged(*player));
  player->clear_conditions();
  player->drop_caches();
  // The question has a side effect: asked while the passive is missing, it also clears extra_turn.
  // Granting the passive again therefore does not bring the flag back, although has_passive is
  // true.
  EXPECT_FALSE(logic::player_is_flagged(*player));
  AddCondition(player->conditions_for_change(), kExtraTurnGrant);
  player->drop_caches();
  EXPECT_TRUE(player->has_passive(logic::extra_turn_passive));
  EXPECT_FALSE(logic::player_is_flagged(*player));
  EXPECT_FALSE(logic::get_pc(*player).extra_turn);
}

TEST_F(UnitHooks, PlannedCellsFollowTheQueueAndMarkIndexesOutsideTheGrid) {
  tovrane::stratum::grid_width = 10;
  tovrane::stratum::grid_height = 10;
  tovrane::stratum::grid_cell_count = 100;
  const auto enemy = MakeEnemy(1);
  EXPECT_TRUE(enemy->planned_cells().empty());
  EXPECT_NE(enemy->ai, nullptr);  // asking made the controller
  // Index 15 gives x = 15 % 10 = 5 and y = 15 / 10 = 1. 100 equals the cell count and so is the
  // first index past the end, and -1 lies before the start. Both keep their place in the result,
  // so it stays in step with the queue.
  enemy->ai->exit_memory = {15, 3, 100, -1};
  EXPECT_EQ(enemy->planned_cells(),
            (std::vector<horizontal_t<int>>{{5, 1}, {3, 0}, {kOff, kOff}, {kOff, kOff}}));
  const auto player = MakePlayer();
  EXPECT_TRUE(player->planned_cells().empty());
  // The sizes are globals, so they are set back to 0 for the tests that follow.
  tovrane::stratum::grid_width = tovrane::stratum::grid_height = tovrane::stratum::grid_cell_count = 0;
}

}  // namespace
}  // namespace unit_hooks_test
