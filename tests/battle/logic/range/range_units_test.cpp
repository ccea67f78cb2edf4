// Ranges of units on a floor: the range cells of a range id, of the unit's attack for a facing
// and over every facing, a linked unit's partner cell, the reach of a unit's skills, and the
// reach and view tests.
#include "battle/logic/range/unit_reach.h"

#include <gtest/gtest.h>

#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/party_fixture.h"

namespace range_units_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using Cell = tovrane::horizontal_t<int>;
using CellList = logic::range_cell_list;
using range_test::RangeWriter;
using test_support::FldRecord;
using test_support::TaggedDocument;

// Master records of this fixture beside the party's.
enum : std::int32_t { kBig = 40, kLongReach = 41, kWideReach = 42 };
// Ranges and skills.
constexpr std::int32_t kPlainAttack = 0x22000001, kLine = 0x22000010, kKnight = 0x22000011;
enum : std::int32_t {
  kLineSkill = 0x10000100,
  kKnightSkill = 0x10000101,
  kAreaSkill = 0x10000102,
  kOwnReachSkill = 0x10000103,
  kFoeLineSkill = 0x10000104,
  kPlainKnightSkill = 0x10000105,
};

// Offset 12 holds the range id. Bit 0x01 of byte 79 is what lets an enemy count the skill, and
// byte 80 carries its range-mode flags; both stay zero unless given, so a plain Skill(id, range)
// adds nothing to an enemy's reach.
FldRecord Skill(std::int32_t id, std::int32_t range, std::uint8_t byte79 = 0, std::uint8_t byte80 = 0) {
  return FldRecord(88).Set(0, id).Set(12, range).Set<std::uint8_t>(79, byte79).Set<std::uint8_t>(80, byte80);
}

class RangeUnits : public unit_test::PartyTest {
 protected:
  // The base SetUp comes first because the tables and the floor are written into what it prepares.
  // The range table is emptied before the new document goes in, so that ranges kept from an
  // earlier test can't answer a lookup here.
  void SetUp() override {
    PartyTest::SetUp();
    logic::test::reset_range_table();
    // Byte 71 sets the two reach records apart: 0x01 gives kLongReach a fixed long reach, and 0x02
    // widens whatever reach kWideReach gets from its skills.
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f), UnitRecord(unit_test::kAlly, 80.0f), UnitRecord(unit_test::kEnemy, 100.0f),
        UnitRecord(kBig, 100.0f).Set(16, 2), UnitRecord(kLongReach, 100.0f).Set<std::uint8_t>(71, 0x01),
        UnitRecord(kWideReach, 100.0f).Set<std::uint8_t>(71, 0x02)}));
    // Pairs that share a range differ only in their flag bytes, so a different reach for
    // kLineSkill and kFoeLineSkill comes from byte 79 alone. The ranges of kAreaSkill and
    // kOwnReachSkill get no entry in the document below.
    WriteTable("btSkill", test_support::Fld1(88, {
        Skill(kLineSkill, kLine), Skill(kKnightSkill, kKnight), Skill(kAreaSkill, 0x220000F7),
        Skill(kOwnReachSkill, 0x22FFFFFF), Skill(kFoeLineSkill, kLine, 0x01),
        Skill(kPlainKnightSkill, kKnight, 0x01, 0x04)}));
    // Drops unit records read earlier, so that the next lookup sees the btUnit table just written,
    // with kBig and the two reach records.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    // Facings takes one list for the straight facings and one for the diagonal ones, and the other
    // facings are turned from these. kLine goes five cells out and kKnight's single cell lies four
    // rows away, which gives the reaches of 5 and 4 expected further down.
    TaggedDocument doc = TaggedDocument::Object();
    { RangeWriter(doc, kPlainAttack).Facings(1, 0x200, {0, -1}, {1, -1}); }
    { RangeWriter(doc, kLine).Facings(1, 0, {0, -1, 0, -2, 0, -3, 0, -4, 0, -5}, {1, -1}); }
    { RangeWriter(doc, kKnight).Shape(1, 0, {1, -4}); }
    range_test::UseDocument(doc);
    // Columns and rows count from zero: room 1 spans x 1 to 3, room 2 spans x 5 to 7, and the one
    // gap between them is the passage cell (4, 2). The tests' coordinates depend on this layout,
    // so moving a wall changes their expected cells.
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "#########",
        "#111#222#",
        "#111.222#",
        "#111#222#",
        "#########",
    }));
  }
  // The range table is shared beyond the fixture, so it is emptied again here; otherwise the next
  // test could read this document's ranges.
  void TearDown() override {
    logic::test::reset_range_table();
    PartyTest::TearDown();
  }

  // As a member it is built before SetUp and destroyed after TearDown, so it spans all the work on
  // the floor.
  test_support::GridGlobalsGuard globals_;
};

// Facings run clockwise from 0, which is up the map. Facing 2 turns {0, -1} to {1, 0}, so (2, 2)
// gives (3, 2); facing 5 turns the diagonal {1, -1} half round to {-1, 1}, which gives (1, 3).
TEST_F(RangeUnits, ARangeIdIsCutForTheUnitWhereItStands) {
  const auto player = MakePlayer({2, 2});
  EXPECT_EQ(logic::range_cells_for(*player, kPlainAttack, nullptr, 0, 2), (CellList{{3, 2}}));
  EXPECT_EQ(logic::range_cells_for(*player, kPlainAttack, nullptr, 0, 5), (CellList{{1, 3}}));
  const auto corner = MakePlayer({1, 1});
  EXPECT_TRUE(logic::range_cells_for(*corner, kPlainAttack, nullptr, 0, 0).empty());  // a wall above
  EXPECT_TRUE(logic::range_cells_for(*player, 0x7777, nullptr, 0, 0).empty());      // no such range
}

TEST_F(RangeUnits, TheAttackRangeIsThePlainAttackWithoutAnAttackSkill) {
  const auto player = MakePlayer({2, 2});
  EXPECT_EQ(logic::reach_cells_for_facing(*player, 0, 4), (CellList{{2, 3}}));
  const CellList all = logic::default_action_reach_cells(*player);
  // One cell for each of the eight facings: (2, 2) is the middle of room 1, so no wall takes a
  // neighbour away.
  EXPECT_EQ(all.size(), 8u);
  // A diagonal neighbour of (2, 2) shares neither its column nor its row, so this fails if a
  // diagonal cell is sorted to the front.
  EXPECT_TRUE(all.front().x == 2 || all.front().y == 2);  // nearest first
}

TEST_F(RangeUnits, AHeldUnitAddsItsHoldersCellUnderBothRules) {
  const auto player = MakePlayer({2, 2});
  const auto ally = MakeAlly(1, unit_test::kAlly, {6, 2});
  // The first argument is the holder and the second the held unit; the checks below rely on that
  // direction.
  unit::start_hold(*player, *ally);
  ASSERT_TRUE(logic::linked_without_record(*ally));
  const tovrane::battle::system_t* battle = &system;
  const logic::offset_list front = {{0, -1}};
  // The partner cell is appended after the unit's own cells. The holder stands four columns away
  // at (2, 2), far outside the offsets, so it is in the list through the link alone.
  const CellList with = logic::range_cells(front, nullptr, battle, *ally, ally->area(), true, 1, 1);
  EXPECT_EQ(with, (CellList{{6, 1}, {2, 2}}));
  // Turning off either the flag or the last number loses the partner cell, so both are needed. The
  // holder in turn doesn't gain the cell of the unit it holds.
  EXPECT_EQ(logic::range_cells(front, nullptr, battle, *ally, ally->area(), true, 1, 0), (CellList{{6, 1}}));
  EXPECT_EQ(logic::range_cells(front, nullptr, battle, *ally, ally->area(), false, 1, 1), (CellList{{6, 1}}));
  EXPECT_EQ(logic::range_cells(front, nullptr, battle, *player, player->area(), true, 1, 1), (CellList{{2, 1}}));
  // A carrier placing the held unit makes its link record active: it no longer counts as linked.
  const auto carrier = std::make_shared<const unit::carrier_t>(unit::carrier_t{4, 2});
  ally->carriers.push_back(carrier);
  EXPECT_FALSE(logic::linked_without_record(*ally));
}

TEST_F(RangeUnits, ReachIsTheWidestSkillRangeAtLeastTheBase) {
  const auto player = MakePlayer({2, 2});
  EXPECT_EQ(logic::unit_reach(*player, {}), 3);
  // An id without a skill record and a skill whose range has no entry are passed over without
  // failing, so kLine's five cells decide the result.
  const std::int32_t line[] = {kLineSkill, 0x7777, kOwnReachSkill};
  EXPECT_EQ(logic::unit_reach(*player, line), 5);
  const std::int32_t knight[] = {kKnightSkill};
  EXPECT_EQ(logic::unit_reach(*player, knight), 4);  // mode 0 for the player
  // Entry 182 replaces the base reach of 3. The unload has to follow Config, so that the next read
  // takes the new value and not one already loaded.
  Config({{182, 1}});
  tovrane::btconfig_unload();
  EXPECT_EQ(logic::unit_reach(*player, {}), 1);
}

TEST_F(RangeUnits, AnEnemyCountsItsFoeSkillsInItsOwnMode) {
  const auto enemy = MakeEnemy(1);
  const std::int32_t skills[] = {kLineSkill, kKnightSkill};
  EXPECT_EQ(logic::unit_reach(*enemy, skills), 3);  // neither is a foe skill
  const std::int32_t foe[] = {kFoeLineSkill};
  EXPECT_EQ(logic::unit_reach(*enemy, foe), 5);
  // This skill carries both flags: 0x01 in byte 79 makes it count for an enemy, and 0x04 in byte
  // 80 picks the mode in which kKnight has its shape.
  const std::int32_t knight[] = {kPlainKnightSkill};
  EXPECT_EQ(logic::unit_reach(*enemy, knight), 4);  // its first range-mode flag: mode 0
  enemy->type = 0x0200;                              // a flagged enemy takes mode 0 anyway
  const std::int32_t plain[] = {kKnightSkill};
  EXPECT_EQ(logic::unit_reach(*enemy, plain), 3);  // still no foe skill
}

TEST_F(RangeUnits, SpecialAreasAndTheUnitsFlagsSetTheReach) {
  const auto player = MakePlayer({2, 2});
  // The area range outweighs the line's 5 with a reach of its own, 10, though the range table has
  // no shape for it.
  const std::int32_t area[] = {kLineSkill, kAreaSkill};
  EXPECT_EQ(logic::unit_reach(*player, area), 10);
  const auto far = Enter<unit::player_unit_t>(Record(kLongReach, unit::type_bits::player, {1, 1}));
  EXPECT_EQ(logic::unit_reach(*far, area), 20);
  // The flag adds to the skill reach instead of replacing it: 5 for the line plus 2 is 7.
  const auto wide = Enter<unit::player_unit_t>(Record(kWideReach, unit::type_bits::player, {1, 1}));
  const std::int32_t line[] = {kLineSkill};
  EXPECT_EQ(logic::unit_reach(*wide, line), 7);
  // Entry 183 is the area reach, 184 the amount the wide flag adds and 185 the long reach. The
  // line on the wide unit therefore becomes 5 + 5 = 10, and the long reach holds even with no
  // skills at all.
  Config({{183, 12}, {184, 5}, {185, 30}});
  tovrane::btconfig_unload();
  EXPECT_EQ(logic::unit_reach(*player, area), 12);
  EXPECT_EQ(logic::unit_reach(*far, {}), 30);
  EXPECT_EQ(logic::unit_reach(*wide, line), 10);
}

TEST_F(RangeUnits, ReachTestsGrowTheUnitsRectangle) {
  const auto player = MakePlayer({2, 2});
  const auto ally = MakeAlly(1, unit_test::kAlly, {4, 2});
  // Rectangles are half-open. The player's columns [2, 3) grown by 1 are [1, 4), which stops short
  // of the ally's column 4; grown by 2 they are [0, 5) and take it in.
  EXPECT_FALSE(logic::rect_in_reach(player.get(), ally.get(), 1, false));
  EXPECT_TRUE(logic::rect_in_reach(player.get(), ally.get(), 2, false));
  // A unit reaches itself even with a negative reach, while another unit doesn't profit from that.
  EXPECT_EQ(logic::rect_in_reach(player.get(), player.get(), -3, false), true);
  EXPECT_FALSE(logic::rect_in_reach(player.get(), ally.get(), -3, false));
  // Following the link, the holder stands for the held unit.
  const auto enemy = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {7, 3}), 1);
  unit::start_hold(*enemy, *ally);
  // The enemy's column is 7. Growing by 2 ends before column 5, growing by 5 ends before column 8.
  // With the last argument false the link is ignored and the ally's own cell counts again.
  EXPECT_FALSE(logic::rect_in_reach(player.get(), ally.get(), 2, true));
  EXPECT_TRUE(logic::rect_in_reach(player.get(), ally.get(), 5, true));
  EXPECT_TRUE(logic::rect_in_reach(player.get(), ally.get(), 2, false));
  // No unit: an empty rectangle at the origin, met where the grown rectangle holds the origin.
  EXPECT_FALSE(logic::rect_in_reach(player.get(), nullptr, 1, false));
  EXPECT_TRUE(logic::rect_in_reach(player.get(), nullptr, 5, false));
  const auto origin = MakePlayer({0, 0});
  // With the null unit first, its empty rectangle is the one that grows: by 0 it stays empty and
  // misses even a unit on the origin, by 1 it covers that cell.
  EXPECT_FALSE(logic::rect_in_reach(nullptr, origin.get(), 0, false));
  EXPECT_TRUE(logic::rect_in_reach(nullptr, origin.get(), 1, false));
}

TEST_F(RangeUnits, AFloorObjectIsInReachWhenItsCellIs) {
  const auto player = MakePlayer({2, 2});
  unit::lower_creation_record_t record;
  record.system = &system;
  record.id = 77;
  record.info = tovrane::info::unitinf_find(unit_test::kHero);
  record.x = 4;
  record.z = 2;
  const auto object = std::make_shared<unit::lower_t>(record);
  EXPECT_FALSE(logic::thing_in_reach(player.get(), object.get(), 1));
  EXPECT_TRUE(logic::thing_in_reach(player.get(), object.get(), 2));
  // The ally is one step away diagonally, which counts as distance 1, the larger of the two axis
  // differences and not their sum.
  const auto ally = MakeAlly(1, unit_test::kAlly, {3, 3});
  EXPECT_TRUE(logic::thing_in_reach(player.get(), ally.get(), 1));
  EXPECT_FALSE(logic::thing_in_reach(player.get(), ally.get(), 0));
}

TEST_F(RangeUnits, AUnitSeesItsRoomOrWithinItsRadius) {
  const auto viewer = MakePlayer({1, 1});
  const auto same_room = MakeAlly(1, unit_test::kAlly, {3, 3});
  const auto other_room = MakeAlly(2, unit_test::kAlly, {5, 1});
  const auto beside = MakeAlly(3, unit_test::kAlly, {2, 1});
  // The first value is the sight radius; the second, when true, switches the room rule off and
  // leaves the radius alone to decide.
  const unit::sight_t room_rule{0, false}, no_room{0, true}, negative{-3, false}, far{4, true};
  EXPECT_TRUE(logic::is_in_view(*viewer, *same_room, 0, room_rule));
  EXPECT_FALSE(logic::is_in_view(*viewer, *same_room, -1, room_rule));  // in a passage: the radius only
  EXPECT_FALSE(logic::is_in_view(*viewer, *same_room, 0, no_room));
  EXPECT_FALSE(logic::is_in_view(*viewer, *other_room, 0, room_rule));
  // The distance from column 1 to column 5 is exactly 4, so the radius includes its edge.
  EXPECT_TRUE(logic::is_in_view(*viewer, *other_room, 0, far));
  EXPECT_FALSE(logic::is_in_view(*viewer, *beside, -1, negative));
  // A negative radius acts like 0: the unit next to the viewer stays unseen, but the viewer still
  // sees itself.
  EXPECT_EQ(logic::is_in_view(*viewer, *beside, -1, negative), logic::is_in_view(*viewer, *beside, -1, {0, false}));
  EXPECT_TRUE(logic::is_in_view(*viewer, *beside, -1, {1, false}));
  EXPECT_TRUE(logic::is_in_view(*viewer, *viewer, -1, negative));
}

}  // namespace
}  // namespace range_units_test
