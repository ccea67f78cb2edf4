// The usage-rate rule over btParam documents written by the tagged-value writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/effect/callbacks/usage_counters.h"
#include "battle/logic/effect/judges/judges.h"
#include "battle/logic/support/floor_effects_fixture.h"
#include "data/config/bt_param.h"
#include "data/random/xorshift_draws.h"

namespace usage_rate_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using logic_test::SkillRow;
using test_support::TaggedDocument;

// The grants of the 1,000 rolls of rate 0.2 on the user's pinned roll generator.
constexpr int kPinnedFifthGrants = 781;

// SetUp turns these ids into the text keys of the btParam document, and Row puts the same number
// into the skill row.
enum : std::int32_t { kNoObject = 600, kLife = 601, kNoRates = 602, kSureTrap = 603, kFifthTrap = 604, kFriends = 605 };

class UsageRate : public floor_effects_test::FloorEffectsTest {
 protected:
  // The document is written first and unloaded afterwards, so the next lookup reads the new file.
  // Each entry closes every object it opened; a missing Close would nest the next entry inside it.
  void SetUp() override {
    FloorEffectsTest::SetUp();
    TaggedDocument param = TaggedDocument::Object();
    param.Key(std::to_string(kNoObject)).OpenObject().Key("area-ratio").Double(0.5).Close();
    param.Key(std::to_string(kLife)).OpenObject().Key("usage-rate").OpenObject();
    param.Key("life").Double(0.5).Key("friendly-unit").Double(1.0).Close().Close();
    param.Key(std::to_string(kNoRates)).OpenObject().Key("usage-rate").OpenObject();
    param.Key("distance").Double(2.0).Key("trap").Signed(0).Close().Close();
    param.Key(std::to_string(kSureTrap)).OpenObject().Key("usage-rate").OpenObject();
    param.Key("trap").Double(1.0).Key("distance").Double(1.0).Close().Close();
    param.Key(std::to_string(kFifthTrap)).OpenObject().Key("usage-rate").OpenObject();
    param.Key("trap").Single(0.2f).Close().Close();
    param.Key(std::to_string(kFriends)).OpenObject().Key("usage-rate").OpenObject();
    // The array has two elements, 0 and 0.5. The three closes end the array, the usage-rate object
    // and the entry.
    param.Key("friendly-unit").OpenArray().Signed(0).Double(0.5).Close().Close().Close();
    WriteLoose("data/btParam.dat", param.Bytes());
    tovrane::btparam_unload();
    user = Npc(unit_test::kEnemy, 100.0, 0x100, {9, 9});
  }
  void TearDown() override {
    // Unloading keeps this document from answering lookups in tests that run later.
    tovrane::btparam_unload();
    FloorEffectsTest::TearDown();
  }
  // A usage-rate row naming the btParam entry (through 0x20, with the row bit that is cleared).
  static tovrane::info::skillinf_t Row(std::int32_t entry) {
    // The ids used here lie below 0x800000, so the OR never overlaps them: 600 becomes 8389208,
    // and clearing the bit gives 600 again.
    return SkillRow(0x13000100, 65).Set<std::int32_t>(0x20, entry | 0x800000).Row();
  }
  std::int32_t Judge(std::int32_t entry, std::int32_t pass = 0) {
    return logic::check_usage_rate(*user, *player, Row(entry), pass);
  }
  // This returns a reference to the stored generator. Assigning through it rewinds the user's
  // rolls, while copying from it looks ahead without moving them.
  tovrane::Xorshift::xorshift_t<64>& Rolls() { return logic::roll_generator_of(*user); }

  std::shared_ptr<effect_test::HpUnit> user;
};

TEST_F(UsageRate, WithoutAnObjectTheEffectIsAlwaysUsable) {
  for (const double hp : {1.0, 50.0, 100.0}) {
    user->hp = hp;
    EXPECT_EQ(Judge(kNoObject), 0) << hp;
    EXPECT_EQ(Judge(9999), 0) << "no entry";
  }
  const std::uint64_t before = Rolls().state();
  EXPECT_EQ(Judge(kNoObject), 0);
  EXPECT_EQ(Rolls().state(), before) << "no object, no step";
}

// Pass 1 answers 0 and passes 2 and 3 answer 1. On pass 0 the kSureTrap entry answers 1, so the 0
// for pass 1 shows that its rates were not consulted.
TEST_F(UsageRate, PassesOtherThanZeroAnswerWithoutReading) {
  const std::uint64_t before = Rolls().state();
  EXPECT_EQ(Judge(kSureTrap, 1), 0);
  EXPECT_EQ(Judge(kSureTrap, 2), 1);
  EXPECT_EQ(Judge(kNoObject, 3), 1);
  EXPECT_EQ(Rolls().state(), before);
}

// 50 of 100 is 0.5, which is not below the ratio 0.5, so the answer is 1. 49 of 100 is 0.49, so
// the friendly-unit rate of 1.0 decides.
TEST_F(UsageRate, LifeAtOrAboveItsRatioRefuses) {
  user->hp = 50.0;  // exactly half
  EXPECT_EQ(Judge(kLife), 1);
  user->hp = 49.0;
  EXPECT_EQ(Judge(kLife), 0) << "below the ratio the sure friendly-unit rate grants";
}

TEST_F(UsageRate, WithoutRatesTheRuleAnswersOne) {
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Judge(kNoRates), 1);
}

// The trap rate is the chance of a refusal: 1.0 never grants, and 0.2 grants about 800 times in
// 1,000. The 200 sure rolls also move the generator, so changing their number shifts the later
// rolls and with them the pinned count.
TEST_F(UsageRate, ASureTrapRollNeverGrantsAndAFifthGrantsFourTimesInFive) {
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Judge(kSureTrap), 1);
  int granted = 0;
  for (int i = 0; i < 1000; ++i) granted += Judge(kFifthTrap) == 0 ? 1 : 0;
  EXPECT_EQ(granted, kPinnedFifthGrants);
  EXPECT_GT(granted, 750);
  EXPECT_LT(granted, 850);
}

// The user and the four units added here make five friends, while the array has only two elements.
// The last one, 0.5, is the rate that applies.
TEST_F(UsageRate, AShortArrayReadsItsLastElementForFiveFriends) {
  for (const tovrane::horizontal_t<int> at : {tovrane::horizontal_t<int>{12, 1}, {12, 3}, {12, 5}, {12, 7}}) {
    Npc(unit_test::kEnemy, 100.0, 0x100, at);
  }
  Npc(unit_test::kEnemy, 0.0, 0x100, {14, 1});  // fallen: not counted
  int granted = 0;
  for (int i = 0; i < 64; ++i) {
    // The copy draws the next number without moving the stored generator, so the Judge call below
    // meets the same number. The rate must be strictly above it to grant.
    tovrane::Xorshift::xorshift_t<64> copy = Rolls();
    const double drawn = tovrane::Xorshift::xorshift64_canonical(copy);
    const std::int32_t answer = Judge(kFriends);
    ASSERT_EQ(answer, 0.5 > drawn ? 0 : 1) << i;
    granted += answer == 0 ? 1 : 0;
  }
  EXPECT_GT(granted, 0);
  EXPECT_EQ(logic::count_friendly_units(*user, system), 5u);
}

// The step does not depend on the outcome. With the user at full HP, kLife refuses on its ratio,
// and the generator still moves once.
TEST_F(UsageRate, EachCallMovesTheStoredGeneratorExactlyOneStep) {
  for (const std::int32_t entry : {kLife, kNoRates, kSureTrap, kFifthTrap, kFriends}) {
    tovrane::Xorshift::xorshift_t<64> expected = Rolls();
    expected.next();
    Judge(entry);
    EXPECT_EQ(Rolls().state(), expected.state()) << entry;
  }
}

TEST_F(UsageRate, ARestoredGeneratorRepeatsTheSameAnswers) {
  const tovrane::Xorshift::xorshift_t<64> saved = Rolls();
  std::vector<std::int32_t> first, second;
  for (int i = 0; i < 40; ++i) first.push_back(Judge(kFifthTrap));
  Rolls() = saved;
  for (int i = 0; i < 40; ++i) second.push_back(Judge(kFifthTrap));
  EXPECT_EQ(first, second);
}

}  // namespace usage_rate_test
