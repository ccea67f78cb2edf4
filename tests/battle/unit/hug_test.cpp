// Holds between units: the direction and release cell, ending earlier holds, the displayed area
// of carried units, and the hold's backup and relink after a restore.
#include "battle/unit/hug.h"

#include <gtest/gtest.h>

#include "battle/unit/unit_fixture.h"
#include "data/tagged_documents.h"

namespace unit_test {
namespace {

// A hold is one shared hug_t: the holder keeps it in hold, and the held unit refers back to it
// weakly through held_by. The tests start a hold, change its stored cells by hand where a move is
// needed, and check where the held unit would be released and which links remain. HoldBackup
// builds on this by writing units and restoring them, after which the hold has ids but no partner
// until it is relinked.
class Holds : public UnitTest {
 protected:
  std::shared_ptr<TestUnit> Add(tovrane::horizontal_t<int> at) {
    auto unit = Make(kPlainUnit, 0x100, at);
    // The map shares ownership with the caller, so a test that wants a unit gone has to erase it
    // here and reset its own pointer too.
    system.units[unit->id] = unit;
    return unit;
  }
};

TEST_F(Holds, AHolderThatHasNotMovedReleasesAtTheDisplayedStartCell) {
  const auto holder = Add({3, 4});
  const auto held = Add({9, 9});
  // The carrier shows the held unit at (4, 4) although it stands on (9, 9). The unit's list does
  // not keep the carrier alive, so this local has to.
  const auto carrier = std::make_shared<const carrier_t>(carrier_t{4, 4});
  held->carriers.push_back(carrier);
  const hold_facing_t started = start_hold_facing(*holder, *held);
  EXPECT_EQ(started.hold->dir, 2);  // the held unit is shown to the right
  // Directions count clockwise from 0 for up, so 6 is left, the way back from the held unit to the
  // holder.
  EXPECT_EQ(started.facing, 6);
  EXPECT_EQ(held->lock_held_by(), started.hold);
  // end_hold clears both ends of the link, the holder's hold and the held unit's held_by, and
  // reports the two units with the release cell.
  const hold_end_t ended = end_hold(holder->hold);
  EXPECT_EQ(ended.x, 4);
  EXPECT_EQ(ended.z, 4);
  EXPECT_EQ(ended.holder, holder);
  EXPECT_EQ(ended.held, held);
  EXPECT_EQ(holder->hold, nullptr);
  EXPECT_TRUE(held->held_by.expired());
}

TEST_F(Holds, AHolderThatMovedReleasesBesideItsNewCellOnTheDirSide) {
  const auto holder = Add({3, 4});
  const auto held = Add({3, 3});  // above: direction 0
  const std::shared_ptr<hug_t> hold = start_hold(*holder, *held);
  EXPECT_EQ(hold->dir, 0);
  // Moves the holder in the hold's own copy of its cell; the unit itself stays at (3, 4). The
  // start cell no longer matches, so the release cell is taken from the new cell and the
  // direction: (4, 4) one step up is (4, 3).
  hold->holder_x = 4;
  EXPECT_EQ(release_cell(*hold), (tovrane::horizontal_t<int>{4, 3}));
  EXPECT_EQ(held_area(*hold), (tovrane::h_rect_t<int>{4, 3, 5, 4}));
  const hold_end_t ended = end_hold(holder->hold);
  EXPECT_EQ(ended.x, 4);
  EXPECT_EQ(ended.z, 3);
}

TEST_F(Holds, EqualCentresGiveDirectionZero) {
  const auto holder = Add({5, 5});
  const auto held = Add({5, 5});
  // There is no offset to take an angle from. The answer is also the value for straight up, so dir
  // alone does not tell the two apart.
  EXPECT_EQ(start_hold(*holder, *held)->dir, 0);
}

TEST_F(Holds, DiagonalsRoundToTheirDirection) {
  const auto holder = Add({5, 5});
  // z grows downwards, so (6, 6) is down and to the right of (5, 5). The same holder is used
  // again, so each later call also ends the hold before it.
  EXPECT_EQ(start_hold(*holder, *Add({6, 6}))->dir, 3);
  EXPECT_EQ(start_hold(*holder, *Add({4, 6}))->dir, 5);
  EXPECT_EQ(start_hold(*holder, *Add({4, 4}))->dir, 7);
}

TEST_F(Holds, HoldingASecondUnitEndsTheFirstHold) {
  const auto holder = Add({3, 4});
  const auto first = Add({4, 4});
  const auto second = Add({2, 4});
  start_hold(*holder, *first);
  // Starting the second hold must clear the first unit's held_by, or two units would point to one
  // holder.
  const std::shared_ptr<hug_t> hold = start_hold(*holder, *second);
  EXPECT_TRUE(first->held_by.expired());
  EXPECT_EQ(second->lock_held_by(), hold);
  EXPECT_EQ(hold->dir, 6);
}

TEST_F(Holds, AHoldWhoseHeldUnitIsGoneEndsWithZeros) {
  const auto holder = Add({3, 4});
  auto held = Add({4, 4});
  start_hold(*holder, *held);
  system.units.erase(held->id);
  held.reset();
  // Destroying the held unit has already emptied holder->hold, as the next test shows, so this
  // call gets an empty hold. It answers with zero cells and no units, not even the holder that is
  // still alive.
  const hold_end_t ended = end_hold(holder->hold);
  EXPECT_EQ(ended.x, 0);
  EXPECT_EQ(ended.held, nullptr);
  EXPECT_EQ(ended.holder, nullptr);
  EXPECT_EQ(holder->hold, nullptr);
  EXPECT_EQ(end_hold(holder->hold).holder, nullptr);
}

TEST_F(Holds, AHeldUnitThatEndsEndsTheHold) {
  const auto holder = Add({3, 4});
  auto held = Add({4, 4});
  start_hold(*holder, *held);
  system.units.erase(held->id);
  held.reset();
  // No end_hold was called: the hold goes away with the held unit itself.
  EXPECT_EQ(holder->hold, nullptr);
  tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  holder->write(writer);
  const data_test::bytes document = tovrane::value_writer_take(writer);
  EXPECT_EQ(data_test::parse_document(document).find("hug2"), nullptr) << "a backup keeps no gone unit's id";
}

TEST_F(Holds, TheDisplayedAreaFollowsTheLastLiveCarrier) {
  const auto unit = Add({3, 4});
  const auto early = std::make_shared<const carrier_t>(carrier_t{7, 8});
  auto late = std::make_shared<const carrier_t>(carrier_t{1, 2});
  unit->carriers = {early, late};
  // The last entry wins: the late carrier's cell (1, 2) as a one-cell rectangle.
  EXPECT_EQ(display_area(*unit), (tovrane::h_rect_t<int>{1, 2, 2, 3}));
  late.reset();
  // With the late carrier gone its entry has expired, so the area falls back to the earlier one.
  // The call also drops the dead entry from the list, which is why one remains. With no carriers
  // the unit's own cell is shown.
  EXPECT_EQ(display_area(*unit), (tovrane::h_rect_t<int>{7, 8, 8, 9}));
  EXPECT_EQ(unit->carriers.size(), 1u);
  unit->carriers.clear();
  EXPECT_EQ(display_area(*unit), (tovrane::h_rect_t<int>{3, 4, 4, 5}));
}

class HoldBackup : public Holds {
 protected:
  std::shared_ptr<unit_t> RoundTrip(const unit_t& unit) {
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    unit.write(writer);
    document_ = tovrane::value_writer_take(writer);
    return restore_unit(system, data_test::parse_document(document_));
  }

 private:
  // Holds the bytes of the latest RoundTrip; the next call replaces them.
  data_test::bytes document_;
};

TEST_F(HoldBackup, ARestoredHolderHoldsItsPartnerAgainWithTheStoredCells) {
  const auto holder = Add({3, 4});
  const auto held = Add({4, 4});
  const std::shared_ptr<hug_t> hold = start_hold(*holder, *held);
  // Values that start_hold would not compute: the held unit is to the right, which is direction 2.
  // If they come back unchanged, they were read from the backup and not worked out again.
  hold->dir = 3;
  hold->holder_x = 5;
  hold->start_x = 5;
  hold->held_x = 6;
  const std::shared_ptr<unit_t> restored_holder = RoundTrip(*holder);
  const std::shared_ptr<unit_t> restored_held = RoundTrip(*held);
  ASSERT_NE(restored_holder->hold, nullptr);
  // Until the relink the hold carries the ids from before the backup, and its pointer to the held
  // unit is empty.
  EXPECT_EQ(restored_holder->hold->held_id, held->id);
  EXPECT_EQ(restored_holder->hold->holder_id, holder->id);
  EXPECT_TRUE(restored_holder->hold->held.expired());
  EXPECT_EQ(restored_held->hold, nullptr);
  // The relink looks for the partner among the system's units, so the restored units have to be
  // registered first.
  system.units = {{restored_holder->id, restored_holder}, {restored_held->id, restored_held}};
  const id_map_t ids = {{holder->id, restored_holder->id}, {held->id, restored_held->id}};
  restored_holder->relink(ids, 0);
  const std::shared_ptr<hug_t> relinked = restored_holder->hold;
  ASSERT_NE(relinked, nullptr);
  EXPECT_EQ(relinked->held.lock(), restored_held);
  EXPECT_EQ(restored_held->lock_held_by(), relinked);
  EXPECT_EQ(relinked->held_id, restored_held->id);
  EXPECT_EQ(relinked->dir, 3);
  // The holder's cell equals its start cell, 5 for both x values, so the stored held cell (6, 4)
  // is used. Going by direction 3 from (5, 4) would give (6, 5).
  EXPECT_EQ(release_cell(*relinked), (tovrane::horizontal_t<int>{6, 4}));
  EXPECT_EQ(relinked->holder_x, 5);
}

TEST_F(HoldBackup, ARestoredHolderWhosePartnerIsMissingDropsItsHold) {
  const auto holder = Add({3, 4});
  const auto held = Add({4, 4});
  start_hold(*holder, *held);
  const std::shared_ptr<unit_t> restored = RoundTrip(*holder);
  system.units = {{restored->id, restored}};
  // The id map has no entry for the held unit, so there is no new id to follow and the hold is
  // dropped.
  EXPECT_FALSE(relink_hold(*restored, {{holder->id, restored->id}}));
  EXPECT_EQ(restored->hold, nullptr);
}

// Restored ids are handed out afresh: a unit that was not stored, whose id a restored stranger
// now has, is not held again.
TEST_F(HoldBackup, ARestoredHolderNeverHoldsAStrangerWithTheGoneUnitsId) {
  const auto holder = Add({3, 4});
  const auto held = Add({4, 4});  // left out of the backup, still alive elsewhere
  const auto other = Add({8, 8});
  start_hold(*holder, *held);
  system.units.clear();
  // Starting the counter over makes the restored units repeat the first ids: the holder takes the
  // first, and the stranger takes the second, which belonged to the held unit.
  system.shared_counter = 0;
  const std::shared_ptr<unit_t> restored_holder = RoundTrip(*holder);
  const std::shared_ptr<unit_t> stranger = RoundTrip(*other);
  ASSERT_EQ(stranger->id, held->id) << "the fixture gives the stranger the gone unit's id";
  system.units = {{restored_holder->id, restored_holder}, {stranger->id, stranger}};
  // The map has no entry for the held unit's old id. Looking that id up directly among the units
  // would find the stranger, so the relink has to go through the map.
  restored_holder->relink({{holder->id, restored_holder->id}, {other->id, stranger->id}}, 0);
  EXPECT_EQ(restored_holder->hold, nullptr);
  EXPECT_TRUE(stranger->held_by.expired());
}

TEST_F(HoldBackup, AShortHugArrayTakesTheDefaults) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
  // The array ends after two values, and the second is a string where the holder's id belongs, so
  // it reads as 0.
  doc.Signed(7).String("x");
  const std::string text = doc.Bytes();
  const data_test::bytes bytes(text.begin(), text.end());
  const tovrane::value_node& node = data_test::parse_document(bytes);
  const std::shared_ptr<hug_t> hold = hold_from_backup(*node.array());
  EXPECT_EQ(hold->held_id, 7);
  EXPECT_EQ(hold->holder_id, 0);
  EXPECT_EQ(hold->dir, -1);
  EXPECT_EQ(hold->holder_x, -1);
  EXPECT_EQ(hold->holder_z, -1);
  // The start cell defaults to -2 and the holder's to -1, so the two do not match, as they would
  // for a holder that has not moved.
  EXPECT_EQ(hold->start_x, -2);
  EXPECT_EQ(hold->start_z, -2);
  EXPECT_EQ(hold->held_x, -1);
  EXPECT_EQ(hold->held_z, -1);
}

TEST_F(HoldBackup, AHoldCellOutOfTheStoredRangeRefusesTheHold) {
  // Places 3 to 8 are the six cell values; the two ids and the direction come before them. Each
  // pass spoils one place, so every cell value is checked by itself.
  for (std::size_t at = 3; at < 9; ++at) {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
    for (std::size_t i = 0; i < 9; ++i) doc.Signed(i == at ? INT32_MAX : 1);
    const std::string text = doc.Bytes();
    const data_test::bytes bytes(text.begin(), text.end());
    EXPECT_EQ(hold_from_backup(*data_test::parse_document(bytes).array()), nullptr) << "value " << at;
  }
  EXPECT_NE(Log().find(u"hold backup refused: cell value 2147483647 out of range."), std::u16string::npos);
  const auto holder = Add({3, 4});
  const auto held = Add({4, 4});
  // Changes the hold the unit shares, so the bad cell ends up in its backup.
  start_hold(*holder, *held)->holder_x = INT32_MAX;
  EXPECT_EQ(RoundTrip(*holder)->hold, nullptr) << "the unit is restored without the hold";
}

}  // namespace
}  // namespace unit_test
