// The position snapshot and the units collected after a step: moves, moves undone, repeated
// moves, queued units, units gone, a new unit rebuilding the snapshot, and an order that does
// not follow where the units were allocated.
#include "battle/logic/phase/moved_units.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/logic/effect/helpers/knockback_helpers.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/unit/party_fixture.h"

namespace moved_units_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using cell_t = tovrane::horizontal_t<int>;
using moved_pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;  // (unit id, old cell)

constexpr std::int32_t kWidth = 10;
// Numbers cells row by row, so (2, 3) is 2 + 3 * 10 = 32. The width has to equal the length of the
// floor rows built in SetUp, or the expected cells no longer agree with the snapshot's.
constexpr std::int32_t CellOf(cell_t at) { return at.x + at.y * kWidth; }

// The tests share one course: place enemies, take a snapshot, change areas or queue units, then
// collect and compare the pairs of id and old cell.
class MovedUnitsTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    // The queue of moved units lives outside the battle system and would carry entries from one
    // test into the next, so it is emptied both before and after each test.
    logic::test::reset_moved_units();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##########",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "##########",
    }));
  }
  void TearDown() override {
    logic::test::reset_moved_units();
    PartyTest::TearDown();
  }

  // Registers the enemy through the versioned insert, since refreshing a snapshot relies on
  // units_version to notice a new unit. The map and the returned pointer both own the enemy, so a
  // test must drop both to make it disappear.
  std::shared_ptr<unit::enemy_unit_t> EnemyAt(cell_t at) {
    auto enemy = std::make_shared<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, at), 1);
    std::shared_ptr<unit::unit_t> held = enemy;
    EXPECT_TRUE(logic::versioned_set_insert(system, enemy->id, held));
    return enemy;
  }
  // Writes a one-cell area, with right and bottom exclusive, directly into the member. Nothing is
  // queued by this, so only comparing cells can reveal the move. The qualified name picks the data
  // member, because the unit also has a method called area.
  static void MoveTo(unit::unit_t& unit, cell_t at) { unit.has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1}; }
  // Keeps the order of the collected units, so comparing the pairs checks the order as well.
  static moved_pairs Pairs(const logic::moved_units_t& moved) {
    moved_pairs pairs;
    for (const auto& [id, entry] : moved) pairs.emplace_back(id, entry.old_cell);
    return pairs;
  }
};

TEST_F(MovedUnitsTest, TheSnapshotHoldsEveryUnitInMapOrderWithItsCell) {
  auto a = EnemyAt({2, 2});
  auto b = EnemyAt({5, 3});
  // Off the floor, the plain formula would give -1 + 3 * 10 = 29, which is a real cell in the row
  // above. The snapshot has to store -1 instead.
  MoveTo(*b, {-1, 3});
  const logic::position_snapshot_t snapshot = logic::take_position_snapshot(system);
  EXPECT_EQ(snapshot.version, system.units_version);
  ASSERT_EQ(snapshot.entries.size(), 2u);
  // Entries hold weak pointers, so a snapshot does not keep a unit alive.
  EXPECT_EQ(snapshot.entries[0].unit.lock(), a);
  EXPECT_EQ(snapshot.entries[0].cell, CellOf({2, 2}));
  EXPECT_EQ(snapshot.entries[1].cell, -1);
}

TEST_F(MovedUnitsTest, MovesAreReportedWithTheSnapshotCellOnce) {
  auto back = EnemyAt({2, 2});
  auto twice = EnemyAt({3, 2});
  auto still = EnemyAt({4, 2});
  logic::position_snapshot_t snapshot = logic::take_position_snapshot(system);
  // Only the cells at snapshot and at collection count. This unit ends where it began and is left
  // out, while the next one moves twice and is reported once, from its first cell 23.
  MoveTo(*back, {2, 3});
  MoveTo(*back, {2, 2});
  MoveTo(*twice, {3, 3});
  MoveTo(*twice, {3, 4});
  EXPECT_EQ(Pairs(logic::collect_moved_units(snapshot)), (moved_pairs{{twice->id, CellOf({3, 2})}}));
  // The entry took the new cell: without another move nothing is reported again.
  EXPECT_TRUE(logic::collect_moved_units(snapshot).empty());
  (void)still;
}

TEST_F(MovedUnitsTest, QueuedUnitsJoinOnceAndGoneUnitsAreSkipped) {
  auto moved_and_queued = EnemyAt({2, 2});
  auto queued = EnemyAt({3, 2});
  auto gone = EnemyAt({4, 2});
  logic::position_snapshot_t snapshot = logic::take_position_snapshot(system);
  MoveTo(*moved_and_queued, {2, 3});
  MoveTo(*gone, {4, 3});
  // This unit qualifies twice, by its changed cell and by the queue, yet must appear once. The
  // next never changes cell and is reported only because it was queued, with its present cell 23
  // as the old one.
  logic::queue_moved_unit(*moved_and_queued);
  logic::queue_moved_unit(*queued);
  logic::queue_moved_unit(*gone);
  const std::int32_t gone_id = gone->id;
  // Dropping the map's pointer and then the local one destroys the unit, while the snapshot and
  // the queue still have an entry for it. The collection must skip both.
  system.units.erase(gone_id);
  gone.reset();
  EXPECT_EQ(Pairs(logic::collect_moved_units(snapshot)),
            (moved_pairs{{moved_and_queued->id, CellOf({2, 2})}, {queued->id, CellOf({3, 2})}}));
  // Collecting also empties the queue, so the same request is not served again after the next
  // step.
  EXPECT_TRUE(logic::moved_unit_list().empty());
}

TEST_F(MovedUnitsTest, UnitsQueuedBeforeTheSnapshotAreNotReported) {
  auto unit = EnemyAt({2, 2});
  // The unit is in the snapshot and was queued, but the request is older than the snapshot and its
  // cell has not changed since, so nothing is reported.
  logic::queue_moved_unit(*unit);
  logic::position_snapshot_t snapshot = logic::take_position_snapshot(system);
  EXPECT_TRUE(logic::collect_moved_units(snapshot).empty());
}

TEST_F(MovedUnitsTest, OnlyANewUnitRebuildsTheSnapshot) {
  auto unit = EnemyAt({2, 2});
  logic::position_snapshot_t snapshot = logic::take_position_snapshot(system);
  MoveTo(*unit, {2, 3});
  logic::refresh_position_snapshot(snapshot, system);  // kept: the move stays to be collected
  ASSERT_EQ(snapshot.entries.size(), 1u);
  EXPECT_EQ(snapshot.entries[0].cell, CellOf({2, 2}));
  // The insertion changes units_version, which makes the next refresh rebuild instead of keeping
  // the old entries.
  auto added = EnemyAt({5, 2});
  logic::refresh_position_snapshot(snapshot, system);  // rebuilt at the present cells
  ASSERT_EQ(snapshot.entries.size(), 2u);
  // The rebuild takes the moved cell as the new starting point, so the move from (2, 2) to (2, 3)
  // is no longer reported. Moves that matter have to be collected before a refresh that follows a
  // new unit.
  EXPECT_EQ(snapshot.entries[0].cell, CellOf({2, 3}));
  EXPECT_EQ(snapshot.version, system.units_version);
  EXPECT_TRUE(logic::collect_moved_units(snapshot).empty());
  (void)added;
}

TEST_F(MovedUnitsTest, TheOrderFollowsUnitIdsWhereverTheUnitsWereAllocated) {
  std::vector<std::vector<std::int32_t>> orders;
  for (const bool reversed : {false, true}) {
    system.units.clear();
    std::vector<unit::creation_record_t> records;
    // All records are made before any unit, so the ids follow i in both passes, whatever order the
    // units are allocated in.
    for (int i = 0; i < 6; ++i) records.push_back(Record(unit_test::kEnemy, 0x100, {1 + i, 1}));
    std::vector<std::shared_ptr<unit::unit_t>> units;
    std::vector<std::shared_ptr<int>> spacers;  // shifts where the later units land
    for (int i = 0; i < 6; ++i) {
      // In the second pass the record with the highest id is built and inserted first, which sets
      // allocation and insertion order against id order.
      const unit::creation_record_t& record = records[reversed ? 5 - i : i];
      spacers.push_back(std::make_shared<int>(i));
      std::shared_ptr<unit::unit_t> unit = std::make_shared<unit::enemy_unit_t>(record, 1);
      units.push_back(unit);
      ASSERT_TRUE(logic::versioned_set_insert(system, unit->id, unit));
    }
    logic::position_snapshot_t snapshot = logic::take_position_snapshot(system);
    // Each unit keeps its column and goes from row 1 to row 2, so all six count as moved.
    for (const auto& unit : units) MoveTo(*unit, {unit->area().left, 2});
    std::vector<std::int32_t> order;
    // Ids are taken relative to the first record of the pass, which makes the two passes
    // comparable even if their ids start at different numbers.
    for (const auto& [id, entry] : logic::collect_moved_units(snapshot)) order.push_back(id - records[0].id);
    orders.push_back(order);
  }
  EXPECT_EQ(orders[0], (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(orders[1], orders[0]);
}

}  // namespace
}  // namespace moved_units_test
