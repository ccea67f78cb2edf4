// The target evaluation on a small floor: areas by range kind, the aim rules of the range flags,
// the candidate records by target kind and the draws the aim choice and the random kinds take.
#include "battle/logic/targets/evaluation.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "battle/logic/meddling/meddling_fixture.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/system/effect_range_hook.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "data/random/xorshift_draws.h"
#include "tlib/sys/random.h"

namespace evaluation_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace kinds = tovrane::battle::logic::target_kind;
using meddling_test::Cell;
using Cells = std::vector<Cell>;
using Rect = tovrane::h_rect_t<int>;
using range_test::RangeWriter;
using test_support::TaggedDocument;

// Range ids of the fixture.
enum : std::int32_t {
  // SetUp writes every range id of this list except kMissing. kTrapKind is a unit kind, not a
  // range.
  kCross = 0x22000010,     // the eight neighbours and the own cell, facing-free
  kRowRight = 0x22000011,  // four cells to the right
  kNearest = 0x22000012,   // flag 0x100: aims at the nearest unit (the row to the right)
  kBlocking = 0x22000013,  // flags 0x100 and 0x2
  kLineEnd = 0x22000014,   // flag 0x4000: the row to the right, up to three cells
  // The block leaves out the actor's own cell: from (5, 3), facing right, it covers x 5 to 8 and y
  // 1 to 3 without (5, 3) itself, eleven cells.
  kUpperRight = 0x22000015,  // flag 0x100: a 4 x 3 block up and right
  kSingle = 0x22000016,    // the aim cell alone
  kPair = 0x22000017,      // the cells left and right of the actor
  kUneven = 0x22000018,    // one cell left, two right
  kMissing = 0x22000099,   // no entry
  kTrapKind = 60,          // a floor object's master kind
};

// The ranges live in a table outside the fixture object, so SetUp fills it and TearDown clears it.
// Most tests build a row with Skill and pass it to Evaluate. Expected cells are counted from the
// actor's cell: kRowRight from (1, 4) is (2, 4) to (5, 4).
class Evaluation : public meddling_test::MeddlingTest {
 protected:
  void SetUp() override {
    MeddlingTest::SetUp();
    // Offsets are pairs of x and y from the actor's cell, with y growing downwards, and the number
    // before them holds the range flags. Each writer's scope closes before the next one opens on
    // the same document, and the last one closes before the document is handed to the table.
    TaggedDocument doc = TaggedDocument::Object();
    { RangeWriter(doc, kCross).Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 0, 0, 1, 0, -1, 1, 0, 1, 1, 1}); }
    { RangeWriter(doc, kRowRight).Shape(1, 0, {1, 0, 2, 0, 3, 0, 4, 0}); }
    { RangeWriter(doc, kNearest).Shape(1, 0x100, {1, 0, 2, 0, 3, 0, 4, 0}); }
    { RangeWriter(doc, kBlocking).Shape(1, 0x102, {1, 0, 2, 0, 3, 0, 4, 0}); }
    { RangeWriter(doc, kLineEnd).Shape(1, 0x4000, {1, 0, 2, 0, 3, 0}); }
    { RangeWriter(doc, kUpperRight).Shape(1, 0x100, {0, -2, 1, -2, 2, -2, 3, -2, 0, -1, 1, -1, 2, -1, 3, -1, 1, 0, 2, 0, 3, 0}); }
    { RangeWriter(doc, kSingle).Shape(1, 0, {0, 0}); }
    { RangeWriter(doc, kPair).Shape(1, 0, {-1, 0, 1, 0}); }
    { RangeWriter(doc, kUneven).Shape(1, 0, {-1, 0, 2, 0}); }
    range_test::UseDocument(doc);
  }
  void TearDown() override {
    // The table is cleared here because the base fixture knows nothing of it; otherwise the next
    // test could still find these ranges.
    logic::test::reset_range_table();
    MeddlingTest::TearDown();
  }

  // A skill of the range and target kinds; `relation` is written into byte 84 bits 4-5.
  static logic_test::SkillRow Skill(std::int32_t range, std::int32_t target, std::uint8_t relation = 2) {
    // LayTraps writes its passive row under this same id. Change both together, or the floor
    // object tests no longer find the kind their skill names.
    logic_test::SkillRow row(0x22100001, 2);
    row.Set<std::int32_t>(12, range).Set<std::int32_t>(16, target);
    // The whole byte is written, so relation 2 gives 0x20 and clears bit 7. The tests use 2 for
    // skills that reach foes and 1 for skills that reach the player's own side.
    row.Set<std::uint8_t>(84, static_cast<std::uint8_t>(relation << 4));
    return row;
  }
  // Evaluates without a range override. The generator is seeded from the skill row, so two calls
  // with the same skill start from the same state. The tests that need another seed or an override
  // call evaluate_targets directly.
  logic::evaluation_t Evaluate(const logic_test::SkillRow& skill, unit::unit_t& actor, bool aim_anyway,
                               std::int32_t facing = 2, bool indiscriminate = false) {
    return logic::evaluate_targets(skill.Row(), {}, false, actor, facing, aim_anyway, indiscriminate, false,
                                   logic::xorshift64_init(skill.Row().linked_skill_id()));
  }
  // Rectangles are half open: At({7, 1}) is {7, 1, 8, 2} and covers one cell.
  static Rect At(Cell cell) { return {cell.x, cell.y, cell.x + 1, cell.y + 1}; }
  // Lists the cells row by row, the order in which the evaluation lists an area: {5, 1, 8, 4}
  // gives nine cells, from (5, 1) at index 0 to (7, 3) at index 8. An empty rectangle gives an
  // empty list.
  static Cells CellsOf(const Rect& rect) {
    Cells cells;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) cells.push_back({x, y});
    }
    return cells;
  }
};

TEST_F(Evaluation, ARangeWithoutAnEntryGivesNoAreaAndWithAimAnywayOneRecordOnTheActor) {
  const auto player = MakePlayer({6, 2});
  EnemyAt({7, 2});
  const logic::evaluation_t plain = Evaluate(Skill(kMissing, 0), *player, false);
  EXPECT_TRUE(plain.area.empty());
  EXPECT_TRUE(plain.records.empty());
  // With no area to choose from, the aim falls back to the actor's own cells. The record is kept
  // although it holds no unit, and the enemy on the next cell is not drawn in.
  const logic::evaluation_t anyway = Evaluate(Skill(kMissing, 0), *player, true);
  ASSERT_EQ(anyway.records.size(), 1u);
  EXPECT_EQ(anyway.records[0].area, player->area());
  EXPECT_EQ(anyway.records[0].cells, (Cells{{6, 2}}));
  EXPECT_TRUE(anyway.records[0].units.empty());
}

TEST_F(Evaluation, KindZeroGivesOneRecordPerUnitOfTheArea) {
  const auto player = MakePlayer({6, 2});
  const auto first = EnemyAt({5, 1});
  const auto second = EnemyAt({7, 3});
  MakeAlly(1, unit_test::kAlly, {7, 1});  // not a foe
  // The cross round (6, 2) covers x 5 to 7 and y 1 to 3, so both enemies and the ally lie inside
  // it. Relation 2 drops the ally, which leaves two records, each with the area of its own unit.
  const logic::evaluation_t result = Evaluate(Skill(kCross, 0), *player, false);
  EXPECT_TRUE(result.facing_free);
  ASSERT_EQ(result.records.size(), 2u);
  EXPECT_EQ(result.records[0].area, first->area());
  EXPECT_EQ(result.records[0].cells, (Cells{{5, 1}}));
  EXPECT_EQ(result.records[0].units, logic::area_unit_list{first});
  EXPECT_EQ(result.records[1].area, second->area());
  EXPECT_EQ(result.records[1].units, logic::area_unit_list{second});
}

TEST_F(Evaluation, AHugPairGivesOneRecordWithTheHeldUnitFirst) {
  const auto player = MakePlayer({6, 2});
  const auto holder = EnemyAt({7, 2});
  const auto held = EnemyAt({7, 2});
  // Both ends must point to the same hug: the holder through hold, the held unit through held_by.
  // They share the cell (7, 2), and the evaluation joins them into one record instead of giving
  // one for each.
  holder->hold = std::make_shared<unit::hug_t>();
  holder->hold->holder = holder;
  holder->hold->held = held;
  held->held_by = holder->hold;
  const logic::evaluation_t result = Evaluate(Skill(kCross, 0), *player, false);
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(result.records[0].area, holder->area());
  // The holder was placed first, so the held unit does not lead the list merely by order of
  // creation.
  EXPECT_EQ(result.records[0].units, (logic::area_unit_list{held, holder}));
}

TEST_F(Evaluation, TheOpenFloorWithAndWithoutTheActorsCells) {
  const auto player = MakePlayer({1, 1});
  const logic::evaluation_t with_own = Evaluate(Skill(kinds::every_open_cell, 0), *player, false);
  const logic::evaluation_t without_own = Evaluate(Skill(kinds::open_cells_but_own, 0), *player, false);
  EXPECT_TRUE(with_own.facing_free);
  EXPECT_TRUE(without_own.facing_free);
  EXPECT_EQ(with_own.area.size(), 28u);  // every cell that is not '#'
  EXPECT_EQ(with_own.area.front(), (Cell{1, 1}));
  EXPECT_EQ(without_own.area.size(), 27u);
  // The player's cell (1, 1) is the first open cell in row order. Without it the count falls from
  // 28 to 27 and the list starts at (2, 1).
  EXPECT_EQ(without_own.area.front(), (Cell{2, 1}));
}

TEST_F(Evaluation, ANearestUnitRangeWithOnlyHiddenUnitsAimsAtTheFarthestCell) {
  const auto player = MakePlayer({1, 4});
  Conceal(*EnemyAt({3, 4}));
  const logic::evaluation_t result = Evaluate(Skill(kNearest, 0), *player, true);
  EXPECT_TRUE(result.aims_unit);
  ASSERT_EQ(result.records.size(), 1u);
  // The row covers (2, 4) to (5, 4). The concealed enemy on (3, 4) neither draws the aim nor
  // enters the record, yet aims_unit stays true.
  EXPECT_EQ(result.records[0].area, At({5, 4}));
  EXPECT_TRUE(result.records[0].units.empty());
}

TEST_F(Evaluation, ABlockingRangeStopsAtAnAllyOfAFoeOnlySkill) {
  const auto player = MakePlayer({1, 4});
  const auto ally = MakeAlly(1, unit_test::kAlly, {2, 4});
  EnemyAt({4, 4});
  const logic::evaluation_t result = Evaluate(Skill(kBlocking, kSingle), *player, true);
  ASSERT_EQ(result.records.size(), 1u);
  // The ally on (2, 4) is the first unit of the row and stops it, so the enemy on (4, 4) is never
  // reached. The ally becomes the aim but is no foe, so the record's unit list stays empty.
  EXPECT_EQ(result.records[0].area, ally->area());  // the fixed aim on the ally
  EXPECT_TRUE(result.records[0].units.empty());
  // Without the stop flag the enemy beyond is the aim.
  const logic::evaluation_t open = Evaluate(Skill(kNearest, kSingle), *player, true);
  ASSERT_EQ(open.records.size(), 1u);
  EXPECT_EQ(open.records[0].area, At({4, 4}));
}

TEST_F(Evaluation, AOneCellActorAimsAtTheFirstCellOfABigUnitOnItsFacingLine) {
  const auto player = MakePlayer({5, 3});
  const auto big = EnemyAt({7, 1}, meddling_test::kBigEnemy);
  // The numbers below depend on this 2 x 2 footprint, so it is checked before anything is
  // evaluated.
  ASSERT_EQ(big->area(), (Rect{7, 1, 9, 3}));
  const logic::evaluation_t diagonal = Evaluate(Skill(kUpperRight, 0), *player, false, 1);
  ASSERT_EQ(diagonal.records.size(), 1u);
  EXPECT_EQ(diagonal.records[0].area, At({7, 1}));  // (6, 2), then (7, 1)
  // Facing right, the line misses: the unit's cell nearest the actor's centre.
  const logic::evaluation_t missed = Evaluate(Skill(kUpperRight, 0), *player, false, 2);
  ASSERT_EQ(missed.records.size(), 1u);
  // The line to the right runs along y = 3, below the unit. Measured between cell centres from
  // (5.5, 3.5), the squared distance is 5 to (7, 2), 8 to (7, 1) and 10 to (8, 2), so (7, 2) wins.
  EXPECT_EQ(missed.records[0].area, At({7, 2}));
}

TEST_F(Evaluation, ALineRangeEndsAtItsLastOpenCellAndKeepsNoneWhenTheNearestIsClosed) {
  const auto walker = MakePlayer({1, 4});
  const logic::evaluation_t open = Evaluate(Skill(kLineEnd, 0), *walker, true);
  EXPECT_TRUE(open.aims_line_end);
  // The line covers (2, 4), (3, 4) and (4, 4), all open, and only the last of them remains as the
  // area.
  EXPECT_EQ(open.area, (Cells{{4, 4}}));
  ASSERT_EQ(open.records.size(), 1u);
  EXPECT_EQ(open.records[0].area, At({4, 4}));
  // The first player leaves the unit map so that the second case again has a single player on the
  // floor.
  system.units.erase(walker->id);

  const auto blocked = MakePlayer({3, 1});  // (4, 1) is a wall
  const logic::evaluation_t closed = Evaluate(Skill(kLineEnd, 0), *blocked, true);
  EXPECT_TRUE(closed.aims_line_end);
  // The wall on the nearest cell ends the line at once, and cells beyond it are not tried. With
  // aim anyway the record then falls back to the actor's own cell.
  EXPECT_TRUE(closed.area.empty());
  ASSERT_EQ(closed.records.size(), 1u);
  EXPECT_EQ(closed.records[0].area, blocked->area());
}

TEST_F(Evaluation, ComputerControlledUnitsAimingAlongRaysLoseWallsAndCellsBehindThem) {
  // From (1, 2) to the right: (2, 2) and (4, 2) are walls, (3, 2) and (5, 2) lie behind them.
  const auto enemy = EnemyAt({1, 2});
  // The very first cell of the row is a wall, so it goes together with the three cells behind it
  // and nothing is left.
  EXPECT_TRUE(Evaluate(Skill(kRowRight, 0), *enemy, false).area.empty());
  system.units.erase(enemy->id);
  const auto player = MakePlayer({1, 2});
  // The same skill from the same cell keeps all four cells for the player, walls included: the
  // screening depends on who controls the actor, not on the range.
  EXPECT_EQ(Evaluate(Skill(kRowRight, 0), *player, false).area.size(), 4u);
}

TEST_F(Evaluation, FloorObjectRangeWithoutMatchingObjectsLeavesNoArea) {
  const auto player = MakePlayer({1, 1});
  const logic::evaluation_t result = Evaluate(Skill(kinds::floor_objects, 0), *player, false);
  // No object was found, so facing_free stays false. The same range kind reports true once it has
  // objects to aim at.
  EXPECT_FALSE(result.facing_free);
  EXPECT_TRUE(result.area.empty());
}

// Adds traps to the base fixture. LayTraps has to run before the evaluation, and it replaces the
// unit table, so the tests call it before they make their units.
class FloorObjectEvaluation : public Evaluation {
 protected:
  // Traps of one kind on the cells; the skill's own passive rows name that kind.
  void LayTraps(std::initializer_list<Cell> cells) {
    // The old rows are dropped before the new table is written, so that the lookup of kTrapKind
    // further down finds its row.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    // The new table takes the place of the old one, so the hero and the enemy need rows here too;
    // the tests still create both after laying the traps.
    WriteTable("btUnit", test_support::Fld1(76, {UnitRecord(unit_test::kHero, 100.0f), UnitRecord(unit_test::kEnemy, 100.0f),
                                                 test_support::FldRecord(76).Set(0, kTrapKind).Set(12, 3)}));
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    // The row carries the id that Skill gives its rows and holds kTrapKind at offset 20. This is
    // how the skill names the object kind it looks for.
    WriteTable("btPassive", test_support::Fld1(48, {test_support::FldRecord(48).Set(0, 0x22100001).Set(16, 0)
                                                        .Set(20, kTrapKind).Set(24, 1)}));
    // Each trap takes its id from the system's shared counter, and the cell's y goes into the
    // record's z. If the floor refuses a trap, the assertion fails the test and leaves this helper
    // with the remaining traps unlaid.
    for (const Cell at : cells) {
      unit::lower_creation_record_t record;
      record.system = &system;
      record.id = unit::allocate_object_id(system.shared_counter);
      record.info = tovrane::info::unitinf_find(kTrapKind);
      record.x = at.x;
      record.z = at.y;
      ASSERT_TRUE(system.cells.add(std::make_shared<unit::ltrap_t>(record)));
    }
  }
};

TEST_F(FloorObjectEvaluation, TheRangeAimsAtTheTruncatedMeanOfItsObjects) {
  LayTraps({{1, 1}, {3, 1}, {3, 4}});
  const auto player = MakePlayer({6, 2});
  logic_test::SkillRow skill = Skill(kinds::floor_objects, 0);
  // Here the range is the object kind and bit 3 of byte 78 is set; the next test, where the target
  // is the object kind, sets bit 2.
  skill.Bit(78, 3);
  const logic::evaluation_t result = Evaluate(skill, *player, false);
  // Points (1.5, 1.5), (3.5, 1.5), (3.5, 4.5): the mean (2.83, 2.5) truncates to (2, 2).
  EXPECT_TRUE(result.facing_free);
  // No trap lies on (2, 2), and that cell is a wall: the mean is used as it comes, without a check
  // against the floor.
  EXPECT_EQ(result.area, (Cells{{2, 2}}));
}

TEST_F(FloorObjectEvaluation, TheTargetKindKeepsTheCellsOfItsObjects) {
  LayTraps({{7, 2}, {8, 2}});
  const auto player = MakePlayer({6, 2});
  const auto foe = EnemyAt({7, 2});
  logic_test::SkillRow skill = Skill(kCross, kinds::floor_objects);
  skill.Bit(78, 2);
  const logic::evaluation_t result = Evaluate(skill, *player, false);
  // The target kind gives one record of the object cells inside the area, with the units standing
  // on them, rather than one record per unit.
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(result.records[0].cells, (Cells{{7, 2}}));  // (8, 2) lies outside the cross
  EXPECT_EQ(result.records[0].units, logic::area_unit_list{foe});
}

TEST_F(FloorObjectEvaluation, AnEffectsRangeLiesAroundItsOriginNarrowedToTheObjectKinds) {
  LayTraps({{3, 1}, {5, 1}, {3, 2}});
  const Rect origin{1, 1, 2, 2};
  // An empty kind list means no narrowing, and the wall on (4, 1) stays in the result.
  EXPECT_EQ(logic::effect_range_cells(&system, kRowRight, 1, 2, origin, {}), (Cells{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  // The trap on (3, 2) has the right kind but lies one row below the range, so it adds no cell.
  EXPECT_EQ(logic::effect_range_cells(&system, kRowRight, 1, 2, origin, {kTrapKind}), (Cells{{3, 1}, {5, 1}}));
  // A list that matches no object empties the result, unlike the empty list above, which keeps the
  // whole range.
  EXPECT_TRUE(logic::effect_range_cells(&system, kRowRight, 1, 2, origin, {kTrapKind + 1}).empty());
  EXPECT_TRUE(logic::effect_range_cells(nullptr, kRowRight, 1, 2, origin, {kTrapKind}).empty());
  EXPECT_TRUE(logic::effect_range_cells(&system, 0x22000999, 1, 2, origin, {}).empty());  // not in the table
  // Without a direction the facing-free shape; the battle system installs the function for the act playback.
  EXPECT_EQ(logic::effect_range_cells(&system, kSingle, 1, 8, origin, {}), (Cells{{1, 1}}));
  const tovrane::battle::effect_range_cells_t& hook = tovrane::battle::effect_range_cells_hook();
  // The hook is checked before it is called, since without an installed function there is nothing
  // to run.
  ASSERT_TRUE(hook);
  EXPECT_EQ(hook(&system, kRowRight, 1, 2, origin, {kTrapKind}), (Cells{{3, 1}, {5, 1}}));
}

TEST_F(Evaluation, EqualDistancesPickByTheGlobalGeneratorAndAUniqueNearestDrawsNothing) {
  const auto player = MakePlayer({2, 4});
  ::global_xorshift128() = {1, 2, 3, 4};
  ::xorshift128_t copy = ::global_xorshift128();
  // (1, 4) and (3, 4) are both one cell away. The copy takes a single step from the same state and
  // its value modulo 2 gives the expected choice, so the test needs no fixed answer.
  const std::uint32_t pick = ::xorshift128_step(copy) % 2;
  const logic::evaluation_t tied = Evaluate(Skill(kPair, 0), *player, true);
  ASSERT_EQ(tied.records.size(), 1u);
  EXPECT_EQ(tied.records[0].area, At(pick == 0 ? Cell{1, 4} : Cell{3, 4}));
  // Matching x and w show that the evaluation advanced the global generator by exactly one step:
  // after two steps x would hold 3 instead of 2.
  EXPECT_EQ(::global_xorshift128().x, copy.x);
  EXPECT_EQ(::global_xorshift128().w, copy.w);

  // kUneven reaches (1, 4) at distance one and (4, 4) at distance two. Nothing is tied, so the
  // state must stay as the first half left it.
  const ::xorshift128_t before = ::global_xorshift128();
  const logic::evaluation_t unique = Evaluate(Skill(kUneven, 0), *player, true);
  ASSERT_EQ(unique.records.size(), 1u);
  EXPECT_EQ(unique.records[0].area, At({1, 4}));
  EXPECT_EQ(::global_xorshift128().w, before.w);
}

TEST_F(Evaluation, TheSidedRandomKindNarrowsToSidedUnitsFirstThenToAnyUnit) {
  const auto player = MakePlayer({6, 2});
  const auto neutral = EnemyAt({5, 1}, unit_test::kSolidObject);
  const auto foe = EnemyAt({7, 3});
  const logic::evaluation_t sided = Evaluate(Skill(kCross, kinds::random_side_cell), *player, false);
  // Only the foe counts as a sided unit, so a single cell is left to draw from and the result does
  // not depend on the seed.
  EXPECT_EQ(sided.area, (Cells{{7, 3}}));
  ASSERT_EQ(sided.records.size(), 1u);
  EXPECT_EQ(sided.records[0].area, At({7, 3}));
  EXPECT_EQ(sided.records[0].units, logic::area_unit_list{foe});
  // With the foe gone no sided unit is left in the cross, and the neutral object's cell becomes
  // the only candidate.
  system.units.erase(foe->id);
  const logic::evaluation_t neutral_only = Evaluate(Skill(kCross, kinds::random_side_cell), *player, false);
  EXPECT_EQ(neutral_only.area, (Cells{{5, 1}}));
}

TEST_F(Evaluation, TheRandomKindPicksWithTheSpecsGeneratorOnly) {
  const auto player = MakePlayer({6, 2});
  const logic_test::SkillRow skill = Skill(kCross, kinds::random_cell);
  const logic::target_spec_t spec = logic::xorshift64_init(kinds::random_cell);
  tovrane::Xorshift::xorshift_t<64> copy = spec.rng;
  // The copy repeats the draw of the evaluation: four values are discarded, then one number below
  // 9, the cell count of the cross, is taken as an index. Changing either number in the evaluation
  // changes the expected cell.
  copy.discard(4);
  const std::uint32_t i = tovrane::Xorshift::xorshift64_below(copy, 9);
  // The index only fits if this list has the area's own order, row by row.
  const Cells area = CellsOf({5, 1, 8, 4});
  ::global_xorshift128() = {5, 6, 7, 8};
  const logic::evaluation_t first = logic::evaluate_targets(skill.Row(), {}, false, *player, 2, false, false, false, spec);
  EXPECT_EQ(first.area, Cells{area[i]});
  EXPECT_EQ(::global_xorshift128().w, 8u);  // the global generator did not move
  // The caller's spec is not advanced by the first call, so the same spec picks the same cell
  // again.
  const logic::evaluation_t again = logic::evaluate_targets(skill.Row(), {}, false, *player, 2, false, false, false, spec);
  EXPECT_EQ(again.area, first.area);
}

TEST_F(Evaluation, AroundTheChainReachesPastTheGridEdge) {
  const auto player = MakePlayer({6, 2});
  MakeAlly(1, unit_test::kAlly, {0, 1});
  const logic::evaluation_t result = Evaluate(Skill(kinds::chain_cells, kinds::around_chain, 1), *player, false);
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(result.area.size(), 9u);
  // The size, the first and the last cell fit the 3 x 3 block round the ally on (0, 1): x -1 to 1,
  // y 0 to 2. Cells with x = -1 are kept although they lie off the grid, so code that indexes the
  // grid by an area cell must check it first.
  EXPECT_EQ(result.area.front(), (Cell{-1, 0}));
  EXPECT_EQ(result.area.back(), (Cell{1, 2}));
}

TEST_F(Evaluation, TheAimedUnitsKindKeepsOnlyTheUnitOnTheAim) {
  const auto player = MakePlayer({1, 4});
  const auto near = EnemyAt({3, 4});
  const auto far = EnemyAt({4, 4});
  // Both enemies stand in the row from (1, 4). The nearest, on (3, 4), is the aim, and this kind
  // drops the other; kind 0 below gives each its own record.
  const logic::evaluation_t aimed = Evaluate(Skill(kNearest, kinds::aimed_units), *player, false);
  ASSERT_EQ(aimed.records.size(), 1u);
  EXPECT_EQ(aimed.records[0].area, At({3, 4}));
  EXPECT_EQ(aimed.records[0].units, logic::area_unit_list{near});
  const logic::evaluation_t every = Evaluate(Skill(kNearest, 0), *player, false);
  ASSERT_EQ(every.records.size(), 2u);
  EXPECT_EQ(every.records[1].units, logic::area_unit_list{far});
}

TEST_F(Evaluation, AroundTheChainTheSkillMayLeaveThePlayerOut) {
  const auto player = MakePlayer({6, 2});
  const auto ally = MakeAlly(1, unit_test::kAlly, {5, 1});
  // Relation 1 selects the player's own side. The player's cell (6, 2) is a corner of the 3 x 3
  // block round the ally on (5, 1).
  logic_test::SkillRow skill = Skill(kinds::chain_cells, kinds::around_chain, 1);
  const logic::evaluation_t with_player = Evaluate(skill, *player, false);
  ASSERT_EQ(with_player.records.size(), 1u);
  EXPECT_EQ(with_player.records[0].units, (logic::area_unit_list{player, ally}));
  // Bit can only set a bit, not clear it, so the evaluation with the player has to come first.
  skill.Bit(72, 1);
  const logic::evaluation_t without_player = Evaluate(skill, *player, false);
  ASSERT_EQ(without_player.records.size(), 1u);
  EXPECT_EQ(without_player.records[0].units, logic::area_unit_list{ally});
}

TEST_F(Evaluation, AShapeReachingAUnitOffItsAimCellCountsOnlyWithAimAnyway) {
  const auto player = MakePlayer({1, 4});
  const auto foe = EnemyAt({4, 4});
  // Aim cells (2, 4) .. (5, 4); the pair shape of (3, 4) and (5, 4) reaches the foe on (4, 4).
  // The shape of (4, 4) itself misses it, so without aim anyway no aim cell counts.
  const logic::evaluation_t strict = Evaluate(Skill(kRowRight, kPair), *player, false);
  EXPECT_TRUE(strict.records.empty());
  const logic::evaluation_t anyway = Evaluate(Skill(kRowRight, kPair), *player, true);
  // Aim anyway does not keep every aim cell: the shapes of (2, 4) and (4, 4) miss the foe and give
  // no record. The same foe appears in both remaining records, so units may repeat across records.
  EXPECT_EQ(anyway.records.size(), 2u);  // (3, 4) and (5, 4) reach the foe
  for (const auto& record : anyway.records) EXPECT_EQ(record.units, logic::area_unit_list{foe});
}

TEST_F(Evaluation, TheShortFormsReadTheRandomAndObjectKindsAsTheWholeArea) {
  // A caller that only asks what a skill could reach must not depend on a draw, so these kinds are
  // read as the whole area; every_unit below passes through unchanged.
  for (const std::int32_t kind : {0, kinds::random_cell, kinds::random_side_cell, kinds::floor_objects}) {
    EXPECT_EQ(logic::evaluated_target_kind(Skill(kCross, kind).Row()), kinds::every_open_cell) << kind;
  }
  EXPECT_EQ(logic::evaluated_target_kind(Skill(kCross, kinds::every_unit).Row()), kinds::every_unit);
  const auto player = MakePlayer({6, 2});
  const auto foe = EnemyAt({7, 2});
  const logic::evaluation_t result = logic::evaluate_skill_targets(Skill(kCross, kinds::random_cell).Row(), *player, 2);
  ASSERT_EQ(result.records.size(), 1u);
  // One record holds all nine cells of the cross, where the full evaluation of the same random
  // kind would narrow them to one.
  EXPECT_EQ(result.records[0].cells.size(), 9u);
  EXPECT_EQ(result.records[0].units, logic::area_unit_list{foe});
}

}  // namespace
}  // namespace evaluation_test
