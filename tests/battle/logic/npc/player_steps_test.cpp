// The player's action steps: once, twice for a record that acts twice (the second use only while
// the player lives and the battle is undecided), and the current action they record.
#include "battle/logic/npc/player_steps.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/effect_factory.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/resolver/turn_routines.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/probe_effect.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"

namespace player_steps_test {
namespace {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
using logic_test::SkillRow;

constexpr std::int32_t kStrike = 0x13000070;  // an attack on the eight neighbours
constexpr std::int32_t kAdjacent = 0x22000010;

class PlayerSteps : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#######", "#11111#", "#11111#", "#11111#", "#11111#",
                                                             "#11111#", "#######"}));
    test_support::TaggedDocument ranges = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(ranges, kAdjacent).Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1}); }
    range_test::UseDocument(ranges);
    logic::test::extra_effect_maker() = logic_test::ProbeMaker({kStrike}, applied, on_apply);
    system.units.erase(ally->id);
    player->has_area_t::area = {3, 3, 4, 4};
    player->dir = 2;
    player->pc = std::make_shared<logic::pc_t>();
    Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    tovrane::data::reset_latest_result();
  }
  void TearDown() override {
    logic::test::extra_effect_maker() = nullptr;
    logic::test::reset_range_table();
    tovrane::data::reset_latest_result();
    EffectTest::TearDown();
  }
  // The strike's row, acting twice when `twice`.
  void UseStrike(bool twice) {
    SkillRow row(kStrike, 2);
    row.Set<std::int32_t>(8, logic::double_action_motion).Set<std::int32_t>(12, kAdjacent).Set<std::int32_t>(16, 0);
    row.Set<std::uint8_t>(84, 0x20);
    if (twice) row.Bit(82, 7);
    WriteTable("btSkill", test_support::Fld1(88, {row.Record()}));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
  }
  std::vector<std::int32_t> Motions() const {
    std::vector<std::int32_t> motions;
    for (const auto& order : orders) {
      if (const auto* action = dynamic_cast<const act::action_t*>(order.get())) motions.push_back(action->motion_id);
    }
    return motions;
  }

  int applied = 0;
  std::function<void()> on_apply;
  logic::order_list orders;
  std::shared_ptr<act::action_t> made;
};

TEST_F(PlayerSteps, TheSingleStepActsOnceAndRecordsTheCurrentAction) {
  UseStrike(false);
  logic::action_context_t strike(tovrane::info::skillinf_find(kStrike));
  std::int32_t flick = 0;
  EXPECT_TRUE(logic::player_action_step(*player, strike, orders, made, flick));
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(logic::get_pc(*player).current_action_id, kStrike);
  EXPECT_EQ(logic::get_pc(*player).current_action_record, tovrane::info::skillinf_find(kStrike));
}

TEST_F(PlayerSteps, TheDoubleStepActsTwiceAndMarksBothMotions) {
  UseStrike(true);
  logic::action_context_t strike(tovrane::info::skillinf_find(kStrike));
  EXPECT_TRUE(logic::player_double_action_step(*player, strike, orders, made));
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(Motions(), (std::vector<std::int32_t>{0x23020002, 0x23020003}));
}

TEST_F(PlayerSteps, NoSecondUseAfterThePlayersFallOrADecidedBattle) {
  UseStrike(true);
  struct case_t {
    const char* name;
    std::function<void()> hook;
  };
  for (const case_t& c : {case_t{"player fell", [this] { player->set_hp_capped(0.5, false, player->max_hp()); }},
                          case_t{"decided", [] {
                                   tovrane::data::lazy_change(tovrane::data::game_tables().latest_result).result = 1;
                                 }}}) {
    orders.clear();
    applied = 0;
    player->set_hp_capped(player->max_hp(), false, player->max_hp());
    tovrane::data::reset_latest_result();
    on_apply = c.hook;
    logic::action_context_t strike(tovrane::info::skillinf_find(kStrike));
    EXPECT_TRUE(logic::player_double_action_step(*player, strike, orders, made)) << c.name;
    EXPECT_EQ(applied, 1) << c.name;
    EXPECT_EQ(Motions(), (std::vector<std::int32_t>{0x23020002})) << c.name;
  }
}

}  // namespace
}  // namespace player_steps_test
