// The valet's following moves and positioning on the movement fixture's text floor: the trail
// step (a leader standing still, a stacked valet, a target out of reach, the side step round a
// valet ahead and none in a passage), the spread-out step by the player's facing, the chain-trail
// search (six entries per unit, a stay then a step), the keep-away placement, the surroundings
// (no diagonal neighbour in a passage) and the special floors' reach check.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/movement/movement_fixture.h"
#include "battle/logic/npc/valet_turn.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "data/info/floor_records.h"

namespace valet_moves_test {
namespace {

using movement_test::Cell;
namespace logic = movement_test::logic;
namespace unit = movement_test::unit;

class ValetMoves : public movement_test::MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    player = MakePlayer({3, 2});
    player->dir = 2;
  }
  void TearDown() override {
    system.floor_mode.record = nullptr;
    MovementTest::TearDown();
  }
  static std::int32_t Index(Cell c) { return tovrane::stratum::grid_index(c); }
  // The unit acted this turn and stood on the cells, most recent first.
  static void Walked(unit::unit_t& who, std::deque<std::int32_t> trail) {
    logic::log_t& log = logic::get_unit_log(who);
    log.acted = true;
    log.trail = std::move(trail);
  }
  logic::valet_turn_t& Turn(unit::valet_unit_t& valet, std::int32_t move_mode = 0) {
    turn_.emplace(orders, nullptr, valet, *player, logic::npc_turn_inputs_t{.move_mode = move_mode});
    logic::survey_surroundings(*turn_);
    return *turn_;
  }

  std::shared_ptr<unit::player_unit_t> player;
  std::optional<logic::valet_turn_t> turn_;
};

TEST_F(ValetMoves, ALeaderThatStoodStillGivesNoTrailStep) {
  auto valet = MakeAlly(1, unit_test::kAlly, {3, 3});
  logic::get_unit_log(*player).trail = {Index({3, 2}), Index({2, 2})};
  EXPECT_EQ(logic::valet_trail_step(Turn(*valet), *player, false), 0);
  EXPECT_TRUE(orders.empty());
}

TEST_F(ValetMoves, AStackedValetStepsOntoTheLeadersPreviousCell) {
  auto valet = MakeAlly(1, unit_test::kAlly, {3, 2});
  Walked(*player, {Index({3, 2}), Index({2, 2})});
  EXPECT_EQ(logic::valet_trail_step(Turn(*valet), *player, true), -1);
  EXPECT_EQ(At(*valet), (Cell{2, 2}));
  EXPECT_EQ(Moves().size(), 1u);
}

TEST_F(ValetMoves, ATrailOfOneEntryIsTheCellUnderTheValet) {
  auto valet = MakeAlly(1, unit_test::kAlly, {3, 2});
  Walked(*player, {Index({3, 2})});
  EXPECT_EQ(logic::valet_trail_step(Turn(*valet), *player, true), 0);
  EXPECT_EQ(At(*valet), (Cell{3, 2}));
  EXPECT_TRUE(orders.empty());
}

TEST_F(ValetMoves, ATrailTargetTwoCellsAwayGivesNoStep) {
  auto valet = MakeAlly(1, unit_test::kAlly, {1, 2});
  Walked(*player, {Index({3, 2}), Index({3, 3})});
  EXPECT_EQ(logic::valet_trail_step(Turn(*valet), *player, false), 0);
  EXPECT_TRUE(orders.empty());
}

// The valet shares its cell with the valet ahead of it, whose last cell lies toward the player:
// stepping there would cut that valet off from the player, so the valet steps round it; on a tie
// the side dir - k comes first. In a passage it steps straight on.
TEST_F(ValetMoves, SideStepsRoundAValetAheadInARoomButNotInAPassage) {
  struct Case {
    Cell player, start, from, expected;
  };
  for (const Case& c : {Case{{4, 2}, {2, 2}, {3, 2}, {3, 1}}, Case{{11, 2}, {9, 2}, {10, 2}, {10, 2}}}) {
    player->has_area_t::area = {c.player.x, c.player.y, c.player.x + 1, c.player.y + 1};
    auto ahead = MakeAlly(1, unit_test::kAlly, c.start);
    auto valet = MakeAlly(2, unit_test::kAlly, c.start);
    Walked(*ahead, {Index(c.start), Index(c.from)});
    logic::valet_turn_t& turn = Turn(*valet);
    ASSERT_EQ(turn.stacked.size(), 1u);
    EXPECT_EQ(logic::valet_trail_step(turn, *ahead, true), -1);
    EXPECT_EQ(At(*valet), c.expected) << c.start.x;
    system.units.erase(ahead->id);
    system.units.erase(valet->id);
    system.allies.clear();
  }
}

TEST_F(ValetMoves, TheSpreadOutStepFollowsThePlayersFacing) {
  for (const std::int32_t facing : {1, 2, 3, 4}) {
    player->dir = facing;
    auto valet = MakeAlly(1, unit_test::kAlly, {3, 2});
    logic::valet_turn_t& turn = Turn(*valet);
    ASSERT_TRUE(turn.is_stacked());
    EXPECT_TRUE(logic::valet_spread_out_step(turn));
    EXPECT_EQ(valet->dir % 2, facing % 2) << facing;
    system.units.erase(valet->id);
    system.allies.clear();
  }
}

TEST_F(ValetMoves, TheChainTrailSearchTakesSixEntriesPerUnit) {
  for (const std::size_t empty : {5u, 6u}) {
    auto valet = MakeAlly(1, unit_test::kAlly, {1, 2});
    std::deque<std::int32_t> trail(empty, -1);
    trail.push_back(Index({2, 3}));
    Walked(*player, trail);
    const auto found = logic::valet_chain_trail_search(Turn(*valet), false);
    EXPECT_EQ(found, empty == 5 ? logic::trail_search_t::moved : logic::trail_search_t::none) << empty;
    EXPECT_EQ(At(*valet), (empty == 5 ? Cell{2, 3} : Cell{1, 2}));
    system.units.erase(valet->id);
    system.allies.clear();
  }
}

// In a room a cell of a list where the valet stays does not end the list; a later cell of the same
// key still moves it. A list that only stays stops the search.
TEST_F(ValetMoves, InARoomAStayThenAStepStillMoves) {
  player->has_area_t::area = {5, 2, 6, 3};
  EnemyAt({2, 2});
  auto valet = MakeAlly(1, unit_test::kAlly, {1, 2});
  Walked(*player, {Index({2, 2}), Index({3, 3})});
  EXPECT_EQ(logic::valet_chain_trail_search(Turn(*valet), false), logic::trail_search_t::moved);
  EXPECT_NE(At(*valet), (Cell{1, 2}));

  orders.entries.clear();
  valet->has_area_t::area = {1, 2, 2, 3};
  Walked(*player, {Index({2, 2})});
  EXPECT_EQ(logic::valet_chain_trail_search(Turn(*valet), false), logic::trail_search_t::stopped);
  EXPECT_EQ(At(*valet), (Cell{1, 2}));
  EXPECT_TRUE(orders.empty());
}

TEST_F(ValetMoves, InAPassageADiagonalNeighbourIsNotAdjacent) {
  player->has_area_t::area = {10, 1, 11, 2};
  auto valet = MakeAlly(1, unit_test::kAlly, {9, 2});
  EXPECT_TRUE(Turn(*valet).in_corridor);
  EXPECT_FALSE(turn_->adjacent);
  player->has_area_t::area = {4, 1, 5, 2};
  valet->has_area_t::area = {3, 2, 4, 3};
  EXPECT_FALSE(Turn(*valet).in_corridor);
  EXPECT_TRUE(turn_->adjacent);
}

// With the sacrifice mark the valet takes the cell round its leader farthest from the living foe.
TEST_F(ValetMoves, KeepAwayTakesTheCellFarthestFromTheFoes) {
  system.sacrifice_mark = -1;
  EnemyAt({1, 4});
  auto valet = MakeAlly(1, unit_test::kAlly, {2, 2});
  EXPECT_TRUE(logic::valet_placement_step(Turn(*valet)));
  EXPECT_EQ(At(*valet), (Cell{3, 1}));
}

// A valet on its leader's rectangle gets only the stay candidate; in a passage only the straight
// cells in the leader's row or column count.
TEST_F(ValetMoves, KeepAwayStaysOnTheLeadersCellAndInAPassage) {
  system.sacrifice_mark = -1;
  EnemyAt({1, 4});
  auto stacked = MakeAlly(1, unit_test::kAlly, {3, 2});
  EXPECT_FALSE(logic::valet_placement_step(Turn(*stacked)));
  EXPECT_EQ(At(*stacked), (Cell{3, 2}));
  system.units.erase(stacked->id);
  system.allies.clear();

  player->has_area_t::area = {10, 2, 11, 3};
  EnemyAt({7, 1});
  auto valet = MakeAlly(1, unit_test::kAlly, {9, 2});
  logic::valet_turn_t& turn = Turn(*valet);
  ASSERT_TRUE(turn.adjacent);
  EXPECT_FALSE(logic::valet_placement_step(turn));
  EXPECT_EQ(At(*valet), (Cell{9, 2}));
  EXPECT_TRUE(orders.empty());
}

TEST_F(ValetMoves, WithoutFoesTheFirstCandidateAfterTheShuffleWins) {
  auto valet = MakeAlly(1, unit_test::kAlly, {2, 2});
  logic::valet_turn_t& turn = Turn(*valet);
  std::vector<logic::keep_away_candidate_t> only_stay;
  logic::push_step_candidate(only_stay, {2, 2}, 3.4028235e38f, -1);
  EXPECT_FALSE(logic::valet_keep_away_step(turn, only_stay));
  EXPECT_TRUE(orders.empty());
  bool stayed = false;
  bool moved = false;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    valet->has_area_t::area = {2, 2, 3, 3};
    logic::get_ai(*valet).randoms[0] = tovrane::Xorshift::xorshift_t<64>(seed * 0x9E3779B97F4A7C15ull);
    std::vector<logic::keep_away_candidate_t> both;
    logic::push_step_candidate(both, {2, 1}, 3.4028235e38f, 0);
    logic::push_step_candidate(both, {2, 2}, 3.4028235e38f, -1);
    const bool stepped = logic::valet_keep_away_step(turn, both);
    (stepped ? moved : stayed) = true;
    EXPECT_EQ(At(*valet), (stepped ? Cell{2, 1} : Cell{2, 2}));
  }
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(moved);
}

TEST_F(ValetMoves, TheFloorReachCheckNeedsKindThreeInTheFloorId) {
  UsePlainAttackRange();
  auto valet = MakeAlly(1, unit_test::kAlly, {2, 2});
  Grant(*valet, movement_test::kReachGrant);
  EnemyAt({2, 3});
  tovrane::info::floorinf_t floor{};
  system.floor_mode.record = &floor;
  for (const std::int32_t kind : {0, 2, 3, 4}) {
    const std::int32_t id = 0x25000001 | (kind << 16);
    std::memcpy(floor.bytes, &id, sizeof id);
    unit::sight_t sight;
    valet->sight(sight);
    EXPECT_EQ(logic::valet_floor_target_check(*valet, sight), kind == 3) << kind;
  }
}

}  // namespace
}  // namespace valet_moves_test
