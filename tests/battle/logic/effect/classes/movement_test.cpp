// The user's own moves: the dash (backwards, before the focus area, the allies stepping out of the
// player's way), the walk plan through allies, the swap of places with its judge, and the retreat.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/suborders/suborders.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/stratum/hand_map.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/hug.h"
#include "data/state/tables/game_tables.h"

namespace movement_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace act = tovrane::battle::act;
using logic_test::SkillRow;
using tovrane::h_rect_t;
using tovrane::horizontal_t;

// Runs the dash, walk, swap and retreat effects on a small walled room and checks what each leaves
// behind. The helpers build a skill row, snapshot the acting unit and call before_compute, or
// apply_to_target for a swap. Results are then read from three places: the units' areas, the act
// order that the effects append to, and the walk plan hung on the user's snapshot. Moves() and
// Plan() turn the order and the plan into text, so one comparison covers kind, sequence and cells.
// Because the act order gathers entries across calls, a test that runs two effects sees the output
// of both.
enum : std::int32_t { kWalker = 70, kDash = 0x13001400, kWalk = 0x13003300, kSwap = 0x13003100, kRetreat = 0x13001100 };

// Key "1" holds the names by id and key "2" the message lines, where <unit> and <skill> are filled
// in. kWalk gets no name here, so a refused walk prints an empty skill name, as the hug test
// expects.
std::string MovementTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(kWalker)).String("Ogre");
  text.Key(std::to_string(kDash)).String("Dash");
  text.Close();
  text.Key("2").OpenObject();
  text.Key("228").String("<unit> is held and cannot <skill>");
  text.Close();
  return text.Bytes();
}

class Movement : public effect_test::EffectTest {
 protected:
  // The walker's unit record, which the tests that call MakeEnemy with kWalker build on.
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {UnitRecord(kWalker, 100.0f).Set(12, 1)};
  }
  void SetUp() override {
    EffectTest::SetUp();
    WriteLoose("data/btText.dat", MovementTexts());
    tovrane::invalidate_bt_text();
    // The latest result is reset both here and in TearDown, so a result recorded by one test does
    // not reach the next.
    data::reset_latest_result();
    // A 12 x 5 room, walls around.
    std::vector<std::string> rows(7, "#" + std::string(12, '1') + "#");
    // The first and last rows are solid, 14 = 12 + 2 wide, which leaves x 1..12 and y 1..5 open.
    // That is why a dash of 20 to the right ends at x 12.
    rows.front() = rows.back() = std::string(14, '#');
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, rows));
    // Areas are left, top, right, bottom with the right and bottom edges exclusive, so this is the
    // single cell (3,3). Facing 2 points towards growing x.
    player->has_area_t::area = {3, 3, 4, 4};
    player->dir = 2;
    ally->has_area_t::area = {3, 5, 4, 6};
  }
  void TearDown() override {
    player->hold.reset();
    data::reset_latest_result();
    EffectTest::TearDown();
  }
  std::string Name(std::int64_t id) const {
    if (id == player->id) return "hero";
    if (id == ally->id) return "aide";
    if (ally2 && id == ally2->id) return "aide2";
    return std::to_string(id);
  }
  static std::string Cell(horizontal_t<int> c) { return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"; }
  static std::string Rect(const h_rect_t<int>& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
  }
  // The act order's moves: its sub-orders of movement, the map of moves and the user area.
  std::string Moves() const {
    // Sub-orders come first in the order they were queued, then the followers by unit id. A
    // sub-order of an unlisted kind prints as "other", so an unexpected one fails the comparison
    // instead of slipping by.
    std::string out;
    for (const auto& suborder : act_order.suborders) {
      if (const auto* dash = dynamic_cast<const act::dash_actor_t*>(suborder.get())) {
        out += "dash_actor " + Name(dash->unit) + " " + std::to_string(dash->direction) + " " + Cell(dash->cell) + " " +
               (dash->camera ? "1" : "0") + "\n";
      } else if (const auto* line = dynamic_cast<const act::show_log_t<3>*>(suborder.get())) {
        const tovrane::u8string_t text = tovrane::wstring_to_u8string(line->text);
        out += "show_log_t<3> \"" + std::string(reinterpret_cast<const char*>(text.c_str())) + "\"\n";
      } else if (const auto* held = dynamic_cast<const act::discard_object_t<7>*>(suborder.get())) {
        out += std::string("discard_object_t<7> ") + (held->held ? "set" : "empty") + "\n";
      } else {
        out += "other\n";
      }
    }
    // Allies pushed aside are found here with the area before and after; the dashing player has no
    // entry of its own.
    for (const auto& [id, move] : act_order.followers) {
      out += "move " + Name(id) + " " + Rect(move.area_before) + " -> " + Rect(move.area_after) + "\n";
    }
    return out;
  }
  static std::string Plan(const logic::follow_up_t& plan) {
    std::string out = "plan " + std::to_string(plan.steps) + " " + std::to_string(plan.flag) + " " +
                      Cell({plan.x, plan.y});
    for (const auto& [id, cell] : plan.unit_positions) out += " " + std::to_string(id) + "@" + Cell(cell);
    return out;
  }
  static horizontal_t<int> At(const unit::unit_t& u) { return {u.area().left, u.area().top}; }

  // In the dash's row 0x20 is the signed number of cells, negative for backwards, and 0x24 tells
  // whether the move is queued as a dash_actor_t. With show at 0 the player still moves but
  // Moves() stays empty.
  bool Dash(std::int32_t cells, std::int32_t show = 1) {
    const info::skillinf_t row = SkillRow(kDash, 20).Set<std::int32_t>(0x20, cells).Set<std::int32_t>(0x24, show).Row();
    auto hero = Snap(player);
    auto effect = Effect<logic::dash_t>(row, *hero);
    logic::snapshot_list_t targets;
    targets.push_back(Snap(player));
    return effect->before_compute(targets);
  }
  // The walk of the unit; its plan, when one was made.
  std::unique_ptr<logic::follow_up_t> Walk(const std::shared_ptr<unit::unit_t>& who, std::int32_t cells, bool* made) {
    const info::skillinf_t row = SkillRow(kWalk, 51).Set<std::int32_t>(0x20, cells).Row();
    auto self = Snap(who);
    auto effect = Effect<logic::walk_t>(row, *self);
    *made = effect->before_compute({});
    // The plan belongs to the local snapshot, so it is moved out before that snapshot dies; a
    // refused walk hands back null.
    return std::move(self->walk_plan);
  }
  bool Swap(const std::shared_ptr<unit::unit_t>& target, std::int32_t keep_facing = 0) {
    const info::skillinf_t row =
        SkillRow(kSwap, 49).Set<std::int32_t>(0x20, keep_facing).Set<std::int32_t>(0x24, 1).Row();
    auto hero = Snap(player);
    auto effect = Effect<logic::swap_t>(row, *hero);
    auto other = Snap(target);
    // The subject goes into the act order before the effect runs, so the caller can read turn_to
    // and area_after from subjects.back() afterwards.
    act_order.subjects.push_back(Subject(*target));
    return effect->apply_to_target(act_order.subjects.back(), *other);
  }

  test_support::GridGlobalsGuard globals_;
  std::shared_ptr<unit::valet_unit_t> ally2;
};

// From (3,3) facing right, -2 leads over (2,3) to (1,3) while the facing stays 2. The passed areas
// list both cells in walking order and leave out the starting cell.
TEST_F(Movement, ADashBackwardsKeepsTheFacingAndNotesEveryPassedCell) {
  EXPECT_TRUE(Dash(-2));
  EXPECT_EQ(At(*player), (horizontal_t<int>{1, 3}));
  EXPECT_EQ(player->dir, 2);
  EXPECT_EQ(act_order.user_area, (h_rect_t<int>{1, 3, 2, 4}));
  ASSERT_EQ(system.passed_areas.size(), 2u);
  EXPECT_EQ(system.passed_areas[0].x, 2);
  EXPECT_EQ(system.passed_areas[1].x, 1);
  EXPECT_EQ(system.passed_areas[1].end_x, 2);
  EXPECT_EQ(system.passed_areas[1].end_y, 4);
  EXPECT_EQ(Moves(), "dash_actor hero 2 (1,3) 1\n");
}

// With the focus area at (5,3) a dash of 3, which would end at x 6, stops one cell short at x 4.
// Once the area is unset, the wall at x 13 is what ends the dash of 20.
TEST_F(Movement, ADashStopsBeforeTheFocusAreaOrAWall) {
  act_order.target_area = {5, 3, 6, 4};
  EXPECT_TRUE(Dash(3, 0));
  EXPECT_EQ(At(*player), (horizontal_t<int>{4, 3}));
  EXPECT_EQ(Moves(), "");
  act_order.target_area = act::unset_area;
  EXPECT_TRUE(Dash(20, 0));
  EXPECT_EQ(At(*player), (horizontal_t<int>{12, 3}));
}

// The player lands on (5,3), where the ally stands, so the ally goes one cell against the dash to
// (4,3) and keeps its facing 5. Its step is queued after the player's with the camera flag off,
// and is also noted among the followers.
TEST_F(Movement, AnAllyOnThePlayersNewCellStepsBackAgainstTheDash) {
  ally->has_area_t::area = {5, 3, 6, 4};
  ally->dir = 5;
  EXPECT_TRUE(Dash(2));
  EXPECT_EQ(At(*player), (horizontal_t<int>{5, 3}));
  EXPECT_EQ(At(*ally), (horizontal_t<int>{4, 3}));
  EXPECT_EQ(Moves(),
            "dash_actor hero 2 (5,3) 1\n"
            "dash_actor aide 5 (4,3) 0\n"
            "move aide [5,3,6,4] -> [4,3,5,4]\n");
}

// Stepping back from x 1 would put the ally into the wall at x 0, so it keeps sharing the player's
// cell. The dash still answers true though nothing moved, and no sub-order is queued.
TEST_F(Movement, AnAllyWithoutRoomBehindItStays) {
  // Both stand at the west wall; the focus area holds the player in place.
  player->has_area_t::area = {1, 3, 2, 4};
  ally->has_area_t::area = {1, 3, 2, 4};
  act_order.target_area = {2, 3, 3, 4};
  EXPECT_TRUE(Dash(1));
  EXPECT_EQ(At(*ally), (horizontal_t<int>{1, 3}));
  EXPECT_EQ(Moves(), "");
}

TEST_F(Movement, AHugBoundUserIsRefusedWithItsLine) {
  player->hold = std::make_shared<unit::hug_t>();
  EXPECT_TRUE(Dash(2));
  EXPECT_EQ(At(*player), (horizontal_t<int>{3, 3}));
  bool made = true;
  EXPECT_EQ(Walk(player, 3, &made), nullptr);
  EXPECT_FALSE(made);
  EXPECT_EQ(Moves(),
            "show_log_t<3> \"[80ffff]Hero[] is held and cannot [ff80ff]Dash[]\"\n"
            "show_log_t<3> \"[80ffff]Hero[] is held and cannot [ff80ff][]\"\n");
}

// The plan holds 5 steps and the starting cell (3,3), plus the ally's new cell (4,3), one step
// back from (5,3) to let the player by. Both units still stand where they were afterwards: for the
// party the walk is worked out here but not carried out.
TEST_F(Movement, AWalkPassesAnAllyAndRecordsTheCellItTakes) {
  ally->has_area_t::area = {5, 3, 6, 4};
  logic::get_unit_log(*ally).acted = true;  // it blocks the player's own steps
  bool made = false;
  const std::unique_ptr<logic::follow_up_t> plan = Walk(player, 5, &made);
  ASSERT_TRUE(made);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(Plan(*plan), "plan 5 1 (3,3) " + std::to_string(ally->id) + "@(4,3)");
  EXPECT_EQ(At(*player), (horizontal_t<int>{3, 3}));
  EXPECT_EQ(At(*ally), (horizontal_t<int>{5, 3}));
}

// The enemy holds the very next cell, so not one step is possible. Unlike the ally in the test
// before, it is not passed.
TEST_F(Movement, AWalkBlockedByAnEnemyPlansNothing) {
  auto ogre = MakeEnemy(3, kWalker);
  ogre->has_area_t::area = {4, 3, 5, 4};
  bool made = true;
  EXPECT_EQ(Walk(player, 5, &made), nullptr);
  EXPECT_FALSE(made);
  EXPECT_EQ(At(*player), (horizontal_t<int>{3, 3}));
}

// The plan again names the starting cell, (8,3), but this time the unit itself is left two cells
// on at (10,3). Code that reads the area after before_compute must allow for this difference from
// a party member.
TEST_F(Movement, AWalkerOutsideThePartyKeepsTheCellItsTrialReached) {
  auto ogre = MakeEnemy(3, kWalker);
  ogre->has_area_t::area = {8, 3, 9, 4};
  ogre->dir = 2;
  bool made = false;
  const std::unique_ptr<logic::follow_up_t> plan = Walk(ogre, 2, &made);
  ASSERT_TRUE(made);
  EXPECT_EQ(Plan(*plan), "plan 2 1 (8,3)");
  EXPECT_EQ(At(*ogre), (horizontal_t<int>{10, 3}));
}

// The target covers x 4 and 5 and takes the player's cell as its new left edge, so it then covers
// x 3 and 4. Column 4 is still occupied, hence the player goes to x 5. Each ends up facing the way
// it moved, 2 and 6. The player's move is a dash_actor_t, while the target's is written into its
// subject.
TEST_F(Movement, ASwapWithAWideTargetTakesItsLastColumn) {
  ally->size = 2;
  ally->has_area_t::area = {4, 3, 6, 5};
  EXPECT_EQ(logic::judge_swap(*player, *ally, SkillRow(kSwap, 49).Row(), 0), 0);
  ASSERT_TRUE(Swap(ally));
  EXPECT_EQ(At(*player), (horizontal_t<int>{5, 3}));
  EXPECT_EQ(player->dir, 2);
  EXPECT_EQ(At(*ally), (horizontal_t<int>{3, 3}));
  EXPECT_EQ(ally->dir, 6);
  EXPECT_EQ(act_order.subjects.back().turn_to, 6);
  EXPECT_EQ(act_order.subjects.back().area_after, (h_rect_t<int>{3, 3, 5, 5}));
  EXPECT_EQ(act_order.user.facing, 2);
  EXPECT_EQ(Moves(), "dash_actor hero 2 (5,3) 1\n");
}

// judge_swap answers 0 for a swap that may go ahead and 2 for each refusal here.
TEST_F(Movement, SwapsThatCannotBeAreRefusedAndJudgedTwo) {
  // The wide target's new column would hold a wall.
  std::vector<std::string> rows(7, "#" + std::string(12, '1') + "#");
  rows.front() = rows.back() = std::string(14, '#');
  rows[4][4] = '#';
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, rows));
  ally->size = 2;
  ally->has_area_t::area = {4, 2, 6, 4};
  const info::skillinf_t row = SkillRow(kSwap, 49).Row();
  player->has_area_t::area = {3, 3, 4, 4};
  // From the player's cell (3,3) the target shifts left to x 3..4 and keeps y 2..3, clear of the
  // wall at (4,4).
  EXPECT_EQ(logic::judge_swap(*player, *ally, row, 0), 0);
  player->has_area_t::area = {3, 4, 4, 5};  // below the target's rows: the target moves down onto the wall
  EXPECT_EQ(logic::judge_swap(*player, *ally, row, 0), 2);
  EXPECT_FALSE(Swap(ally));
  EXPECT_EQ(At(*ally), (horizontal_t<int>{4, 2}));
  // Itself, a unit not beside it, a held user.
  EXPECT_EQ(logic::judge_swap(*player, *player, row, 0), 2);
  auto ogre = MakeEnemy(3, kWalker);
  ogre->has_area_t::area = {9, 3, 10, 4};
  EXPECT_EQ(logic::judge_swap(*player, *ogre, row, 0), 2);
  // Directly below the player at (3,4), so the same ogre that was refused at a distance is now
  // accepted. This also makes the later refusal the work of the hold alone.
  ogre->has_area_t::area = {3, 5, 4, 6};
  ally->has_area_t::area = {10, 5, 12, 7};
  EXPECT_EQ(logic::judge_swap(*player, *ogre, row, 0), 0);
  player->hold = std::make_shared<unit::hug_t>();
  EXPECT_EQ(logic::judge_swap(*player, *ogre, row, 0), 2);
}

// With no result recorded beforehand (-1) the retreat writes 1; a result already there, even 0, is
// kept.
TEST_F(Movement, ARetreatRecordsTheResultOnceAndHoldsItsToken) {
  for (const std::int32_t recorded : {-1, 0}) {
    data::reset_latest_result();
    // The record is touched just for the 0 round; the -1 round runs on the state the reset left.
    if (recorded != -1) data::lazy_change(data::game_tables().latest_result).result = recorded;
    act_order.suborders.clear();
    system.retreat_tokens.clear();
    const info::skillinf_t row = SkillRow(kRetreat, 17).Row();
    auto hero = Snap(player);
    auto effect = Effect<logic::retreat_t>(row, *hero);
    EXPECT_TRUE(effect->before_compute({}));
    EXPECT_EQ(data::latest_result().result, recorded == -1 ? 1 : recorded);
    ASSERT_EQ(system.retreat_tokens.size(), 1u);
    EXPECT_FALSE(system.retreat_tokens[0].expired());
    EXPECT_EQ(Moves(), "discard_object_t<7> set\n");
    // The token lives as long as the queued discard_object_t<7>. The effect is still in scope at
    // this point, so the token expiring shows that the effect keeps no hold on it.
    act_order.suborders.clear();
    EXPECT_TRUE(system.retreat_tokens[0].expired());
  }
}

}  // namespace movement_test
