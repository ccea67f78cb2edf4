// The append rule with the shuffle state (value 23) fixed.
#include "data/item/new_items/item_appends.h"

#include <gtest/gtest.h>

#include "data/item/item_finish_fixture.h"
#include "data/state/tables/value_stores.h"

namespace finish_test {
namespace {

using namespace tovrane::data;

// One step of the 32-bit generator, by hand.
std::uint32_t Step(std::uint32_t x) {
  // The order of the shifts matters, as each one works on the result of the last. Step(1) gives
  // 0x2001 after the first, the same after the second and 0x42021 = 270369 after the third.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}
// A draw below 2 takes one 31-bit output's lowest bit.
std::uint32_t BitOf(std::uint32_t seed) { return (Step(seed) >> 1) & 1u; }

// Step(1) is 270369; shifted right by one it is 135184, whose lowest bit is 0.
constexpr std::uint32_t kSeedZero = 1;  // its first draw below 2 is 0
// Step(2) is 540738; shifted right by one it is 270369, whose lowest bit is 1.
constexpr std::uint32_t kSeedOne = 2;   // ... and 1

// SetUp checks both seeds against the hand-written step, so a wrong constant fails there and not
// as a puzzling slot order in a test.
class ItemAppends : public FinishTest {
 protected:
  void SetUp() override {
    FinishTest::SetUp();
    ASSERT_EQ(BitOf(kSeedZero), 0u);
    ASSERT_EQ(BitOf(kSeedOne), 1u);
  }
  // The kinds are written directly, without the append rules, so a test can start from a full
  // item, a repeated kind or a slot of -1.
  static item_t Slots(std::int32_t id, std::int32_t first, std::int32_t second) {
    item_t item = Make(id);
    item.set_append(0, first);
    item.set_append(1, second);
    return item;
  }
  static std::pair<std::int32_t, std::int32_t> Of(const item_t& item) { return {item.append(0), item.append(1)}; }
};

// The only slot is taken, so kind 5 replaces kind 4. The seed is set beforehand to show that it is
// still 2 afterwards.
TEST_F(ItemAppends, AOneSlotWeaponRefusesItsOwnKindAndTakesAnother) {
  set_ivalue(append_shuffle_value, kSeedOne);
  item_t sword = Slots(kSword, 4, 0);
  EXPECT_FALSE(item_add_append(sword, 4));
  EXPECT_TRUE(item_add_append(sword, 5));
  EXPECT_EQ(Of(sword), std::make_pair(5, 0));
  EXPECT_EQ(get_signed(append_shuffle_value), static_cast<std::int32_t>(kSeedOne)) << "one slot: no shuffle";
}

// The 3 in the second slot could make way for a new kind, but kind 1 is already held, so nothing
// changes.
TEST_F(ItemAppends, ATwoSlotItemHoldingKindOneRefusesIt) {
  item_t twin = Slots(kTwinSword, 1, 3);
  EXPECT_FALSE(item_add_append(twin, 1));
  EXPECT_EQ(Of(twin), std::make_pair(1, 3));
}

TEST_F(ItemAppends, AFullTwoSlotItemReplacesTheSlotTheDrawNamesThenShuffles) {
  // Seed 1 names slot 0: {4, 3}, then the shuffle's j = 0 swaps: {3, 4}. Seed 2 names slot 1:
  // {3, 4}, and j = 1 keeps it. Both store one step of the seed.
  for (const std::uint32_t seed : {kSeedZero, kSeedOne}) {
    // The seed is set again on each pass because every successful append stores an advanced state.
    set_ivalue(append_shuffle_value, static_cast<std::int32_t>(seed));
    item_t twin = Slots(kTwinSword, 3, 3);
    EXPECT_TRUE(item_add_append(twin, 4));
    EXPECT_EQ(Of(twin), std::make_pair(3, 4)) << seed;
    // Choosing the slot and shuffling are two decisions, yet the stored state has moved on by a
    // single step: 270369 for seed 1 and 540738 for seed 2.
    EXPECT_EQ(get_signed(append_shuffle_value), static_cast<std::int32_t>(Step(seed))) << seed;
  }
  item_t same = Slots(kTwinSword, 4, 4);
  EXPECT_FALSE(item_add_append(same, 4)) << "no slot differs";
}

// Kind 6 goes into the free slot and gives {3, 6}; a draw of 0 swaps this to {6, 3}, while a draw
// of 1 keeps it.
TEST_F(ItemAppends, TheShuffleOrdersAFilledSlotByValue23AndKeepsFilledSlotsFirst) {
  set_ivalue(append_shuffle_value, kSeedZero);
  item_t swapped = Slots(kTwinShield, 3, 0);
  EXPECT_TRUE(item_add_append(swapped, 6));
  EXPECT_EQ(Of(swapped), std::make_pair(6, 3));
  set_ivalue(append_shuffle_value, kSeedOne);
  item_t kept = Slots(kTwinShield, 3, 0);
  EXPECT_TRUE(item_add_append(kept, 6));
  EXPECT_EQ(Of(kept), std::make_pair(3, 6));
  set_ivalue(append_shuffle_value, kSeedZero);
  item_t single = Slots(kTwinShield, 0, -1);
  EXPECT_TRUE(item_add_append(single, 7));
  EXPECT_EQ(Of(single), std::make_pair(7, -1)) << "swapped behind the empty slot, then moved to the front";
}

// The seed is random here, but the outcome is not: whichever way the shuffle goes, the only filled
// slot ends up first. A state of 0 would never leave 0 under these shifts, so the stored one must
// differ from it.
TEST_F(ItemAppends, WithoutValue23TheShuffleSeedsFromTheRandomSourceAndStoresItsState) {
  item_t twin = Slots(kTwinSword, 0, 0);
  EXPECT_TRUE(item_add_append(twin, 8));
  EXPECT_EQ(Of(twin), std::make_pair(8, 0));
  EXPECT_NE(get_signed(append_shuffle_value), 0);
}

// The lock request sets a flag and uses no slot. The cursed shield is refused although it is not
// locked yet, because its master locks it when worn.
TEST_F(ItemAppends, TheLockTakesUnlockedEquipmentWhoseMasterDoesNotLockWhenWorn) {
  item_t cursed = Make(kCursedShield);
  EXPECT_FALSE(item_add_append(cursed, append_lock_request));
  item_t shield = Make(kShield);
  EXPECT_TRUE(item_add_append(shield, append_lock_request));
  EXPECT_NE(shield.flags & item_locked, 0u);
  EXPECT_FALSE(item_add_append(shield, append_lock_request)) << "already locked";
  item_t herb = Make(kHerb);
  EXPECT_FALSE(item_add_append(herb, append_lock_request));
}

// The fixture's passive table gives append 3 the passive in question. A sword holding that append
// already grants it, so the flag must stay clear.
TEST_F(ItemAppends, TheExtraAppendIsRefusedWhenTheItemGrantsItsPassive) {
  item_t plain = Make(kSword);
  EXPECT_TRUE(item_add_append(plain, append_extra_request));
  EXPECT_NE(plain.flags & item_extra_append, 0u);
  item_t granting = Slots(kSword, 3, 0);
  EXPECT_FALSE(item_add_append(granting, append_extra_request));
  EXPECT_EQ(granting.flags & item_extra_append, 0u);
}

TEST_F(ItemAppends, OnlyWeaponsAndProtectorsTakeKindsAndKindsBelowOneDoNothing) {
  item_t ring = Make(kRing);
  EXPECT_FALSE(item_add_append(ring, 3));
  item_t sword = Make(kSword);
  EXPECT_FALSE(item_add_append(sword, 0));
  EXPECT_FALSE(item_add_append(sword, -4));
  EXPECT_EQ(Of(sword), std::make_pair(0, 0));
}

// The trials run one after another on the same item, so a change left by one could alter the next
// answer. A real append of kind 4 would have stored 270369 in value 23; after the trials it is
// still 1.
TEST_F(ItemAppends, ATrialLeavesTheItemAndValue23AsTheyWere) {
  set_ivalue(append_shuffle_value, kSeedZero);
  item_t twin = Slots(kTwinSword, 3, 3);
  const item_t before = twin;
  EXPECT_TRUE(item_try_append(twin, 4));
  EXPECT_TRUE(item_try_append(twin, append_lock_request));
  EXPECT_FALSE(item_try_append(twin, append_extra_request)) << "append 3 grants its passive";
  EXPECT_TRUE(item_try_append(twin, 5));
  EXPECT_FALSE(item_try_append(twin, 3));
  EXPECT_EQ(twin.flags, before.flags);
  EXPECT_EQ(twin.words, before.words);
  EXPECT_EQ(get_signed(append_shuffle_value), static_cast<std::int32_t>(kSeedZero));
}

}  // namespace

}  // namespace finish_test
