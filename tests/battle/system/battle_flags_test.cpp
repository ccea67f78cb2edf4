// The battle's flag record: the combined mask from the difficulty and the extras, and game
// variable 25 following `mirrored`.
#include "battle/system/battle_flags.h"

#include <gtest/gtest.h>

#include "data/state/state_fixture.h"
#include "data/state/tables/value_stores.h"

namespace {

using tovrane::battle::battle_flags_t;

// Builds the flag record from a difficulty whose flag byte is the sole input, then changes its
// sources, extras and mirrored value and reads the effects back. Changes to sources and extras
// reach combined() through update(), while set_mirrored() writes game variable 25 at once.
// Forget() runs before and after each test, so no test starts from the values of the one before
// it.
class BattleFlags : public data_test::GameStateTest {
 protected:
  void SetUp() override { Forget(); }
  void TearDown() override { Forget(); }
  static tovrane::info::difficultyinf_t Difficulty(std::uint8_t flags) {
    tovrane::info::difficultyinf_t record{};
    record.bytes[192] = flags;
    return record;
  }
};

TEST_F(BattleFlags, DifficultyBitZeroSetsTheLowSevenBitsOfSourceOne) {
  // 0xFE has each bit but bit 0, so none of the other seven may add to the mask.
  EXPECT_EQ(battle_flags_t(Difficulty(0xFE)).combined(), 0u);
  const battle_flags_t flags(Difficulty(0x01));
  EXPECT_EQ(flags.combined(), 0x7Fu);
  EXPECT_EQ(*flags.source1, 0x7Fu);
}

TEST_F(BattleFlags, UpdateOrsTheSourcesAndTheExtras) {
  battle_flags_t flags(Difficulty(0x01));
  flags.extras.push_back({3, 0x100});
  flags.update();
  // 0x7F from the difficulty or 0x100 from the extra gives 0x17F.
  EXPECT_EQ(flags.combined(), 0x17Fu);
  *flags.source4 = 0x10000;
  flags.extras.push_back({4, 0x2});
  flags.update();
  EXPECT_EQ(flags.combined(), 0x1017Fu);
}

TEST_F(BattleFlags, VariableTwentyFiveFollowsMirrored) {
  // The 9 shows that making the record writes the variable.
  tovrane::data::set_ivalue(25, 9);
  battle_flags_t flags(Difficulty(0));
  EXPECT_EQ(tovrane::data::get_signed(25), 0);
  flags.set_mirrored(-3);
  EXPECT_EQ(flags.mirrored(), -3);
  // The record keeps -3 itself, and the variable holds just 1 for nonzero.
  EXPECT_EQ(tovrane::data::get_signed(25), 1);
  flags.set_mirrored(0);
  EXPECT_EQ(tovrane::data::get_signed(25), 0);
}

TEST_F(BattleFlags, TheEffectRecordsAreReleasedWithTheRecord) {
  auto held = std::make_shared<int>(5);
  {
    battle_flags_t flags(Difficulty(0));
    flags.effect_d = std::make_unique<battle_flags_t::held_effect_t>(battle_flags_t::held_effect_t{held});
    flags.floor_condition = std::make_unique<std::uint64_t>(1);
    EXPECT_EQ(held.use_count(), 2);
  }
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
