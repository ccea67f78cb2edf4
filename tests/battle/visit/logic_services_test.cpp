// The battle logic's services on a drawn floor: the calls answered by the logic's own functions
// (the gap to the nearest cell, the free cell for an item, the controller's alternation word, the
// flag of a unit other than the player's) and the calls answered as without a player.
#include "battle/visit/logic_services.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "battle/act/suborders/suborders.h"
#include "battle/joining/joining_fixture.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/phase/phase_steps.h"
#include "battle/logic/support/ascii_floor.h"
#include "data/item/record/item_record.h"

namespace joining_test {
namespace {

namespace visit = tovrane::battle::visit;

class LogicServices : public JoiningTest {
 protected:
  void SetUp() override {
    JoiningTest::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"######", "#1111#", "#1111#", "#1111#", "######"}));
  }

  visit::battle_logic_services_t services{system};
};

TEST_F(LogicServices, TheGapIsTheNearestCellsAndNoCellsLieFarAway) {
  EXPECT_EQ(services.rect_gap_test({2, 2, 3, 3}, {{5, 2}, {3, 4}}), 2);
  EXPECT_EQ(services.rect_gap_test({2, 2, 3, 3}, {{2, 3}}), 1);
  EXPECT_EQ(services.rect_gap_test({2, 2, 3, 3}, {}), std::numeric_limits<std::int32_t>::max());
}

TEST_F(LogicServices, AnItemFindsAFreeCellOnlyWithItsMasterRecord) {
  tovrane::data::item_t item;
  tovrane::data::make_item_record(item, Info(kLyingItem), 0);
  const auto found = services.find_free_cell_ring({2, 2}, 0, item);
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.cell, (tovrane::horizontal_t<int>{2, 2}));
  EXPECT_FALSE(services.find_free_cell_ring({2, 2}, 0, tovrane::data::item_t{}).found);
}

TEST_F(LogicServices, TheControllerCounterIsTheAlternationWordAndClears) {
  const auto player = MakePlayer({1, 1});
  tovrane::battle::logic::get_unit_log(*player).alternate_turn = 3;
  EXPECT_EQ(services.controller_counter(*player), 3);
  services.clear_controller_counter(*player);
  EXPECT_EQ(services.controller_counter(*player), 0);
}

TEST_F(LogicServices, OnlyThePlayersUnitIsFlagged) {
  const auto enemy = MakeEnemy(1);
  EXPECT_FALSE(services.player_is_flagged(*enemy));
}

TEST_F(LogicServices, CallsWithoutALogicFunctionAnswerAsWithoutAPlayer) {
  tovrane::battle::cell_set cells{{1, 1}};
  EXPECT_FALSE(services.extra_cells_of_skill(tovrane::info::skillinf_t{}, cells));
  EXPECT_TRUE(services.turn_start_orders().empty());
}

// The hook of an item used on other items: the two-item log line for target mode 3 used on two
// records; nothing for the other modes, or for mode 3 short of a record.
TEST_F(LogicServices, OnlyAnItemUsedOnTwoOthersAddsALogLine) {
  const tovrane::data::item_t record{};
  EXPECT_FALSE(services.item_use_hook(1, {record, record}));
  EXPECT_FALSE(services.item_use_hook(6, {record}));
  EXPECT_FALSE(services.item_use_hook(3, {record}));
  const auto hook = services.item_use_hook(3, {record, record});
  ASSERT_TRUE(hook);
  tovrane::battle::logic::owned_suborders_t suborders;
  hook(suborders);
  ASSERT_EQ(suborders.size(), 1u);
  EXPECT_NE(dynamic_cast<const tovrane::battle::act::show_log_t<4>*>(suborders[0].get()), nullptr);
}

// The phase's turn-end steps come with the battle's logic services and go with them: a test of the
// phase run after a battle finds the table as it left it.
TEST_F(LogicServices, ThePhasesStepsComeWithTheServicesAndGoWithThem) {
  tovrane::battle::logic::phase_steps() = {};
  {
    const std::unique_ptr<tovrane::battle::logic_services_t> made = visit::make_logic_services(system);
    EXPECT_TRUE(dynamic_cast<visit::battle_logic_services_t*>(made.get()));
    EXPECT_TRUE(tovrane::battle::logic::phase_steps().npc_turn_end_orders);
  }
  EXPECT_FALSE(tovrane::battle::logic::phase_steps().npc_turn_end_orders) << "put back as it was";
  EXPECT_FALSE(tovrane::battle::logic::phase_steps().push_scope);
}

}  // namespace
}  // namespace joining_test
