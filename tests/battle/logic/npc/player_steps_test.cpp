// The player's action steps: once, twice for a record that acts twice (the second use only while
// the player lives and the battle is undecided, none after a first use that reached nothing), the
// plain attack's step from the unit's attack record, and the current action they record.
#include "battle/logic/npc/player_steps.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/resolver/strike_fixture.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"

namespace player_steps_test {
namespace {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;

using strike_test::kStrike;

// Each test picks a record with UseStrike (true for one that acts twice), builds a context from it
// and runs a step. It then reads how many uses landed from `applied` and which motions were
// ordered from Motions().
class PlayerSteps : public strike_test::StrikeTest {
 protected:
  std::shared_ptr<act::action_t> made;
};

TEST_F(PlayerSteps, TheSingleStepActsOnceAndRecordsTheCurrentAction) {
  UseStrike(false);
  logic::action_context_t strike(tovrane::info::skillinf_find(kStrike));
  std::int32_t flick = 0;
  EXPECT_TRUE(logic::player_action_step(*player, strike, orders, made, flick));
  EXPECT_EQ(applied, 1);
  // The step is called directly, so no turn end follows and the id is still there to read. The
  // record is compared by pointer: it must be the table's own entry.
  EXPECT_EQ(logic::get_pc(*player).current_action_id, kStrike);
  EXPECT_EQ(logic::get_pc(*player).current_action_record, tovrane::info::skillinf_find(kStrike));
}

TEST_F(PlayerSteps, TheDoubleStepActsTwiceAndMarksBothMotions) {
  UseStrike(true);
  logic::action_context_t strike(tovrane::info::skillinf_find(kStrike));
  EXPECT_TRUE(logic::player_double_action_step(*player, strike, orders, made));
  EXPECT_EQ(applied, 2);
  // The comparison is ordered, so a first motion played twice or the two swapped would fail as
  // well.
  EXPECT_EQ(Motions(), (std::vector<std::int32_t>{0x23020002, 0x23020003}));
}

TEST_F(PlayerSteps, NoSecondUseAfterThePlayersFallOrADecidedBattle) {
  UseStrike(true);
  struct case_t {
    const char* name;
    std::function<void()> hook;
  };
  // The 0.5 is an HP value, not a share of the maximum, and less than one point left counts as
  // fallen.
  for (const case_t& c : {case_t{"player fell", [this] { player->set_hp_capped(0.5, false, player->max_hp()); }},
                          case_t{"decided", [] {
                                   tovrane::data::lazy_change(tovrane::data::game_tables().latest_result).result = 1;
                                 }}}) {
    // The first case leaves the player at 0.5 HP. Without the restore, the second would stop for
    // that reason and prove nothing about the decided battle.
    orders.clear();
    applied = 0;
    player->set_hp_capped(player->max_hp(), false, player->max_hp());
    tovrane::data::reset_latest_result();
    // The hook fires inside the first use, so the state changes between the two. The step still
    // returns true because that use landed.
    on_apply = c.hook;
    logic::action_context_t strike(tovrane::info::skillinf_find(kStrike));
    EXPECT_TRUE(logic::player_double_action_step(*player, strike, orders, made)) << c.name;
    EXPECT_EQ(applied, 1) << c.name;
    EXPECT_EQ(Motions(), (std::vector<std::int32_t>{0x23020002})) << c.name;
  }
}

TEST_F(PlayerSteps, ADoubleStepWhoseFirstUseReachesNothingFailsWithoutASecondUse) {
  UseStrike(true);
  // With the foe gone the strike has no one to reach.
  system.units.erase(foe->id);
  logic::action_context_t strike(tovrane::info::skillinf_find(kStrike));
  EXPECT_FALSE(logic::player_double_action_step(*player, strike, orders, made));
  EXPECT_EQ(applied, 0);
  EXPECT_TRUE(Motions().empty());
}

TEST_F(PlayerSteps, ThePlainAttackUsesTheUnitsAttackRecordElseTheStepDoesNothing) {
  UseStrike(false);
  struct case_t {
    bool has_record;
    std::uint64_t raised;  // the sequence before the phase's own steps
    int applied;
  };
  // With no record the hook never fires, so the sequence is read after the whole step: 10 + 1 =
  // 11. With one, it is captured during the strike, 10 + 3 = 13, before the rest of the phase can
  // raise it.
  for (const case_t c : {case_t{false, 1, 0}, case_t{true, 3, 1}}) {
    applied = 0;
    player->attack_flag = 0;
    // The attack record object exists in both cases; a zero id with a null pointer is what stands
    // for having none.
    player->attack_record = std::make_unique<tovrane::battle::unit::attack_record_t>(
        tovrane::battle::unit::attack_record_t{c.has_record ? kStrike : 0,
                                               c.has_record ? tovrane::info::skillinf_find(kStrike) : nullptr, 0});
    system.order_sequence = 10;
    std::uint64_t seen = 0;
    on_apply = [&] { seen = system.order_sequence; };
    const logic::order_list out = logic::make_order_step(*player, false);
    EXPECT_EQ(applied, c.applied) << c.has_record;
    EXPECT_EQ(c.has_record ? seen : system.order_sequence, 10 + c.raised) << c.has_record;
    EXPECT_EQ(logic::get_pc(*player).current_action_id, 0) << "cleared when the enemies' turn ended";
  }
}

}  // namespace
}  // namespace player_steps_test
