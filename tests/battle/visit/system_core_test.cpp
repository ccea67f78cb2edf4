// The battle system of a visit: the generators seeded from the floor seed, the fast-forward
// rate, and the pruning of the presentation waits.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "app/settings/settings_values.h"
#include "battle/system/distributer.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "data/state/tables/value_stores.h"

namespace system_core_test {

namespace battle = tovrane::battle;

// The 64-bit xorshift step (shifts 13, 7, 17), written out here to check the generators.
std::uint64_t Step(std::uint64_t x) {
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x;
}

// The state after seeding: 88172645463325252 with its high word replaced, then `skip` steps.
std::uint64_t Seeded(const std::uint32_t high, const int skip) {
  std::uint64_t x = (std::uint64_t{high} << 32) | (88172645463325252ull & 0xffffffffull);
  for (int i = 0; i < skip; ++i) x = Step(x);
  return x;
}

std::uint32_t Rotl(const std::uint32_t word, const int by) { return by == 0 ? word : (word << by) | (word >> (32 - by)); }

TEST(BattleSystemSeeding, EveryGeneratorStartsFromItsRotatedSeedWordAndSkips) {
  const std::shared_ptr<battle::system_t> system = battle::test::make_bare_system();
  const std::array<std::uint32_t, 4> seed{0x12345678u, 0x9abcdef0u, 0x0fedcba9u, 0x87654321u};
  system->floor_seed = seed;
  system->seed_generators();
  struct row_t {
    const char* name;
    const tovrane::Xorshift::xorshift_t<64>& generator;
    std::uint32_t high;
    int skip;
  };
  const row_t rows[] = {
      {"rng_locate", system->rng_locate, seed[0], 3},
      {"rng_trap", system->rng_trap, Rotl(seed[2], 30), 13},
      {"rng_reloc", system->rng_reloc, Rotl(seed[0], 16), 11},
      {"rng_item", system->rng_item, Rotl(seed[2], 2), 5},
      {"rng_acq 1", system->rng_acq[0], Rotl(seed[0], 16), 7},
      {"rng_acq 2", system->rng_acq[1], Rotl(seed[0], 16), 11},
      {"rng_acq 3", system->rng_acq[2], Rotl(seed[0], 16), 13},
      {"rng_acq 4", system->rng_acq[3], Rotl(seed[0], 16), 17},
      {"rng_bomb", system->rng_bomb, Rotl(seed[2], 22), 17},
  };
  for (const row_t& row : rows) EXPECT_EQ(row.generator.state(), Seeded(row.high, row.skip)) << row.name;
}

TEST(BattleSystemSeeding, AFloorSeedOfZerosBecomesThePublishedState) {
  for (std::uint32_t n = 6; n <= 11; ++n) tovrane::data::set_ivalue(n, 0);
  EXPECT_EQ(battle::make_battle_seed(), (std::array<std::uint32_t, 4>{123456789u, 362436069u, 521288629u, 0u}));
}

class BattleSystemFastForward : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = tovrane::Settings().BtlSkipEnable; }
  void TearDown() override { tovrane::Settings().BtlSkipEnable = saved_; }

  std::shared_ptr<battle::system_t> system = battle::test::make_bare_system();

 private:
  std::int32_t saved_ = 0;
};

TEST_F(BattleSystemFastForward, FullSpeedWhileTheBattleWorksOrWithTheSkipOption) {
  tovrane::Settings().BtlSkipEnable = 0;
  EXPECT_EQ(system->fast_forward_rate(), 5.0);  // before the running battle is made
  const std::shared_ptr<battle::main_t> running = battle::main_t::make(*system);
  system->pc += 1;  // a turn under way: the running battle has not acknowledged it
  EXPECT_EQ(system->fast_forward_rate(), 5.0);  // working through a turn
  running->turn_ready = running->input_open = true;
  EXPECT_EQ(system->fast_forward_rate(), 1.0);  // waiting for the player
  tovrane::Settings().BtlSkipEnable = 1;
  EXPECT_EQ(system->fast_forward_rate(), 5.0);
}

TEST(BattleSystemWaits, PruningDropsFinishedTailsAndExpiredTokens) {
  const std::shared_ptr<battle::system_t> system = battle::test::make_bare_system();
  const auto running_tail = std::make_shared<int>(1);
  const auto live_token = std::make_shared<int>(2);
  system->pending_tails = {running_tail, std::make_shared<int>(3), nullptr};
  system->waiting_tokens = {live_token, std::make_shared<int>(4)};
  system->prune_presentation_waits();
  ASSERT_EQ(system->pending_tails.size(), 1u);
  EXPECT_EQ(system->pending_tails.front(), running_tail);
  ASSERT_EQ(system->waiting_tokens.size(), 1u);
  EXPECT_EQ(system->waiting_tokens.front().lock(), live_token);
}

TEST(BattleSystemWaits, TenTurnsOfFinishedChainsLeaveNothingBehind) {
  const std::shared_ptr<battle::system_t> system = battle::test::make_bare_system();
  for (int turn = 0; turn < 10; ++turn) {
    // Each turn's after-action code adds a tail and a token whose chain then finishes.
    system->prune_presentation_waits();
    auto chain = std::make_shared<int>(turn);
    system->pending_tails.push_back(chain);
    system->waiting_tokens.push_back(chain);
  }
  system->prune_presentation_waits();
  EXPECT_TRUE(system->pending_tails.empty());
  EXPECT_TRUE(system->waiting_tokens.empty());
}

}  // namespace system_core_test
