// Seeds, the global xorshift128 generator, random floats, locks.
#include "tlib/sys/random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tlib/sys/locks.h"

namespace {
std::function<std::uint32_t()> sequence(std::vector<std::uint32_t> values) {
  auto index = std::make_shared<std::size_t>(0);
  return [values, index] { return values.at((*index)++); };
}

TEST(RandomSeed, WordsTakeTheDrawsInReverseOrder) {
  random_seed_t seed{};
  tovrane::fill_random_seed(seed, sequence({11, 22, 33, 44}));
  EXPECT_EQ(seed.words[3], 11u);
  EXPECT_EQ(seed.words[2], 22u);
  EXPECT_EQ(seed.words[1], 33u);
  EXPECT_EQ(seed.words[0], 44u);
}

TEST(RandomSeed, ZeroWordsAreDrawnAgainAtMostFourTimes) {
  random_seed_t seed{};
  // Word 3, 2, 1 get 5, 6, 7; word 0 gets 0, then re-draws 0, 0, 9.
  tovrane::fill_random_seed(seed, sequence({5, 6, 7, 0, 0, 0, 9}));
  EXPECT_EQ(seed.words[0], 9u);
  tovrane::fill_random_seed(seed, sequence({5, 6, 7, 0, 0, 0, 0, 0}));
  EXPECT_EQ(seed.words[0], 0u);
}

TEST(RandomSeed, SystemSeedWordsAreNonZero) {
  random_seed_t seed{};
  make_random_seed(seed);
  for (const std::uint32_t word : seed.words) EXPECT_NE(word, 0u);
}

TEST(Xorshift, StepFollowsTheDocumentedShifts) {
  xorshift128_t state{1, 2, 3, 4};
  EXPECT_EQ(xorshift128_step(state), 2061u);
  EXPECT_EQ(state.x, 2u);
  EXPECT_EQ(state.y, 3u);
  EXPECT_EQ(state.z, 4u);
  EXPECT_EQ(state.w, 2061u);
}

TEST(RandomFloat, RangesAndTheTopDraw) {
  xorshift128_t& global = global_xorshift128();
  const xorshift128_t saved = global;
  EXPECT_EQ(random_float({2.5f, 2.5f}), 2.5f);
  for (int i = 0; i < 100; ++i) {
    const float v = random_float({3.0f, 1.0f});
    EXPECT_GE(v, 1.0f);
    EXPECT_LE(v, 3.0f);
  }
  global = xorshift128_t{0, 0, 0, 0xFFFFE000u};  // the next output is 0xFFFFFFFF
  EXPECT_EQ(random_float({2.0f, 3.0f}), 3.0f);
  global = saved;
  EXPECT_EQ(pow_float(7.5f, 0), 1.0);
  EXPECT_EQ(pow_float(2.0f, 10), 1024.0);
}

TEST(Locks, GlobalLockIsRecursiveAndScopedLockReleases) {
  CRITICAL_SECTION* const global = GetGlobalLock();
  EXPECT_EQ(global, GetGlobalLock());
  lock_enter(global);
  {
    scoped_lock_t hold(global);
    EXPECT_EQ(global->RecursionCount, 2);
  }
  EXPECT_EQ(global->RecursionCount, 1);
  EXPECT_EQ(lock_leave(global), 0);
  EXPECT_EQ(global->RecursionCount, 0);
}

TEST(CrtRand, EachThreadStartsFromSeedOneWithTheRunTimesSequence) {
  const std::vector<int> expected{41, 18467, 6334, 26500, 19169};
  std::vector<int> drawn, other;
  std::thread([&] {
    for (int i = 0; i < 5; ++i) drawn.push_back(crt_rand());
  }).join();
  std::thread([&] {
    for (int i = 0; i < 5; ++i) other.push_back(crt_rand());
    crt_srand(1);
    other.push_back(crt_rand());
  }).join();
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(std::vector<int>(other.begin(), other.begin() + 5), expected);
  EXPECT_EQ(other.back(), 41);
}
}  // namespace
