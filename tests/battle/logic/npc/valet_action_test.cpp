// The valet's action attempts through the action choice and the resolver, on a small room with a
// real damage attack: the regroup action of phase kind 1 with the warp from the player (the marks
// then equal the tracking counters, and the next step follows instead), passive 161 and the
// sacrifice mark that never act, and the retry of `memory_a` against a hidden foe (only from the
// previous NPC turn, in phase kind 2, from the same cell).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "battle/act/action.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/npc/npc_dispatch.h"
#include "battle/logic/npc/usability_judges.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/hand_map.h"
#include "battle/unit/enemy_unit.h"
#include "data/state/tables/global_object.h"

namespace valet_action_test {
namespace {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using Cell = tovrane::horizontal_t<int>;
using test_support::FldRecord;

constexpr std::int32_t kStrike = 0x13000070;  // a basic damage attack on the neighbour in the facing
constexpr std::int32_t kAhead = 0x22000011;
constexpr std::int32_t kNoAction = 0x24000640;  // grants passive 161

class ValetAction : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#########", "#1111111#", "#1111111#", "#1111111#",
                                                             "#1111111#", "#1111111#", "#1111111#", "#########"}));
    logic_test::SkillRow strike(kStrike, 2);
    strike.Set<std::int32_t>(12, kAhead).Set<std::uint8_t>(84, 0x20).Bit(84, 7).Bit(85, 0);
    WriteTable("btSkill", test_support::Fld1(88, {strike.Record()}));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    test_support::TaggedDocument ranges = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(ranges, kAhead).Facings(1, 0, {0, -1}, {1, -1}); }
    range_test::UseDocument(ranges);
    Place(*player, {6, 5});
    Place(*ally, {2, 2});
    ally->dir = 4;
    auto list = std::make_unique<unit::skill_slots_t>();
    entry_.set_field<std::int32_t>(0, kStrike);
    entry_.set_field<float>(8, 100.0f);
    list->slots.push_back({&entry_, 0, true});
    list->summary = 1;
    ally->skills.list = std::move(list);
    system.en = 5;
  }
  void TearDown() override {
    logic::test::reset_range_table();
    logic::usability_runner() = {};
    EffectTest::TearDown();
  }
  static void Place(unit::unit_t& who, Cell at) { who.has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1}; }
  static Cell At(const unit::unit_t& who) { return {who.area().left, who.area().top}; }
  std::shared_ptr<unit::enemy_unit_t> Foe(Cell at) {
    return Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, at), 1);
  }
  std::int32_t Run(std::int32_t phase_kind) {
    return logic::run_npc_turn(orders, &made, *ally, *player, {.phase_kind = phase_kind});
  }
  bool Acted() const {
    return std::any_of(orders.entries.begin(), orders.entries.end(),
                       [](const auto& order) { return dynamic_cast<const act::action_t*>(order.get()) != nullptr; });
  }

  tovrane::info::skill_entry_t entry_;
  test_support::GridGlobalsGuard grid_guard_;
  logic::act_orders_t orders;
  std::shared_ptr<act::action_t> made;
};

// The raised tracking flag makes a regroup: no following move, and in phase kind 1 the action
// with the warp from the player; the counters are then noted, so the next step follows.
TEST_F(ValetAction, ARegroupActsWithThePlayersWarpOnceThenFollows) {
  const auto foe = Foe({2, 3});
  tovrane::data::global_object_t& tracking = tovrane::data::global_object();
  tracking.step_flag = true;
  tracking.step_count = 3;
  tracking.step_count_b = 2;
  tracking.ref_id = static_cast<std::uint32_t>(tovrane::stratum::grid_index({2, 2}));
  tracking.ref_value = 4;
  logic::log_t& leader = logic::get_unit_log(*player);
  leader.acted = true;
  leader.trail = {tovrane::stratum::grid_index({3, 1}), tovrane::stratum::grid_index({3, 2})};
  logic::ai_t& ai = logic::get_ai(*ally);
  ai.leader_cell = -1;
  Place(*player, {3, 1});  // within the chain's warp distance

  EXPECT_GT(Run(1), 0);
  EXPECT_TRUE(Acted());
  EXPECT_EQ(At(*ally), (Cell{2, 2}));
  EXPECT_EQ(ai.tracking_mark_a, 3);
  EXPECT_EQ(ai.tracking_mark_b, 2);

  orders.entries.clear();
  EXPECT_EQ(Run(1), -1);
  EXPECT_EQ(At(*ally), (Cell{3, 2}));
  EXPECT_FALSE(Acted());
}

TEST_F(ValetAction, Passive161OrTheSacrificeMarkNeverAct) {
  Foe({2, 3});
  EXPECT_GT(Run(2), 0) << "the foe in reach is attacked otherwise";
  for (const bool mark : {true, false}) {
    orders.entries.clear();
    system.sacrifice_mark = mark ? -1 : 0;
    if (!mark) {
      WriteTable("btPassive", test_support::Fld1(48, {Passive(kNoAction, 161, 0)}));
      WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kNoAction)}));
      tovrane::master_table<tovrane::info::passiveinf_t>().reset();
      tovrane::master_table<tovrane::info::conditioninf_t>().reset();
      Hold(*ally, kNoAction);
    }
    EXPECT_LE(Run(2), 0) << mark;
    EXPECT_FALSE(Acted()) << mark;
    Place(*ally, {2, 2});
  }
}

// A hidden foe (a second form no counter holds) does not count for the first attempt; the retry of `memory_a` treats hidden units
// as usual, so it strikes, but only from the previous NPC turn, in phase kind 2, from the cell.
TEST_F(ValetAction, TheMemoryRetryNeedsThePreviousTurnPhaseKindTwoAndTheSameCell) {
  const auto foe = Foe({2, 3});
  foe->second_form = true;  // hidden from the meddling check while no counter holds it
  struct Case {
    std::int32_t turn;
    std::int32_t phase_kind;
    Cell cell;
    bool acts;
  };
  for (const Case& c : {Case{4, 2, {2, 2}, true}, Case{3, 2, {2, 2}, false}, Case{4, 1, {2, 2}, false},
                        Case{4, 2, {2, 1}, false}}) {
    orders.entries.clear();
    logic::get_ai(*ally).memory_a.assign(tovrane::stratum::grid_index(c.cell), 4, c.turn);
    const std::int32_t result = Run(c.phase_kind);
    EXPECT_EQ(result > 0, c.acts) << c.turn << " " << c.phase_kind << " " << c.cell.y;
    EXPECT_EQ(Acted(), c.acts) << c.turn << " " << c.phase_kind << " " << c.cell.y;
    Place(*ally, {2, 2});
  }
}

}  // namespace
}  // namespace valet_action_test
