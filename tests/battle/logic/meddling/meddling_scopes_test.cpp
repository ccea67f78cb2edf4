// The treatment scopes of hidden units, the relation rule over sides, neutral and held units,
// and the gathering of hidden units' cells.
#include "battle/logic/meddling/relation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/logic/meddling/meddling_fixture.h"
#include "battle/logic/meddling/reach_tests.h"
#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/stratum/grid.h"

namespace meddling_scopes_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace stratum = tovrane::stratum;
using meddling_test::Cell;
using Scope = logic::meddling_scope_t;

class MeddlingScopes : public meddling_test::MeddlingTest {};

// For relations 0-8 in order, '1' where the relation rule matches.
std::string RelationRow(const unit::unit_t& actor, const unit::unit_t& unit, bool neutral) {
  std::string row;
  // The position in the row is the relation number: "010110100" means that relations 1, 3, 4 and 6
  // match.
  for (std::int32_t relation = 0; relation <= 8; ++relation) {
    row += logic::relation_matches(actor, unit, relation, neutral) ? '1' : '0';
  }
  return row;
}

TEST_F(MeddlingScopes, TheRelationRuleBySideNeutralAndHeld) {
  const auto player = MakePlayer({1, 1});
  const auto ally = MakeAlly(1, unit_test::kAlly, {2, 1});
  const auto enemy = EnemyAt({3, 1});
  const auto held_enemy = EnemyAt({1, 3});
  AddCondition(held_enemy->conditions_for_change(), unit_test::kBound);
  // The held rows below mean something only if the condition really makes this enemy held, so the
  // test stops here otherwise.
  ASSERT_TRUE(held_enemy->is_held());
  // Type 0 puts the unit on no side, where the fixture's default type makes a foe of the player.
  const auto sideless = EnemyAt({2, 3}, unit_test::kEnemy, 0);
  struct Case {
    const char* what;
    // The cases only borrow their units; the shared pointers above keep them alive through the
    // loop.
    const unit::unit_t* actor;
    const unit::unit_t* unit;
    bool neutral;
    const char* row;  // relations 0-8
  };
  // Relation 3 matches in every row. Relation 6 needs a unit that is not neutral and relation 7
  // one that is. Being held takes away relation 8 from a foe ("001101101" becomes "001101100") and
  // relation 1 from a unit of the actor's own side. A unit of no side matches just 3 and 6 until
  // it is judged neutral.
  const std::vector<Case> cases = {
      {"an ally", player.get(), ally.get(), false, "010110100"},
      {"a neutral ally", player.get(), ally.get(), true, "001110010"},
      {"a foe", player.get(), enemy.get(), false, "001101101"},
      {"a foe judged neutral", player.get(), enemy.get(), true, "001110011"},
      {"a held foe", player.get(), held_enemy.get(), false, "001101100"},
      {"a unit of no side", player.get(), sideless.get(), false, "000100100"},
      {"a neutral unit of no side", player.get(), sideless.get(), true, "001110010"},
      {"the held actor itself", held_enemy.get(), held_enemy.get(), false, "000110100"},
      {"a foe of the enemy side", enemy.get(), ally.get(), false, "001101101"},
  };
  for (const Case& c : cases) EXPECT_EQ(RelationRow(*c.actor, *c.unit, c.neutral), c.row) << c.what;
  // Numbers outside 0 to 8 match nothing, even for a foe that would match several relations within
  // the range.
  EXPECT_FALSE(logic::relation_matches(*player, *enemy, 9, false));
  EXPECT_FALSE(logic::relation_matches(*player, *enemy, -1, true));
}

TEST_F(MeddlingScopes, TheMeddlingCheckReadsTheNeutralFlagOfTheRecord) {
  const auto player = MakePlayer({1, 1});
  // The fixture's solid-object record has byte 70 set to 0x02, which makes this ally neutral;
  // unlike in the relation rule above, the caller passes no flag.
  const auto neutral_ally = MakeAlly(1, unit_test::kSolidObject, {2, 1});
  EXPECT_TRUE(logic::is_meddling_unit(*player, *neutral_ally, logic::relation_kind::foes_or_neutral));
  // Being neutral overrides the shared side, so the unit no longer counts among the allies.
  EXPECT_FALSE(logic::is_meddling_unit(*player, *neutral_ally, logic::relation_kind::allies));
  EXPECT_TRUE(logic::is_meddling_unit(*player, *neutral_ally, logic::relation_kind::neutral_only));
}

TEST_F(MeddlingScopes, AHiddenFoeCountsOnlyWhileItsCounterIsHeld) {
  const auto player = MakePlayer({1, 1});
  const auto enemy = EnemyAt({3, 1});
  Conceal(*enemy);
  // The loop includes relation 3, which matches every unit by the rule itself, so the refusal here
  // comes from the concealment.
  for (std::int32_t relation = 0; relation <= 8; ++relation) {
    EXPECT_FALSE(logic::is_meddling_unit(*player, *enemy, relation)) << relation;
  }
  // The counter has to stay in a variable: a temporary would be released at once and the enemy
  // would be hidden again for the checks below.
  const auto counter = enemy->shared_counter();
  EXPECT_TRUE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::foes));
  // Holding the counter only lifts the concealment; the relation must still match.
  EXPECT_FALSE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::allies));
}

TEST_F(MeddlingScopes, AsUsualIsSharedWhileHeldAndRulesAboveOnCells) {
  const auto player = MakePlayer({1, 1});
  const auto enemy = EnemyAt({3, 1});
  Conceal(*enemy);
  // The scope lists cell (1, 3), while the enemy stands on (3, 1).
  const std::shared_ptr<Scope> on_cells = logic::treat_meddling_on_cells({stratum::grid_index({1, 3})});
  EXPECT_FALSE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::foes));  // not on the cells
  std::shared_ptr<Scope> usual = logic::treat_meddling_as_usual();
  EXPECT_EQ(logic::test::meddling_stack_depth(), 2u);
  // Asking again while the as-usual scope is held gives back the same scope, so the depth stays at
  // 2.
  EXPECT_EQ(logic::treat_meddling_as_usual(), usual);
  EXPECT_EQ(logic::test::meddling_stack_depth(), 2u);
  EXPECT_EQ(&logic::current_meddling_scope(), usual.get());
  // The newest scope decides alone: as usual lets the hidden foe count although the cell scope
  // below would refuse it.
  EXPECT_TRUE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::foes));
  // This is the last reference to the shared scope, so letting go removes it from the stack and
  // the cell scope rules again.
  usual.reset();
  EXPECT_EQ(logic::current_meddling_scope().first, logic::IS_MEDDLING_UNIT::ON_CELLS);
  EXPECT_FALSE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::foes));
  EXPECT_EQ(logic::test::meddling_stack_depth(), 1u);
}

TEST_F(MeddlingScopes, AsUsualTwiceKeepsTheStackOneDeep) {
  // On an empty stack the first request creates the scope, and the second one shares it instead of
  // stacking another.
  const std::shared_ptr<Scope> first = logic::treat_meddling_as_usual();
  const std::shared_ptr<Scope> second = logic::treat_meddling_as_usual();
  EXPECT_EQ(first, second);
  EXPECT_EQ(logic::test::meddling_stack_depth(), 1u);
  EXPECT_EQ(first->first, logic::IS_MEDDLING_UNIT::AS_USUAL);
}

TEST_F(MeddlingScopes, OnCellsCountsAHiddenUnitOnlyOnItsCells) {
  const auto player = MakePlayer({1, 1});
  const auto enemy = EnemyAt({3, 1});
  Conceal(*enemy);
  {
    // An empty list covers no cell, so a hidden unit does not count even for the relation that
    // takes in everyone.
    const auto none = logic::treat_meddling_on_cells({});
    EXPECT_FALSE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::everyone));
  }
  // One matching cell is enough: the enemy stands on the second of the two.
  const std::deque<stratum::grid_no> cells = {stratum::grid_index({8, 4}), stratum::grid_index({3, 1})};
  const auto covering = logic::treat_meddling_on_cells(cells);
  EXPECT_TRUE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::foes));
  EXPECT_FALSE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::allies));  // the relation still rules
  // The registration of the data bridge is such a scope, held by its token.
  const auto player_only = logic::treat_meddling_on_cells({});
  // Scopes are not added together. The empty one on top hides the enemy again although the scope
  // beneath still covers its cell.
  EXPECT_FALSE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::foes));
  {
    // The token puts its cells above the empty scope, and when it goes at the end of the block the
    // empty scope decides again.
    const auto token = logic::register_meddling_cells({Cell{3, 1}});
    EXPECT_TRUE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::foes));
  }
  EXPECT_FALSE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::foes));
}

TEST_F(MeddlingScopes, AnIndexPastTheGridIsInsideNoRectangle) {
  const auto player = MakePlayer({1, 1});
  const auto enemy = EnemyAt({3, 1});
  Conceal(*enemy);
  // A unit off the floor stands at the no-point, where an index past the grid converts to.
  static_cast<unit::has_area_t&>(*enemy).area = stratum::unset_rect;
  // One index lies just past the last cell and the other is the no-cell value. Neither may count
  // as the unit's place, although the unit stands at the very point such an index converts to.
  const auto past = logic::treat_meddling_on_cells({static_cast<stratum::grid_no>(stratum::grid_cell_count), stratum::grid_no_none});
  EXPECT_FALSE(logic::is_meddling_unit(*player, *enemy, logic::relation_kind::foes));
}

TEST_F(MeddlingScopes, HiddenUnitsGiveTheirCellsRowByRow) {
  const auto big = EnemyAt({7, 3}, meddling_test::kBigEnemy);
  logic::hidden_cells_request_t request;
  logic::add_hidden_unit_cells(request, *big);
  EXPECT_TRUE(request.cells.empty());  // not hidden
  // The force flag takes in units that are not hidden. The first call added nothing, so the same
  // request can be used again and holds only this unit's cells.
  request.force = true;
  logic::add_hidden_unit_cells(request, *big);
  const std::int32_t w = stratum::grid_width;
  // A cell's index is x + y * width, so the 2 x 2 unit at (7, 3) gives x 7 and 8 of row 3 and then
  // x 7 and 8 of row 4.
  EXPECT_EQ(request.cells, (std::deque<stratum::grid_no>{static_cast<stratum::grid_no>(7 + 3 * w),
                                                         static_cast<stratum::grid_no>(8 + 3 * w),
                                                         static_cast<stratum::grid_no>(7 + 4 * w),
                                                         static_cast<stratum::grid_no>(8 + 4 * w)}));
  // The unit's corner is the last cell of the 10 x 6 floor, so its other three cells, (10, 5), (9,
  // 6) and (10, 6), lie outside.
  const auto edge = EnemyAt({9, 5}, meddling_test::kBigEnemy);
  Conceal(*edge);
  logic::hidden_cells_request_t hidden;
  logic::add_hidden_unit_cells(hidden, *edge);
  // A cell off the floor keeps its place in the list as grid_no_none, so a 2 x 2 unit still gives
  // four entries and readers have to expect that value among them.
  EXPECT_EQ(hidden.cells, (std::deque<stratum::grid_no>{static_cast<stratum::grid_no>(9 + 5 * w), stratum::grid_no_none,
                                                        stratum::grid_no_none, stratum::grid_no_none}));
}

}  // namespace
}  // namespace meddling_scopes_test
