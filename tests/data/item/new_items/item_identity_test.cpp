// The identification of new items from the item kind registry, and finishing a new item.
#include <gtest/gtest.h>

#include "data/item/item_finish_fixture.h"
#include "data/item/record/item_kinds.h"

namespace finish_test {
namespace {

using namespace tovrane::data;

// Fixture that finishes new items and reads the outcome in two places: the identity flags of the
// item and the memo entry of its kind in the battle state. Tests of the registry first call
// Running(), then Chance() with 0.0 or 1.0, so that no result depends on the generators' seed.
class ItemIdentity : public FinishTest {
 protected:
  // The first-sight chance of equipment (id 0x26) and of other items (0x27).
  void Chance(double equipment, double other) const {
    // 0x28 is one more than 0x27, the higher of the two ids set here; the other ids get 0.0.
    WriteConfig(0x28, [&](test_support::TaggedDocument& doc, int id) {
      doc.Double(id == 0x26 ? equipment : id == 0x27 ? other : 0.0);
    });
  }
  // Without this call a new item is identified whatever its kind, and no memo entry is written, as
  // the first test checks.
  static void Running() {
    set_battle_running_query([] { return true; });
  }
  // Passes no floor. A test that wants the master's initial stack calls item_finish_new itself,
  // without the 1 given here.
  item_t Finished(std::int32_t id, std::int32_t lock_mode = 0, std::int32_t identify_mode = 0) {
    item_t item = Make(id);
    item_finish_new(item, nullptr, generators_, 1, lock_mode, identify_mode);
    return item;
  }
  // Masks both flags before comparing, so an item with both set, or neither, is neither Identified
  // nor Unidentified.
  static bool Identified(const item_t& item) { return (item.flags & (item_identified | item_unidentified)) == item_identified; }
  static bool Unidentified(const item_t& item) { return (item.flags & (item_identified | item_unidentified)) == item_unidentified; }
  // The number is 1 after a first sight that left the item unidentified and 2 after one that
  // identified it; the bool turns true through item_kind_mark_identified.
  static memo_entry Kind(std::int32_t id) { return item_kind_state(battle_state(), id); }

  item_generator_set generators_ = Generators(5);
};

TEST_F(ItemIdentity, WithNoBattleRunningEveryNewItemIsIdentifiedAndTheRegistryUntouched) {
  EXPECT_TRUE(Identified(Finished(kSword)));
  EXPECT_TRUE(Identified(Finished(kCursedShield, 1, 1)));
  item_t herb = Make(kHerb);
  item_finish_new(herb, nullptr, generators_);
  EXPECT_TRUE(Identified(herb));
  EXPECT_EQ(herb.stack(), 3) << "the master's initial stack";
  EXPECT_TRUE(floor_item_memo(battle_state()).empty());
}

TEST_F(ItemIdentity, FirstSightRollsTheChanceAndStalesTheDungeonState) {
  Running();
  // Equipment is certain to fail and other items are certain to pass, so the sword and the herb
  // below take opposite branches.
  Chance(0.0, 1.0);
  // Sets valid to 1 first, so that the 0 read after settling can only come from the new memo
  // entry.
  floor_state_stored(battle_state());
  ASSERT_EQ(battle_state().valid, 1);
  item_t sword = Make(kSword);
  // The answer tells whether the kind was met before, not whether the item is identified: false
  // here, true for the second sword below.
  EXPECT_FALSE(item_settle_identity(sword, generators_, 0, 0));
  EXPECT_EQ(Kind(kSword), (memo_entry{1, false}));
  EXPECT_TRUE(Unidentified(sword));
  EXPECT_EQ(battle_state().valid, 0);
  EXPECT_TRUE(Identified(Finished(kHerb)));
  EXPECT_EQ(Kind(kHerb), (memo_entry{2, false}));
  item_t again = Make(kSword);
  EXPECT_TRUE(item_settle_identity(again, generators_, 0, 0)) << "met before";
}

TEST_F(ItemIdentity, TheMasterDecidesFirstSightBeforeTheChance) {
  Running();
  // With certain chances, the hidden sword can only come out unidentified through its master.
  Chance(1.0, 1.0);
  EXPECT_TRUE(Identified(Finished(kKnownSword)));
  EXPECT_EQ(Kind(kKnownSword), (memo_entry{2, false}));
  EXPECT_TRUE(Unidentified(Finished(kHiddenSword)));
  EXPECT_EQ(Kind(kHiddenSword), (memo_entry{1, false}));
}

TEST_F(ItemIdentity, AKindMarkedByAppraisalMakesLaterItemsIdentifiedEvenLockedOnes) {
  Running();
  // A first sight would now fail, so the identified items below owe it to the mark, which needs no
  // earlier item of the kind.
  Chance(0.0, 0.0);
  EXPECT_TRUE(item_kind_mark_identified(kSword));
  EXPECT_TRUE(Identified(Finished(kSword)));
  const item_t locked = Finished(kSword, 1, 0);
  EXPECT_NE(locked.flags & item_locked, 0u);
  EXPECT_TRUE(Identified(locked));
  EXPECT_TRUE(Identified(Finished(kSword, 0, 1)));
  EXPECT_TRUE(item_kind_mark_identified(kCursedShield));
  EXPECT_TRUE(Identified(Finished(kCursedShield)));
}

TEST_F(ItemIdentity, AKindKnownOnlyFromFirstSightLetsALockedItemStartUnidentified) {
  Running();
  Chance(1.0, 1.0);
  EXPECT_TRUE(Identified(Finished(kSword)));
  EXPECT_EQ(Kind(kSword), (memo_entry{2, false}));
  EXPECT_TRUE(Identified(Finished(kSword)));
  // The entry is {2, false} here. Unlike {2, true} in the test above, it does not outweigh a lock
  // mode or identify mode of 1.
  EXPECT_TRUE(Unidentified(Finished(kSword, 1, 0)));
  EXPECT_TRUE(Unidentified(Finished(kSword, 0, 1)));
  EXPECT_TRUE(Unidentified(Finished(kCursedShield))) << "locks when worn";
  // Identify mode 2 identifies the same kind that mode 0 has just left unidentified.
  EXPECT_TRUE(Identified(Finished(kCursedShield, 0, 2)));
}

TEST_F(ItemIdentity, TheLockModeLocksOrUnlocksEquipmentOnly) {
  item_t sword = Make(kSword);
  item_settle_identity(sword, generators_, 5, 0);
  EXPECT_NE(sword.flags & item_locked, 0u);
  // Works on the sword locked just above, so -1 has to clear a bit that is really set.
  item_settle_identity(sword, generators_, -1, 0);
  EXPECT_EQ(sword.flags & item_locked, 0u);
  item_t herb = Make(kHerb);
  item_settle_identity(herb, generators_, 1, 0);
  EXPECT_EQ(herb.flags & item_locked, 0u);
}

TEST_F(ItemIdentity, MarkingTwiceAnswersTrueThenFalse) {
  // Id 0 is refused and leaves no entry behind, as the last line checks.
  EXPECT_FALSE(item_kind_mark_identified(0));
  EXPECT_TRUE(item_kind_mark_identified(kRing));
  EXPECT_FALSE(item_kind_mark_identified(kRing));
  EXPECT_EQ(Kind(kRing), (memo_entry{2, true}));
  EXPECT_EQ(Kind(0), memo_entry{});
}

TEST_F(ItemIdentity, EquipmentWithAFloorIsRolledBeforeItsIdentity) {
  WriteDrops("btDropped", {drop_test::Drop(0x29, {0, 99, 100, 100})});
  // The band runs from 4 to 4, so the rolled level can only be 4.
  const tovrane::info::floorinf_t floor = Floor(5, 4, 4);
  item_t sword = Make(kSword);
  // A copy taken before the roll, to show afterwards that the first generator has moved.
  const auto step = generators_[0];
  item_finish_new(sword, &floor, generators_);
  EXPECT_NE(sword.flags & item_locked, 0u);
  EXPECT_EQ(sword.level(), 4);
  EXPECT_TRUE(Identified(sword));
  EXPECT_NE(generators_[0], step);
}

}  // namespace

}  // namespace finish_test
