// The mischance test: confusion by the configured chance on generator A, stray by its passive,
// and the player's requests that cannot go wrong.
#include "battle/logic/warp/mischance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>

#include "battle/logic/action_context.h"
#include "battle/logic/support/logic_fixture.h"
#include "data/config/bt_config.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_streams.h"

namespace mischance_test_cases {

namespace logic = tovrane::battle::logic;
namespace data = tovrane::data;

// SetUp writes this id and the next as keys of both tables, so each condition has its own row and
// its own passive, and a unit can be given one without the other.
constexpr std::int32_t kConfused = 0x24000310;  // grants passive 26
constexpr std::int32_t kStraying = 0x24000311;  // grants passive 132

class Mischance : public logic_test::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    data::discard_battle_state();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kConfused, 26), Passive(kStraying, 132)}));
    WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kConfused),
                                                     test_support::FldRecord(54).Set(0, kStraying)}));
  }
  void TearDown() override {
    data::discard_battle_state();
    LogicTest::TearDown();
  }
  // The configuration with the entries (ids from `count` on absent), read afresh.
  void Configure(int count, const std::map<int, double>& entries) const {
    // The unload has to follow the write: it drops the entries already held, so a second call
    // within one test, as with chances 1.0 and 0.0, takes effect.
    WriteEntries(count, entries);
    tovrane::btconfig_unload();
  }
  // The state comes back by value, so a reading taken before some calls can be compared with a
  // later one to tell whether a number was drawn.
  static std::uint32_t GeneratorA() { return data::floor_stream_for_change(data::floor_stream::generator_a).state(); }

  // The requests below keep pointers to these rows, so they are members and outlive each request.
  tovrane::info::skillinf_t plain_ = logic_test::SkillRow(600, 1).Row();
  tovrane::info::skillinf_t marked_ = logic_test::SkillRow(601, 1).Bit(84, 7).Row();
};

TEST_F(Mischance, TheConfiguredChanceDecidesConfusionWithoutADrawAtItsEnds) {
  const auto unit = Unit(0x100);
  Grant(*unit, kConfused);
  const logic::action_context_t request(&plain_);
  for (const double chance : {1.0, 0.0}) {
    // The chance is entry 31, so the count has to exceed 31 for it to be present.
    Configure(40, {{31, chance}});
    const std::uint32_t before = GeneratorA();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(logic::mischance_test(*unit, request).confusion, chance >= 1.0 ? 1 : 0);
    EXPECT_EQ(GeneratorA(), before);
  }
}

TEST_F(Mischance, WithoutTheEntryAnEvenChanceIsDrawnFromGeneratorA) {
  // With ten entries, id 31 is absent and the test falls back on a chance of 0.5.
  Configure(10, {});
  const auto unit = Unit(0x100);
  Grant(*unit, kConfused);
  const logic::action_context_t request(&plain_);
  // Generator A and the replay start from one seed, so the replay foretells each outcome: a draw
  // below 0.5 confuses.
  data::floor_stream_for_change(data::floor_stream::generator_a) = tovrane::Xorshift::xorshift_t<32>(0xC0FFEEu);
  tovrane::Xorshift::xorshift_t<32> replay(0xC0FFEEu);
  int confused = 0;
  for (int i = 0; i < 64; ++i) {
    const bool expected = tovrane::Xorshift::xorshift32_canonical(replay) < 0.5;
    const logic::mischance_t result = logic::mischance_test(*unit, request);
    EXPECT_EQ(result.confusion, expected ? 1 : 0) << i;
    EXPECT_EQ(result.stray, 0);
    confused += result.confusion;
  }
  // Equal states after 64 rounds show exactly one draw for each call. The bounds then rule out a
  // one-sided run: 11 to 53 confusions pass.
  EXPECT_EQ(GeneratorA(), replay.state());
  EXPECT_GT(confused, 10);
  EXPECT_LT(confused, 54);
}

TEST_F(Mischance, ThePlayerGoesWrongOnlyWithAMarkedSkillOfItsOwn) {
  // A chance of 1.0 makes confusion certain for a unit that can go wrong, so a zero below comes
  // from the player's exemption and not from luck.
  Configure(40, {{31, 1.0}});
  const auto player = Unit(tovrane::battle::unit::type_bits::player);
  Grant(*player, kConfused);
  Grant(*player, kStraying);
  const logic::mischance_t plain = logic::mischance_test(*player, logic::action_context_t(&plain_));
  EXPECT_EQ(plain.confusion + plain.stray, 0);
  const logic::mischance_t marked = logic::mischance_test(*player, logic::action_context_t(&marked_));
  EXPECT_EQ(marked.confusion, 1);
  EXPECT_EQ(marked.stray, 1);
  // Bit (80, 6) marks a skill just as bit (84, 7) does; either one is enough.
  const tovrane::info::skillinf_t second_mark = logic_test::SkillRow(602, 1).Bit(80, 6).Row();
  EXPECT_EQ(logic::mischance_test(*player, logic::action_context_t(&second_mark)).stray, 1);
  // The skill is still the marked one, but a skill that comes through an item keeps the player
  // from going wrong.
  logic::action_context_t with_item(&marked_);
  with_item.item_skill = &plain_;
  EXPECT_EQ(logic::mischance_test(*player, with_item).stray, 0);
  logic::action_context_t without_skill(&marked_);
  without_skill.skill = nullptr;
  EXPECT_EQ(logic::mischance_test(*player, without_skill).stray, 0);
  // The same request without a skill does lead another unit astray, so the exemption belongs to
  // the player and not to the missing skill.
  const auto other = Unit(0x02);
  Grant(*other, kStraying);
  EXPECT_EQ(logic::mischance_test(*other, without_skill).stray, 1);
}

}  // namespace mischance_test_cases
