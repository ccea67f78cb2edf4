// The fire-or-hold roll: weighted walk order, the set-aside of unlikely repeats by the streak
// bands, the one step the caller's generator moves, and the memory's update.
#include "battle/logic/npc/choice_memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/controllers/controller_store.h"
#include "battle/logic/controllers/controllers.h"
#include "data/random/xorshift_draws.h"
#include "data/state/state_fixture.h"

namespace choice_memory_test {
namespace {

namespace logic = tovrane::battle::logic;
using Options = std::vector<logic::choice_option_t>;
using tovrane::Xorshift::xorshift_t;

// The canonical number the roll's copy draws first (and second) from `generator`.
std::pair<double, double> FirstDraws(xorshift_t<64> generator) {
  const double first = tovrane::Xorshift::xorshift64_canonical(generator);
  return {first, tovrane::Xorshift::xorshift64_canonical(generator)};
}

// A seed whose first canonical draw lies in [low, high).
xorshift_t<64> SeedWithFirstDraw(double low, double high, std::uint64_t start = 1) {
  for (std::uint64_t seed = start;; ++seed) {
    const xorshift_t<64> generator(seed * 0x9E3779B97F4A7C15ull);
    const double c = FirstDraws(generator).first;
    if (c >= low && c < high) return generator;
  }
}

TEST(ChoiceMemory, RecordLengthensOrRestartsTheStreak) {
  const auto memory = logic::make_choice_memory();
  EXPECT_EQ(memory->last_value, 0);
  EXPECT_EQ(memory->streak, 0);
  EXPECT_EQ(logic::record_choice(*memory, 0), 0);
  EXPECT_EQ(memory->streak, 1);
  logic::record_choice(*memory, 0);
  EXPECT_EQ(memory->streak, 2);
  logic::record_choice(*memory, 1);
  EXPECT_EQ(memory->last_value, 1);
  EXPECT_EQ(memory->streak, 1);
}

TEST(ChoiceMemory, EqualWeightsWalkTheLargerValueFirst) {
  for (const auto& [low, high, expected] : {std::tuple{0.0, 0.5, 1}, {0.5, 1.0, 0}}) {
    logic::choice_memory_t memory;
    xorshift_t<64> generator = SeedWithFirstDraw(low, high);
    const xorshift_t<64> before = generator;
    Options options = {{0.5, 0}, {0.5, 1}};
    EXPECT_EQ(logic::pick_with_memory(memory, generator, options, 9), expected);
    EXPECT_EQ(options.front().value, 1);
    xorshift_t<64> one_step = before;
    one_step.next();
    EXPECT_EQ(generator.state(), one_step.state());
    EXPECT_EQ(memory.last_value, expected);
    EXPECT_EQ(memory.streak, 1);
  }
}

TEST(ChoiceMemory, NoPositiveWeightGivesTheDefaultAndKeepsTheMemory) {
  logic::choice_memory_t memory{4, 2};
  xorshift_t<64> generator(77);
  Options options = {{0.0, 1}, {-1.0, 2}, {std::numeric_limits<double>::quiet_NaN(), 3}};
  EXPECT_EQ(logic::pick_with_memory(memory, generator, options, 9), 9);
  EXPECT_EQ(memory.last_value, 4);
  EXPECT_EQ(memory.streak, 2);
  EXPECT_EQ(generator.state(), 77u);

  Options one = {{0.0, 1}, {0.3, 6}};
  EXPECT_EQ(logic::pick_with_memory(memory, generator, one, 9), 6);
  EXPECT_EQ(generator.state(), 77u);  // a single option draws nothing
  EXPECT_EQ(memory.last_value, 6);
}

TEST(ChoiceMemory, UnlikelyRepeatIsSetAsideByTheStreakBand) {
  // Value 1 with share 0.2 sits after value 0 (0.8) in the walk: r in [0.8, 1) picks it.
  for (const auto& [share, set_aside] : {std::pair{0.2, true}, {0.4, false}}) {
    logic::choice_memory_t memory{1, 3};
    xorshift_t<64> generator = SeedWithFirstDraw(1.0 - share + 0.01, 1.0);
    Options options = {{share, 1}, {1.0 - share, 0}};
    const std::uint8_t picked = logic::pick_with_memory(memory, generator, options, 9);
    EXPECT_EQ(picked, set_aside ? 0 : 1) << share;
    EXPECT_EQ(memory.last_value, picked);
    EXPECT_EQ(memory.streak, set_aside ? 1 : 4);
  }
  // A streak too short for the band stands.
  logic::choice_memory_t short_streak{1, 1};
  xorshift_t<64> generator = SeedWithFirstDraw(0.81, 1.0);
  Options options = {{0.2, 1}, {0.8, 0}};
  EXPECT_EQ(logic::pick_with_memory(short_streak, generator, options, 9), 1);
}

TEST(ChoiceMemory, SecondDrawOverNothingGivesTheDefault) {
  logic::choice_memory_t memory{1, 3};
  // The walk reaches the 0.1 option (share 0.1, the band of a streak of 1) and only value 1 is left.
  xorshift_t<64> generator = SeedWithFirstDraw(0.91, 1.0);
  Options options = {{0.1, 1}, {0.9, 1}};
  EXPECT_EQ(logic::pick_with_memory(memory, generator, options, 9), 9);
  EXPECT_EQ(memory.last_value, 1);
  EXPECT_EQ(memory.streak, 3);
}

TEST(ChoiceMemory, SameGeneratorAndMemoryRollTheSame) {
  logic::choice_memory_t a;
  logic::choice_memory_t b;
  xorshift_t<64> ga(123456789);
  xorshift_t<64> gb(123456789);
  for (int i = 0; i < 40; ++i) {
    Options oa = {{0.3, 1}, {0.7, 0}};
    Options ob = oa;
    ASSERT_EQ(logic::pick_with_memory(a, ga, oa, 0), logic::pick_with_memory(b, gb, ob, 0)) << i;
  }
  EXPECT_EQ(ga.state(), gb.state());
  EXPECT_EQ(a.streak, b.streak);
}

// Two controllers restored from one backup at one clock reading roll alike on their fourth
// generator and memory.
class ChoiceMemoryRestore : public controller_test::ControllerTest {
 protected:
  std::shared_ptr<logic::ai_t> Restored(const std::vector<std::uint8_t>& bytes) {
    const tovrane::value_node tree = data_test::Parse(bytes);
    ResetRestoreInputs();
    return logic::make_unit_log(nullptr, &tree).ai;
  }
  controller_test::HeldClock clock;
};

TEST_F(ChoiceMemoryRestore, RestoredControllersRollIdentically) {
  logic::ai_t saved;
  saved.randoms[3] = xorshift_t<64>(0xFEEDFACEu);
  tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  logic::write_ai(saved, root);
  const std::vector<std::uint8_t> bytes = tovrane::value_writer_take(root);
  clock.ReadAtTenth(4);
  const auto first = Restored(bytes);
  const auto second = Restored(bytes);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (const auto& ai : {first, second}) ai->rate_memory = logic::make_choice_memory();
  for (int i = 0; i < 20; ++i) {
    Options a = {{0.25, 1}, {0.75, 0}};
    Options b = a;
    ASSERT_EQ(logic::pick_with_memory(*first->rate_memory, first->randoms[3], a, 0),
              logic::pick_with_memory(*second->rate_memory, second->randoms[3], b, 0))
        << i;
  }
  EXPECT_EQ(first->randoms[3].state(), second->randoms[3].state());
}

}  // namespace
}  // namespace choice_memory_test
