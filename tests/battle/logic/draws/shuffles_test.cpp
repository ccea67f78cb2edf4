// The named shuffles: what they draw for short lists, pinned permutations of 0 .. 9, the draw of
// each position, and that every order of three elements comes out about as often.
#include "battle/logic/draws/shuffles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <vector>

#include "battle/logic/draws/draw_counting.h"
#include "data/random/xorshift_draws.h"

namespace logic_shuffles_test {
namespace {

namespace logic = tovrane::battle::logic;
using generator32 = tovrane::Xorshift::xorshift_t<32>;
using generator64 = tovrane::Xorshift::xorshift_t<64>;
using draw_counting::StepsBetween;

constexpr std::uint64_t kPinned64 = 88172645463325252ull;
constexpr std::uint32_t kPinned32 = 2463534242u;

// Each element equals its starting index, so after a shuffle the list reads directly as the
// permutation.
std::vector<std::int32_t> ZeroToNine() {
  std::vector<std::int32_t> values(10);
  std::iota(values.begin(), values.end(), 0);
  return values;
}

TEST(NamedShuffles, OneElementDrawsNothingAndStaysPut) {
  generator32 narrow(kPinned32);
  generator64 wide(kPinned64);
  std::vector<logic::candidate_cell_t> cells{{1, 2, 3}};
  logic::shuffle_cells(cells, narrow);
  std::vector<std::int32_t> ids{7};
  logic::shuffle_ids(ids, wide);
  std::array<const void*, 1> candidates{&cells};
  logic::shuffle_candidates(candidates, narrow);
  // This list is empty, so the zero-length case is covered beside the single elements; a loop
  // bound of size - 1 would wrap around here.
  std::vector<std::int32_t> actions;
  logic::shuffle_action_candidates(actions, wide);
  // Each generator went through two of the four shuffles, so one comparison covers both.
  EXPECT_EQ(narrow, generator32(kPinned32));
  EXPECT_EQ(wide, generator64(kPinned64));
  EXPECT_EQ(cells, (std::vector<logic::candidate_cell_t>{{1, 2, 3}}));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{7}));
}

TEST(NamedShuffles, TwoActionCandidatesDrawOnceWithKTwo) {
  // k = 2 accepts every output (m mod 2 = 1 = k - 1); the pair swaps when the output is even.
  for (std::uint64_t seed = 1; seed <= 64; ++seed) {
    // The multiplier is odd, so modulo 2^64 the 64 seeds give distinct states and none is zero.
    generator64 generator(seed * 0x9E3779B97F4A7C15ull);
    const generator64 before = generator;
    // Read from a temporary copy, so looking at the output does not advance the generator the
    // shuffle will use.
    const std::uint32_t output = generator64(before).next();
    std::array<int, 2> pair{1, 2};
    logic::shuffle_action_candidates(pair, generator);
    EXPECT_EQ(StepsBetween(before, generator), 1u) << seed;
    // The draw for position 1 is the output modulo 2: 1 leaves the second element where it is, and
    // 0 swaps it with the first.
    EXPECT_EQ(pair, (output % 2 == 0 ? std::array<int, 2>{2, 1} : std::array<int, 2>{1, 2})) << seed;
  }
}

TEST(NamedShuffles, PinnedSeedsGivePinnedPermutations) {
  std::vector<std::int32_t> ids = ZeroToNine();
  generator64 wide(kPinned64);
  logic::shuffle_ids(ids, wide);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{6, 7, 8, 2, 1, 4, 9, 0, 5, 3}));
  // Ten elements take nine draws, one for each position from 1 to 9; position 0 has nothing to
  // choose.
  EXPECT_EQ(StepsBetween(generator64(kPinned64), wide), 9u);  // small bounds never reject here

  std::vector<std::int32_t> actions = ZeroToNine();
  generator64 wide_again(kPinned64);
  logic::shuffle_action_candidates(actions, wide_again);
  EXPECT_EQ(actions, ids);  // the same shuffle on the same generator kind

  std::vector<logic::candidate_cell_t> cells;
  // y is tied to x so that the loop below can tell a cell that moved as a whole from one whose
  // fields were shuffled apart.
  for (const std::int32_t i : ZeroToNine()) cells.push_back({i, -i, i % 8});
  generator32 narrow(kPinned32);
  logic::shuffle_cells(cells, narrow);
  std::vector<std::int32_t> order;
  for (const logic::candidate_cell_t& cell : cells) {
    EXPECT_EQ(cell.y, -cell.x);  // cells move whole
    order.push_back(cell.x);
  }
  EXPECT_EQ(order, (std::vector<std::int32_t>{3, 7, 5, 0, 1, 9, 2, 4, 8, 6}));
}

TEST(NamedShuffles, EachPositionDrawsBelowItsIndexPlusOne) {
  // The reaction candidates are shuffled with the draw j = below(i + 1) for i = 1 .. n - 1.
  std::vector<std::int32_t> values = ZeroToNine();
  // The pointers refer to elements of the list above, which must not grow or be reordered while
  // they are in use; the shuffle moves only the pointers.
  std::vector<const std::int32_t*> pointers;
  for (const std::int32_t& value : values) pointers.push_back(&value);
  generator32 generator(kPinned32);
  std::vector<const std::int32_t*> expected = pointers;
  // The replay starts from the same state as the shuffle, so the final comparison also shows that
  // both took the same number of outputs.
  generator32 replay = generator;
  for (std::uint32_t i = 1; i < expected.size(); ++i) {
    // The bound i + 1 lets an element stay in place; with i it would have to move every time and
    // some orders could not occur. From this seed 361735857 % 2 = 1 and 1248683453 % 3 = 2 move
    // nothing, then 1032072400 % 4 = 0 swaps positions 3 and 0.
    const std::uint32_t j = tovrane::Xorshift::xorshift32_below(replay, i + 1);
    if (j != i) std::swap(expected[i], expected[j]);
  }
  logic::shuffle_candidates(pointers, generator);
  EXPECT_EQ(pointers, expected);
  EXPECT_EQ(generator, replay);
}

TEST(NamedShuffles, EveryOrderOfThreeComesOutAboutEquallyOften) {
  generator64 generator(kPinned64);
  std::map<std::array<int, 3>, int> counts;
  constexpr int kShuffles = 60000;
  for (int i = 0; i < kShuffles; ++i) {
    // Every shuffle starts again from 0, 1, 2, so the counts measure single shuffles, while the
    // generator runs on through all of them.
    std::array<int, 3> order{0, 1, 2};
    logic::shuffle_ids(order, generator);
    ++counts[order];
  }
  // An order that did not occur would be missing from the map and the loop below would not notice
  // it, so the number of orders is checked first.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, count] : counts) {
    // Each order is expected 60000 / 6 = 10000 times with a standard deviation of about 91, so 400
    // allows more than four deviations. The seed is fixed, so the outcome is the same on every
    // run.
    EXPECT_NEAR(count, kShuffles / 6, 400) << order[0] << order[1] << order[2];
  }
}

}  // namespace
}  // namespace logic_shuffles_test
