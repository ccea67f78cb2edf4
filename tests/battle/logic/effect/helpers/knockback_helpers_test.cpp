// The knockback's pile-up helpers: the pushed units' order by distance (NaN last), the pile entry
// and the collision record of a pushed unit (with an order-dump golden), the pushed-from areas,
// and the version-stamped insertion into the unit map.
#include "battle/logic/effect/helpers/knockback_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "battle/logic/support/order_dump.h"
#include "battle/unit/unit_fixture.h"
#include "support/golden_text.h"

namespace knockback_helpers_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace unit = tovrane::battle::unit;
using Rect = tovrane::h_rect_t<int>;

// Checks the helpers that sort pushed units, describe each push and register units in the system's
// map. The fixture puts units on exact areas, since distances and dumps depend on them. A push
// yields a pile entry, and a collision record can then be tied to that entry by a weak link; the
// last test builds both from one unit and compares their text with a golden file. The unit map and
// its version number are shared state, so tests of the stamp set the version themselves before
// inserting.
class KnockbackHelpers : public unit_test::UnitTest {
 protected:
  // Make gets only the corner, so the full area is written afterwards; this allows units larger
  // than a cell or off the grid.
  std::shared_ptr<unit_test::TestUnit> UnitAt(const Rect& area, std::int32_t master = unit_test::kPlainUnit) {
    auto made = Make(master, 0, {area.left, area.top});
    // The qualified name reaches the base's field, as plain `area` on a unit is the function
    // called elsewhere in these tests.
    made->has_area_t::area = area;
    // The map shares ownership under the unit's own id. This direct write does not go through
    // versioned_set_insert.
    system.units[made->id] = made;
    return made;
  }
};

// Right and bottom are exclusive: Cell(6, 5) is {6, 5, 7, 6}.
Rect Cell(std::int32_t x, std::int32_t y) { return {x, y, x + 1, y + 1}; }

TEST_F(KnockbackHelpers, PushedUnitsComeNearestFirstFromAnyOrder) {
  // The target's centre is (5, 5); the units stand 1, 2 and 3 cells east of it.
  const auto near = UnitAt(Cell(6, 5));
  const auto middle = UnitAt(Cell(7, 5));
  const auto far = UnitAt(Cell(8, 5));
  std::vector<unit::unit_t*> order = {far.get(), near.get(), middle.get()};
  // next_permutation visits all 3! = 6 orders only when it starts from the sorted one, here sorted
  // by pointer value.
  std::sort(order.begin(), order.end());
  do {
    // A copy is sorted, since the loop needs `order` unchanged to step to the next permutation.
    std::vector<unit::unit_t*> units = order;
    logic::sort_by_centre_distance(units, {5.0f, 5.0f});
    EXPECT_EQ(units, (std::vector<unit::unit_t*>{near.get(), middle.get(), far.get()}));
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(KnockbackHelpers, AUnitOffTheFloorSortsAfterEveryUnitOnIt) {
  // An area of grid_none has no usable distance. NaN compares false with everything, so a plain
  // less-than would not give std::sort a valid order; the helper has to place such units itself.
  const auto off = UnitAt({tovrane::stratum::grid_none, tovrane::stratum::grid_none, tovrane::stratum::grid_none, tovrane::stratum::grid_none});
  const auto far = UnitAt({20, 5, 22, 7});  // a 2 x 2 unit: centre (20.5, 5.5)
  const auto near = UnitAt(Cell(5, 6));
  // The same off-floor unit is entered twice, so two distances without a value are also compared
  // with each other. The other two lie 1 and about 15.5 from the target.
  std::vector<unit::unit_t*> units = {off.get(), far.get(), off.get(), near.get()};
  logic::sort_by_centre_distance(units, {5.0f, 5.0f});
  EXPECT_EQ(units, (std::vector<unit::unit_t*>{near.get(), far.get(), off.get(), off.get()}));
}

TEST_F(KnockbackHelpers, OnlyAUnitWithThePileUpMotionsGetsMotion12) {
  const auto plain = UnitAt(Cell(2, 2));
  const auto moving = UnitAt(Cell(3, 2), unit_test::kEventUnit);  // byte 70 bit 0x20
  EXPECT_EQ(logic::pileup_motion_of(*plain), 0);
  EXPECT_EQ(logic::pileup_motion_of(*moving), logic::pileup_motion_code);
  const std::int32_t facing = 6;
  // The motion code is passed on by the caller: pileup_motion_of gives 0 for a unit without the
  // motions, and push_pileup then leaves the voices empty.
  const auto with = logic::push_pileup(*moving, facing, Cell(3, 2), Cell(4, 2), logic::pileup_motion_of(*moving));
  const auto without = logic::push_pileup(*plain, facing, Cell(2, 2), Cell(3, 2), logic::pileup_motion_of(*plain));
  EXPECT_EQ(with->voices, (std::vector<std::int32_t>{12}));
  EXPECT_TRUE(without->voices.empty());
  // Any non-zero code asks for the one motion 12.
  EXPECT_EQ(logic::push_pileup(*plain, facing, Cell(2, 2), Cell(3, 2), 7)->voices, (std::vector<std::int32_t>{12}));
}

TEST_F(KnockbackHelpers, APileEntryIsTheUnitsViewWithTheGivenAreasAndNothingHungOnIt) {
  const auto pushed = UnitAt(Cell(4, 4));
  const std::int32_t facing = 3;
  const auto entry = logic::push_pileup(*pushed, facing, Cell(4, 4), Cell(5, 5), 0);
  // The caller is the sole owner; neither the unit nor the entry itself keeps a second reference.
  EXPECT_EQ(entry.use_count(), 1);
  EXPECT_EQ(entry->unit, pushed->id);
  EXPECT_EQ(entry->master_record, pushed->info);
  EXPECT_EQ(entry->area_before, Cell(4, 4));
  EXPECT_EQ(entry->area_after, Cell(5, 5));
  EXPECT_EQ(entry->turn_to, 3);
  EXPECT_EQ(entry->pile, nullptr);
  EXPECT_EQ(entry->chain, nullptr);
  EXPECT_EQ(entry->pile_more, nullptr);
  EXPECT_FALSE(entry->shown);
  // The view points at the entry's own base part, so it is valid only as long as this entry is.
  EXPECT_EQ(entry->view, static_cast<act::detail::pre_unit_t*>(entry.get()));
  EXPECT_EQ(entry->travel, 0.0);
  EXPECT_EQ(entry->ratio, 1.0);
  EXPECT_EQ(entry->time, 0.0);
}

// Fixes all of a collision record's inputs except the slot and the two flags, so a test varies
// just what it checks.
std::unique_ptr<logic::collision_record_t> RecordWithFlags(const std::shared_ptr<act::pileup_t>& slot,
                                                           std::uint8_t first, std::uint8_t second) {
  return logic::make_collision_record(slot, tovrane::gameid::UNIT_ID{7}, 10, nullptr, 0x100u, 2,
                                      Cell(1, 1), Cell(2, 1), 40.0, 30.0, 50.0, -10.0, 0, 0, -1, first, second);
}

TEST_F(KnockbackHelpers, TheSecondFlagOfACollisionRecordNegatesTheFirst) {
  // not_first_flag is the opposite of the first input: 0 gives 1 and 1 gives 0.
  EXPECT_EQ(RecordWithFlags(nullptr, 0, 0)->not_first_flag, 1);
  EXPECT_EQ(RecordWithFlags(nullptr, 1, 0)->not_first_flag, 0);
  EXPECT_EQ(RecordWithFlags(nullptr, 1, 1)->second_flag, 1);
}

TEST_F(KnockbackHelpers, AnEmptyChainSlotGivesAnEmptyLinkAndAFullOneAWeakLink) {
  // lock() gives null both for an expired link and for one never set; comparing owners with this
  // empty pointer tells the two apart.
  const std::weak_ptr<act::pileup_t> none;
  const auto unlinked = RecordWithFlags(nullptr, 0, 0);
  // No control block at all: the link orders equal to a never-set weak pointer.
  EXPECT_FALSE(unlinked->link.owner_before(none) || none.owner_before(unlinked->link));
  const auto pushed = UnitAt(Cell(4, 4));
  const auto slot = logic::push_pileup(*pushed, 0, Cell(4, 4), Cell(4, 3), 0);
  const auto linked = RecordWithFlags(slot, 1, 0);
  // The link leads back to the very entry passed in, for as long as the slot's owner keeps it.
  EXPECT_EQ(linked->link.lock(), slot);
  EXPECT_EQ(slot.use_count(), 1);  // the link keeps nothing alive
}

TEST_F(KnockbackHelpers, APushedUnitKeepsTheAreaItWasFirstMetWith) {
  const auto pushed = UnitAt(Cell(4, 4));
  const auto other = UnitAt(Cell(6, 4));
  logic::pushed_units_t chain;
  // The first note wins: the second one, with (5, 4), is dropped and (4, 4) stays.
  chain.note_from_area(*pushed, Cell(4, 4));
  chain.note_from_area(*pushed, Cell(5, 4));
  EXPECT_EQ(chain.from_area(*pushed), Cell(4, 4));
  // A read for a unit never met enters an all-zero area.
  EXPECT_EQ(chain.from_area(*other), (Rect{0, 0, 0, 0}));
  // The read above added the second entry. The note that follows therefore comes too late, so an
  // area has to be noted before it is first read.
  EXPECT_EQ(chain.from_areas.size(), 2u);
  chain.note_from_area(*other, Cell(6, 4));
  EXPECT_EQ(chain.from_area(*other), (Rect{0, 0, 0, 0}));
}

// A version number before an insertion and the one expected after it.
struct VersionCase {
  std::int32_t before;
  std::int32_t after;
};

// The fixture already derives from a gtest Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class VersionedInsert : public KnockbackHelpers, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionedInsert, ANewIdIsInsertedAndTheStampSkipsZero) {
  system.units_version = GetParam().before;
  std::shared_ptr<unit::unit_t> made = Make(unit_test::kPlainUnit);
  // Taken before the insertion empties `made`, to show that the map holds the same object.
  const unit::unit_t* const raw = made.get();
  EXPECT_TRUE(logic::versioned_set_insert(system, 41, made));
  EXPECT_EQ(made, nullptr);  // moved into the map
  EXPECT_EQ(system.units.at(41).get(), raw);
  EXPECT_EQ(system.units_version, GetParam().after);
}

// The stamp is the old version plus one, with 0 passed over: -1 would give 0 and so becomes 1,
// while 0 simply becomes 1. The largest value wraps to the smallest.
INSTANTIATE_TEST_SUITE_P(Stamps, VersionedInsert,
                         ::testing::Values(VersionCase{-1, 1}, VersionCase{7, 8}, VersionCase{0, 1},
                                           VersionCase{std::numeric_limits<std::int32_t>::max(),
                                                       std::numeric_limits<std::int32_t>::min()}));

// A refusal for either reason leaves the map and the version as they were, and the pointer is
// moved from only on success.
TEST_F(KnockbackHelpers, APresentIdOrAnEmptyUnitChangesNothing) {
  const auto present = UnitAt(Cell(1, 1));
  // Set after UnitAt, so the final check sees only what the two refused insertions did.
  system.units_version = 7;
  std::shared_ptr<unit::unit_t> again = Make(unit_test::kPlainUnit);
  EXPECT_FALSE(logic::versioned_set_insert(system, present->id, again));
  EXPECT_NE(again, nullptr);  // still the caller's
  EXPECT_EQ(system.units.at(present->id), present);
  std::shared_ptr<unit::unit_t> empty;
  EXPECT_FALSE(logic::versioned_set_insert(system, 99, empty));
  EXPECT_FALSE(system.units.contains(99));
  EXPECT_EQ(system.units_version, 7);
}

// One line for the pile entry and one for its collision record, every field in order.
std::string DumpPileup(const act::pileup_t& entry) {
  // The golden text depends on this order of fields; adding, dropping or moving one changes the
  // expected file.
  order_dump::line_t line("pileup_t");
  line.num(entry.unit).num(entry.kind).flag(entry.master_record != nullptr).num(entry.display)
      .rect(entry.area_before).rect(entry.area_after).list(entry.voices).num(static_cast<long long>(entry.named.size()))
      .list(entry.voices_more).num(entry.words[0]).num(entry.words[1]).num(entry.words[2]).flag(entry.word_flag)
      .num(entry.turn_to).flag(entry.pile != nullptr).shared(entry.chain).flag(entry.shown)
      .real(entry.travel).real(entry.ratio).real(entry.time).real(entry.impact).flag(entry.pile_more != nullptr);
  return line.str();
}

std::string DumpCollision(const logic::collision_record_t& record) {
  order_dump::line_t line("collision_record_t");
  // The link is dumped as a weak pointer, so writing the record takes no lasting share in the pile
  // entry.
  line.real(record.hp_before).real(record.hp_after).real(record.max_hp).real(record.hp_change).num(record.shown)
      .num(record.query_flag).weak(record.link).num(record.id).num(record.info_id).flag(record.info != nullptr)
      .num(record.side_flags).rect(record.from_area).rect(record.area).num(record.facing).num(record.defeated)
      .num(record.defeat_kind).num(record.first_flag).num(record.not_first_flag).num(record.second_flag);
  return line.str();
}

TEST_F(KnockbackHelpers, APileEntryAndItsRecordDumpAsTheGolden) {
  const auto pushed = UnitAt(Cell(6, 5), unit_test::kEventUnit);
  pushed->dir = 6;
  // The unit's hp matches the 0.5 passed to the record below, which receives its numbers as
  // arguments.
  pushed->set_hp(0.5, false);
  // The unit already stands on its new cell (6, 5), so the old cell (5, 5) is given by hand.
  const auto entry = logic::push_pileup(*pushed, pushed->dir, Cell(5, 5), pushed->area(), logic::pileup_motion_of(*pushed));
  const auto record = logic::make_collision_record(
      entry, static_cast<tovrane::gameid::UNIT_ID>(pushed->id), pushed->info->id(), pushed->info, pushed->type,
      pushed->dir, Cell(5, 5), pushed->area(), 3.0, 0.5, 100.0, -3.0, 1, 1, 0, 0, 0);
  const std::string dump = DumpPileup(*entry) + DumpCollision(*record);
  EXPECT_TRUE(test_support::MatchesGoldenText(dump, "battle/logic/effect/helpers/pileup.txt"));
}

}  // namespace
}  // namespace knockback_helpers_test
