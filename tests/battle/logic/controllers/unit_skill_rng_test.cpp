// The generator of a skill used by a unit: none for skill 0, the default seed for most skills,
// and for the two special action kinds a state drawn from the controller's shared generator,
// so that every use by one unit continues one sequence.
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/controllers/unit_skill_rng.h"

namespace unit_skill_rng_test {
namespace {

using controller_test::Advanced;
using controller_test::generator64;
namespace logic = tovrane::battle::logic;

// The two values are neighbours, and the default-seed test uses the values just below and just
// above them (0x220000F5 and 0x220000F8), so a range check that is off by one at either end fails
// there.
constexpr std::int32_t kSpecialF6 = 0x220000F6;
constexpr std::int32_t kSpecialF7 = 0x220000F7;

// The state a special use takes from the shared generator: 1 + its next two outputs, first high.
std::uint64_t NextSpecialState(generator64& shared) {
  // The two outputs go into named locals because the operands of one expression have no fixed
  // order, and a compiler could then take the low half first. The generator comes in by reference,
  // so each call leaves the caller's expected generator two outputs further on.
  const std::uint64_t high = shared.next();
  const std::uint64_t low = shared.next();
  // Outputs 1 and 2 give 0x100000002 + 1 = 0x100000003. The sum is unsigned and wraps, so two
  // outputs of all ones would give state 0.
  return 1 + ((high << 32) | low);
}

using UnitSkillRng = controller_test::ControllerTest;

TEST_F(UnitSkillRng, SkillZeroGivesStateZeroAndTouchesNoController) {
  const auto enemy = MakeEnemy(1);
  logic::skill_rng_t none = logic::xorshift64_init_for_unit(0, *enemy);
  EXPECT_EQ(none.skill, 0);
  EXPECT_EQ(none.rng.state(), 0u);
  // An xorshift step only shifts and xors its state, so state 0 stays 0 and every output is 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(none.rng.next(), 0u);
  // A null controller after the call shows that skill 0 returned without creating one for the
  // enemy.
  EXPECT_EQ(enemy->ai, nullptr);
}

TEST_F(UnitSkillRng, OtherSkillsStartAtTheDefaultSeedWithoutASharedGenerator) {
  const auto enemy = MakeEnemy(1);
  for (const std::int32_t skill : {0x220000F5, 0x220000F8, 0x22000010}) {
    const logic::skill_rng_t made = logic::xorshift64_init_for_unit(skill, *enemy);
    EXPECT_EQ(made, (logic::skill_rng_t{skill, generator64(generator64::default_state)})) << skill;
  }
  // These skills do not need the shared generator, so asking for theirs must not create a
  // controller either.
  EXPECT_EQ(enemy->ai, nullptr);
}

TEST_F(UnitSkillRng, UsesOfTheSpecialKindsContinueOneSequenceFourStepsPastTheUnits) {
  const auto enemy = MakeEnemy(1);
  // A copy by value, taken before the first use: it is the base of the expected sequence and the
  // reference for the last check, that the unit's seeds stayed where they were.
  const generator64 own = enemy->seeds;
  // This local follows the shared generator step for step. It starts four steps past the seeds and
  // NextSpecialState moves it two outputs per use, so after the three uses below it is 4 + 3 * 2 =
  // 10 steps past them.
  generator64 expected_shared = Advanced(own, 4);

  const logic::skill_rng_t first = logic::xorshift64_init_for_unit(kSpecialF6, *enemy);
  EXPECT_EQ(first.skill, kSpecialF6);
  EXPECT_EQ(first.rng.state(), NextSpecialState(expected_shared));
  // The reference is kept and read again after the later uses, so the test also relies on the unit
  // keeping the same controller object between uses.
  const logic::log_t& controller = logic::get_unit_log(*enemy);
  ASSERT_NE(controller.action_random, nullptr);  // left holding the shared generator
  EXPECT_EQ(*controller.action_random, expected_shared);

  // Both uses run before their states are checked, so the expected states below must be computed
  // in this same order. The third use has the other special kind and still takes the next two
  // outputs, which shows that the kinds share one sequence.
  const logic::skill_rng_t second = logic::xorshift64_init_for_unit(kSpecialF6, *enemy);
  const logic::skill_rng_t third = logic::xorshift64_init_for_unit(kSpecialF7, *enemy);
  EXPECT_NE(second.rng, first.rng);
  EXPECT_EQ(second.rng.state(), NextSpecialState(expected_shared));
  EXPECT_EQ(third.rng.state(), NextSpecialState(expected_shared));
  EXPECT_EQ(*controller.action_random, expected_shared);
  EXPECT_EQ(enemy->seeds, own);  // the unit's own generator does not move
}

TEST_F(UnitSkillRng, ThePlayerAndAPlainUnitHoldTheSharedGeneratorInTheirControllers) {
  const auto player = MakePlayer();
  // The expected generator is a separate copy. The two sides of the comparison below can therefore
  // be evaluated in either order without disturbing each other.
  generator64 player_shared = Advanced(player->seeds, 4);
  EXPECT_EQ(logic::xorshift64_init_for_unit(kSpecialF7, *player).rng.state(), NextSpecialState(player_shared));
  // Stops the test here if the pointer is null, since the next line dereferences it.
  ASSERT_NE(player->pc->action_random, nullptr);
  EXPECT_EQ(*player->pc->action_random, player_shared);

  const auto plain = MakePlain();
  generator64 plain_shared = Advanced(plain->seeds, 4);
  EXPECT_EQ(logic::xorshift64_init_for_unit(kSpecialF6, *plain).rng.state(), NextSpecialState(plain_shared));
  EXPECT_EQ(*logic::get_unit_log(*plain).action_random, plain_shared);
}

TEST_F(UnitSkillRng, AnExistingSharedGeneratorIsDrawnFromAsItStands) {
  const auto enemy = MakeEnemy(1);
  // Set before the first use, so the controller already holds a generator when the skill asks for
  // one. The expected generator starts at the same 12345 with no four-step advance, so a use that
  // rebuilt it from the unit's seeds would fail.
  logic::get_unit_log(*enemy).action_random = std::make_shared<generator64>(12345u);
  generator64 expected(12345u);
  EXPECT_EQ(logic::xorshift64_init_for_unit(kSpecialF6, *enemy).rng.state(), NextSpecialState(expected));
}

TEST_F(UnitSkillRng, TwoUnitsFromOneSavedGeneratorReplayTheSameStates) {
  const auto first = MakeEnemy(1);
  const auto second = MakeEnemy(1);
  // Must come before the first use: the shared generator is derived from the seeds at that point,
  // and a later change would not reach it.
  second->seeds = first->seeds;
  for (int use = 0; use < 3; ++use) {
    EXPECT_EQ(logic::xorshift64_init_for_unit(kSpecialF6, *first), logic::xorshift64_init_for_unit(kSpecialF6, *second))
        << use;
  }
  EXPECT_EQ(*logic::get_unit_log(*first).action_random, *logic::get_unit_log(*second).action_random);
}

}  // namespace
}  // namespace unit_skill_rng_test
