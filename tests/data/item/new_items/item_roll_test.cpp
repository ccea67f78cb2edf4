// The append roll of a new weapon or protector: appends, extra append, lock and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "data/item/item_finish_fixture.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/value_stores.h"

namespace finish_test {
namespace {

using namespace tovrane::data;
using drop_test::Band;
using drop_test::Drop;
using tovrane::Xorshift::xorshift_t;

// Gives 100 at both ends of 0 to 1000, so a drop with this band happens on any seed.
constexpr Band kCertain{0, 1000, 100, 100};

// Fixture that calls the append roll directly, without the identity step around it. WriteDrops
// decides which appends and locks can come up, Floor gives the floor number and the level band,
// Shift the configuration that moves that band, and Rolled ties them together. A test that writes
// no drops gets only the appends it passes in, or the one its master forces.
class ItemRoll : public FinishTest {
 protected:
  // Configuration ids 0x66-0x69 (level low, value low, level high, value high); the rest absent
  // but the cap.
  void Shift(double level_low, double value_low, double level_high, double value_high) const {
    WriteConfig(0x6A, [&](test_support::TaggedDocument& doc, int id) {
      switch (id) {
        // Id 10 is the level cap, a signed integer among doubles; it holds levels within -99 to
        // 99.
        case 10: doc.Signed(99); break;
        case 0x66: doc.Double(level_low); break;
        case 0x67: doc.Double(value_low); break;
        case 0x68: doc.Double(level_high); break;
        case 0x69: doc.Double(value_high); break;
        default: doc.Double(0.0); break;
      }
    });
    // Drops the configuration already loaded, so that the next roll reads the values just written.
    // Tests call Shift several times in one body and rely on it.
    tovrane::btconfig_unload();
  }
  static item_t Rolled(std::int32_t id, const tovrane::info::floorinf_t& floor, item_generator_set& generators,
                       std::int32_t lock_mode = 0, std::int32_t first = 0, std::int32_t second = 0) {
    item_t item = Make(id);
    // Filled before the roll, so that a test can fix how many appends shift the level band.
    item.set_append(0, first);
    item.set_append(1, second);
    item_roll_appends(item, floor, generators, 0, lock_mode, 0);
    return item;
  }
};

TEST_F(ItemRoll, WithoutTheShiftIdsTheLevelIsTheBandsLessTheBaseValueWithinTheCap) {
  item_generator_set generators = Generators(11);
  EXPECT_EQ(Rolled(kBaseSword, Floor(5, 20, 20), generators).level(), 17);
  EXPECT_EQ(Rolled(kBaseSword, Floor(5, 200, 200), generators).level(), 99);
  EXPECT_EQ(Rolled(kShield, Floor(5, -300, -300), generators).level(), -99);
  EXPECT_EQ(Rolled(kRing, Floor(5, 20, 20), generators).level(), 0) << "only weapons and protectors roll";
}

TEST_F(ItemRoll, ThePassivesAndAppendsShiftTheBand) {
  item_generator_set generators = Generators(3);
  Shift(1.0, 0.0, 11.0, 1.0);  // f = 0.5 on floor 6
  // Floor 6 lies halfway between 1 and 11, so f is 0.5, and two appends add 1 to 10. The sum is
  // rounded, not each share: 0.5 rounded alone would give 0.
  EXPECT_EQ(Rolled(kTwinSword, Floor(6, 10, 10), generators, 0, 4, 5).level(), 11) << "two appends: low + 1";
  Shift(1.0, 2.5, 99.0, 2.5);  // f = 2.5 everywhere
  // A half goes to the even neighbour, so one append adds 2, not 3, to 10.
  EXPECT_EQ(Rolled(kSword, Floor(6, 10, 10), generators, 0, 4).level(), 12) << "2.5 rounds to 2";
  Shift(1.0, -1.5, 99.0, -1.5);
  const item_generator_set before = generators;
  // Copied before the roll moves the generator, so that the same draw can be repeated by hand
  // below.
  xorshift_t<64> local = generators[0];
  const item_t lowered = Rolled(kTwinSword, Floor(6, 10, 20), generators, 0, 4, 5);
  // Two appends at -1.5 make -3, which lowers only the upper end: 10 to 20 becomes 10 to 17.
  EXPECT_EQ(lowered.level(), tovrane::Xorshift::xorshift_random_range({10, 17}, local)) << "high - 3";
  EXPECT_EQ(generators[1], before[1]);
}

TEST_F(ItemRoll, HugeOrNaNConfigurationValuesGiveADefinedLevelWithinTheCap) {
  item_generator_set generators = Generators(9);
  // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these values
  // must be dealt with before the conversion. Only the cap is checked, not a particular level.
  for (const double value : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
    Shift(1.0, value, 99.0, value);
    const std::int32_t level = Rolled(kTwinSword, Floor(6, 10, 20), generators, 0, 4, 5).level();
    EXPECT_LE(std::abs(level), 99) << value;
  }
}

TEST_F(ItemRoll, TheLockFreeStageNeverLocksInTheRollButTheLockModeStillDoes) {
  // Drop 0x29 is the lock. Being certain, it leaves the stage, the lock mode or the master as the
  // reason for any difference below.
  WriteDrops("btDropped", {Drop(0x29, kCertain)});
  item_generator_set generators = Generators(21);
  EXPECT_NE(Rolled(kSword, Floor(5, 0, 0), generators).flags & item_locked, 0u);
  EXPECT_EQ(Rolled(kSword, Floor(5, 0, 0, stage_without_locks), generators).flags & item_locked, 0u);
  EXPECT_NE(Rolled(kSword, Floor(5, 0, 0, stage_without_locks), generators, 1).flags & item_locked, 0u);
  // This shield locks when worn, and the roll leaves it unlocked even at a certain chance.
  EXPECT_EQ(Rolled(kCursedShield, Floor(5, 0, 0), generators).flags & item_locked, 0u);
}

TEST_F(ItemRoll, TheExtraAppendComesFromItsProtectorIdOnTheSecondGenerator) {
  // Protector ids lie 20 above those of weapons: 0x27 is 39 and 0x13 is 19. With only 0x27
  // written, the sword cannot get the extra append.
  WriteDrops("btDropped", {Drop(0x27, kCertain)});
  item_generator_set generators = Generators(8);
  EXPECT_NE(Rolled(kShield, Floor(5, 0, 0), generators).flags & item_extra_append, 0u);
  EXPECT_EQ(Rolled(kSword, Floor(5, 0, 0), generators).flags & item_extra_append, 0u) << "0x13 is absent";
}

TEST_F(ItemRoll, AnItemWithoutAnOrdinaryAppendIsForcedToKindOneWhenItsMasterSaysSo) {
  item_generator_set generators = Generators(4);
  // No drops are written, so the slot stays empty and is forced to 1; the 6 passed on the next
  // line counts as an append and is kept.
  EXPECT_EQ(Rolled(kForcedSword, Floor(5, 0, 0), generators).append(0), 1);
  EXPECT_EQ(Rolled(kForcedSword, Floor(5, 0, 0), generators, 0, 6).append(0), 6);
}

TEST_F(ItemRoll, ARollStepsTheFirstGeneratorOnceAndEqualSetsGiveEqualItems) {
  WriteDrops("btDropped", {Drop(3, {0, 99, 40, 40}), Drop(5, {0, 99, 60, 60}), Drop(0x13, {0, 99, 50, 50}),
                           Drop(0x29, {0, 99, 50, 50})});
  for (std::uint64_t seed = 1; seed < 40; ++seed) {
    item_generator_set first = Generators(seed);
    item_generator_set second = Generators(seed);
    xorshift_t<64> expected = first[0];
    // However many draws an item takes, the set's first generator must move by exactly one step,
    // so a copy stepped once by hand has to match it.
    expected.next();
    set_ivalue(23, 9);  // the slot shuffle's state is part of the input too
    const item_t a = Rolled(kTwinSword, Floor(5, -5, 5), first);
    // Set again because the first roll may have changed it; otherwise the second roll would start
    // from other input.
    set_ivalue(23, 9);
    const item_t b = Rolled(kTwinSword, Floor(5, -5, 5), second);
    EXPECT_EQ(first[0], expected);
    EXPECT_EQ(first, second);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.words, b.words);
  }
}

TEST_F(ItemRoll, ManyRollsKeepTheLevelCapTheOrdinaryKindsAndFilledSlotsFirst) {
  std::vector<test_support::FldRecord> drops;
  // Kind 2 is left out of the drops, which is why the check below accepts 0, 1 and 3 to 9 only.
  for (std::int32_t kind : {1, 3, 4, 5, 6, 7, 8, 9}) drops.push_back(Drop(kind, {0, 99, 30, 30}));
  drops.push_back(Drop(0x13, {0, 99, 30, 30}));
  for (std::int32_t kind : {1, 3, 4, 5, 6, 7, 8, 9}) drops.push_back(Drop(kind + 20, {0, 99, 30, 30}));
  drops.push_back(Drop(0x27, {0, 99, 30, 30}));
  drops.push_back(Drop(0x29, {0, 99, 30, 30}));
  WriteDrops("btDropped", drops);
  item_generator_set generators = Generators(77);
  int appended = 0;
  for (int i = 0; i < 400; ++i) {
    const std::int32_t id = std::array{kSword, kTwinSword, kShield, kTwinShield}[i % 4];
    // The band reaches past the cap on both sides, so levels have to be cut at -99 as well as at
    // 99.
    const item_t item = Rolled(id, Floor(5, -150, 150), generators);
    ASSERT_LE(std::abs(item.level()), 99);
    for (int slot = 0; slot < 2; ++slot) {
      const std::int32_t kind = item.append(slot);
      ASSERT_TRUE(kind == 0 || kind == 1 || (kind >= 3 && kind <= 9)) << kind;
      appended += kind > 0 ? 1 : 0;
    }
    // Slots fill from the front: an empty first slot means an empty second one.
    if (item.append(0) == 0) {
      ASSERT_EQ(item.append(1), 0);
    }
    if (id == kSword || id == kShield) {
      ASSERT_EQ(item.append(1), 0);
    }
  }
  // Keeps the checks above from passing on empty items. The 400 rolls offer 600 slots: 200 items
  // with one and 200 with two.
  EXPECT_GT(appended, 50);
}

}  // namespace

}  // namespace finish_test
