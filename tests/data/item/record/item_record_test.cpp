// Item records: making, identification, appends, the fixed value and the comparisons.
#include "data/item/record/item_record.h"

#include <climits>
#include <cmath>

#include "data/item/item_fixture.h"

namespace item_test {
namespace {

using namespace tovrane::data;

class ItemRecord : public ItemTest {};

// Mode 0 sets neither identification bit, mode 1 marks the item unidentified, and from 2 upward it
// is identified.
TEST_F(ItemRecord, MakeByMode) {
  const item_t sword0 = Make(kSword, 0);
  EXPECT_EQ(sword0.flags, item_equipment);
  EXPECT_EQ(sword0.owner(), 0);
  EXPECT_EQ(sword0.level(), 0);
  EXPECT_EQ(Make(kSword, 1).flags, item_equipment | item_unidentified);
  item_t herb = Make(kHerb, 1);
  // The lock is set beforehand so that the exact comparison below shows the old flags are dropped
  // and not merged with the new ones.
  herb.flags |= item_locked;
  make_item_record(herb, tovrane::info::unitinf_find(kHerb), 5);
  EXPECT_EQ(herb.flags, item_identified) << "mode 2 or more replaces the flags";
  EXPECT_EQ(herb.stack(), 1);
  EXPECT_EQ(herb.rot(), 0.0f);
  EXPECT_EQ(herb.info, tovrane::info::unitinf_find(kHerb));
}

TEST_F(ItemRecord, IdentificationFollowsTheBitsThenTheMaster) {
  EXPECT_FALSE(item_is_identified(Make(kHerb))) << "neither bit: the master's bit 0";
  EXPECT_TRUE(item_is_identified(Make(kStone)));
  item_t both = Make(kHerb);
  // With both bits set, the identified bit wins.
  both.flags |= item_unidentified | item_identified;
  EXPECT_TRUE(item_is_identified(both));
  item_t marked = Make(kStone, 1);
  EXPECT_FALSE(item_is_identified(marked));
  marked.info = nullptr;
  // Without its own bit the record falls back on its master. kStone's master would answer true, so
  // the false below comes from the null info alone.
  marked.flags &= ~item_unidentified;
  EXPECT_FALSE(item_is_identified(marked)) << "no master";
  EXPECT_FALSE(item_is_identified(item_t{}));
}

TEST_F(ItemRecord, AppendsCountOneOrTwoSlots) {
  item_t sword = Make(kSword);
  sword.set_append(0, 3);
  sword.set_append(1, 4);
  EXPECT_TRUE(item_has_append(sword, 3));
  EXPECT_FALSE(item_has_append(sword, 4)) << "one slot without the master's bit 3";
  EXPECT_EQ(item_append_count(sword), 1);
  item_t twin = Make(kTwinSword);
  twin.set_append(0, 3);
  twin.set_append(1, 4);
  EXPECT_TRUE(item_has_append(twin, 4));
  EXPECT_EQ(item_append_count(twin), 2);
  // The extra append adds one to the two slots, giving 3. On the herb below the same flag counts
  // nothing, since it is not equipment.
  twin.flags |= item_extra_append;
  EXPECT_EQ(item_append_count_with_extra(twin), 3);
  item_t herb = Make(kHerb);
  herb.flags |= item_extra_append;
  EXPECT_EQ(item_append_count_with_extra(herb), 0);
}

// INT_MIN is the answer for an item without a fixed value, so callers must test for it before
// calculating with the result.
TEST_F(ItemRecord, FixedValueOnlyForStackablesWithASubKind) {
  EXPECT_EQ(item_fixed_value(Make(kBone)), 250);
  EXPECT_EQ(item_fixed_value(Make(kHerb)), INT_MIN);
  EXPECT_EQ(item_fixed_value(Make(kSword)), INT_MIN);
}

// A record with neither identification bit is treated as if it carried the one its master implies.
// That is why stones made in modes 0 and 2 match, while for herbs it is modes 0 and 1.
TEST_F(ItemRecord, ComparisonsNormaliseIdentificationFirst) {
  item_t implicit = Make(kStone);
  item_t marked = Make(kStone, 2);
  EXPECT_TRUE(item_compare(implicit, marked)) << "identified from the start equals 0x10";
  EXPECT_FALSE(item_compare(Make(kHerb), Make(kHerb, 2))) << "not identified from the start equals 0x08";
  EXPECT_TRUE(item_compare(Make(kHerb), Make(kHerb, 1)));
  marked.set_stack(4);
  EXPECT_TRUE(item_compare(implicit, marked)) << "stack does not take part";
  EXPECT_FALSE(item_equal(implicit, marked));
  // 0x400 is bit 10. It is the only new difference, since the unequal stacks were already shown
  // not to matter.
  marked.flags |= 0x400;
  EXPECT_FALSE(item_compare(implicit, marked)) << "bits 8-31 take part";

  item_t a = Make(kSword);
  item_t b = Make(kSword);
  b.set_owner(kUnitSword);
  EXPECT_TRUE(item_compare(a, b));
  EXPECT_FALSE(item_equal(a, b)) << "equipment: the owner";
  // The owner is put back so that only the second slot differs. kSword counts one slot, yet the 5
  // in the other still separates the two records.
  b.set_owner(0);
  b.set_append(1, 5);
  EXPECT_FALSE(item_compare(a, b)) << "both slots, whatever the master's slot count";
}

TEST_F(ItemRecord, LessPutsAStackBeforeEquipmentOfTheSameId) {
  item_t stack = Make(kSword);
  // Clearing the equipment bit makes a stack with a weapon's id, so the id cannot decide the
  // order. Both directions are checked, since a strict order may hold in only one.
  stack.flags &= ~item_equipment;
  stack.set_stack(9);
  const item_t piece = Make(kSword);
  EXPECT_TRUE(item_less(stack, piece));
  EXPECT_FALSE(item_less(piece, stack));
}

TEST_F(ItemRecord, LessOrdersStacksByStackThenRot) {
  item_t small = Make(kStone, 0, 2);
  item_t large = Make(kStone, 0, 3);
  // The higher rot sits on the smaller stack: 2 against 3 decides before 9.0 against 1.0 is looked
  // at. Rot counts only once both stacks are 2.
  small.set_rot(9.0f);
  EXPECT_TRUE(item_less(small, large));
  large.set_stack(2);
  large.set_rot(1.0f);
  EXPECT_TRUE(item_less(large, small));
  // Any plain comparison with NaN is false, which would make it equivalent to every rot and break
  // sorting. It needs a fixed place, and a record must still not be less than itself.
  small.set_rot(NAN);
  EXPECT_TRUE(item_less(large, small)) << "a NaN rot sorts last";
  EXPECT_FALSE(item_less(small, small));
}

TEST_F(ItemRecord, LessOrdersEquipmentSigned) {
  item_t low = Make(kSword);
  item_t high = Make(kSword);
  // Read as unsigned, -1 would be the largest level and sort last. The levels are then made equal
  // so that the owners, -5 against 0, decide.
  low.set_level(-1);
  EXPECT_TRUE(item_less(low, high));
  high.set_level(-1);
  high.set_owner(-5);
  EXPECT_TRUE(item_less(high, low)) << "the owner last, signed";
  EXPECT_TRUE(item_less(Make(kSword), Make(kTwinSword))) << "the id first";
}

}  // namespace

}  // namespace item_test
