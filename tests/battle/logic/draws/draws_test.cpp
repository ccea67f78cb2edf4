// The battle logic's draws: the generators' published first outputs, how many outputs each
// bounded draw takes, the weighted picks' walk, the 64-bit range draw and the copy-and-step
// rule of stored generators.
#include "battle/logic/draws/draws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "battle/logic/draws/draw_counting.h"
#include "data/random/uniform_draw.h"

namespace logic_draws_test {
namespace {

namespace logic = tovrane::battle::logic;
using tovrane::Xorshift::int_range_t;
using generator32 = tovrane::Xorshift::xorshift_t<32>;
using generator64 = tovrane::Xorshift::xorshift_t<64>;
using draw_counting::NthOutput;
using draw_counting::StepsBetween;

// The pinned values below hold only for these seeds and have to change together with them.
constexpr std::uint64_t kDefaultSeed64 = 88172645463325252ull;
constexpr std::uint32_t kSeed32 = 2463534242u;
constexpr xorshift128_t kSeed128{123456789u, 362436069u, 521288629u, 88675123u};
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

TEST(DrawGoldens, TheThreeGeneratorsGiveTheirPublishedFirstOutputs) {
  generator64 wide(kDefaultSeed64);
  // The generator has 64 bits of state, but each call gives a 32-bit output; 64-bit values further
  // down are joined from two calls.
  for (const std::uint32_t expected : {0xfbde15b0u, 0xae2cc59bu, 0x27529ad0u, 0x432a8be5u}) EXPECT_EQ(wide.next(), expected);
  generator32 narrow(kSeed32);
  for (const std::uint32_t expected : {361735857u, 1248683453u, 1032072400u}) EXPECT_EQ(narrow.next(), expected);
  xorshift128_t four = kSeed128;
  for (const std::uint32_t expected : {3701687786u, 458299110u, 2500872618u})
    EXPECT_EQ(tovrane::rng_get_bits(four), expected);
}

TEST(DrawGoldens, CanonicalDoublesOfTheFirstTwoOutputs) {
  generator64 wide(kDefaultSeed64);
  // Here the second output is the more significant one: 0xae2cc59b / 2^32 is about 0.6804, and the
  // first output only adds bits below that. The 64-bit integer draws join their outputs the other
  // way round, first one high.
  EXPECT_DOUBLE_EQ(tovrane::Xorshift::xorshift64_canonical(wide), 0.6803706651515927);
  generator32 narrow(kSeed32);
  // The narrow generator gives 31 bits per output, so the scale is 2^31: the second output,
  // 1248683453 / 2^31, is about 0.58146.
  EXPECT_DOUBLE_EQ(tovrane::Xorshift::xorshift32_canonical(narrow), 0.5814635442422919);
}

// One draw of the table: its result and the outputs it took, beside what the rule gives from
// the generator's first outputs.
struct observed_draw {
  // The expected value and count travel with the observed ones, so a single test body can check
  // rows that use different generators and result types.
  std::int64_t value = 0;
  std::int64_t expected = 0;
  unsigned outputs = 0;
  unsigned expected_outputs = 0;
};
struct count_case {
  std::string name;
  // The draw is stored as a function and runs inside the test, so a failure is reported against
  // its own row and not while the table is being built.
  std::function<observed_draw()> draw;
};
void PrintTo(const count_case& c, std::ostream* out) { *out << c.name; }

// `random_int_between` from the 32-bit seed, with the outputs the range should take.
observed_draw IntBetween(const int_range_t range, const std::int64_t expected, const unsigned outputs) {
  // Every call starts a new generator at the seed, so rows do not depend on each other or on the
  // order in which they run.
  generator32 generator(kSeed32);
  const generator32 before = generator;
  const std::int32_t value = logic::random_int_between(range, generator);
  // When the end state is not found within the step limit, the count becomes the largest unsigned
  // value, which matches no expected count, so the row fails.
  return {value, expected, StepsBetween(before, generator).value_or(~0u), outputs};
}

// The first two outputs of the 32-bit seed.
const auto kOutput1 = static_cast<std::uint32_t>(NthOutput(generator32(kSeed32), 0));
// NthOutput takes its generator by value and counts from 0, so index 1 is the second output. These
// constants need the seed above them to be initialised first and the table below them to come
// after.
const auto kOutput2 = static_cast<std::uint32_t>(NthOutput(generator32(kSeed32), 1));
const auto kOutput3 = static_cast<std::uint32_t>(NthOutput(generator32(kSeed32), 2));
const auto kOutput4 = static_cast<std::uint32_t>(NthOutput(generator32(kSeed32), 3));

// IntBetween rows give range, expected value and output count. Up to 2^31 values one 31-bit output
// is enough; above that two are joined as (first << 31) | second in 32 bits, which keeps only the
// lowest bit of the first. For the full range the first output, 361735857, is odd, so the word is
// 2^31 + 1248683453, and adding the minimum wraps it to 1248683453. A range ending at kIntMin is
// read as unsigned and ends at 2^31.
const count_case kCountCases[] = {
    {"RangeOfOneValueTakesNothing", [] { return IntBetween({-5, -5}, -5, 0); }},
    {"ZeroToOneTakesOneOutputModTwo", [] { return IntBetween({0, 1}, kOutput1 % 2, 1); }},
    {"FullInt32RangeTakesTwoOutputsAsOneWord",
     [] { return IntBetween({kIntMin, kIntMax}, static_cast<std::int32_t>(kIntMin + ((kOutput1 << 31) | kOutput2)), 2); }},
    // 2^31 values: mask % n = n - 1, so the first output is always accepted as it is.
    {"RangeOfTwoToThe31TakesOneOutputNeverRejected", [] { return IntBetween({0, kIntMax}, kOutput1, 1); }},
    // 2^31 + 1 values: two outputs per attempt; from this seed the first word (o1 odd, so at
    // least 2^31 + 1) falls in the top block and the second is accepted.
    {"RangeOfTwoToThe31PlusOneRejectsAWholeTwoOutputAttempt",
     [] { return IntBetween({0, kIntMin}, ((kOutput3 << 31) | kOutput4) % 0x80000001u, 4); }},
    {"ShiftedRangeOfTwoToThe31TakesOneOutput", [] { return IntBetween({kIntMin, -1}, kIntMin + static_cast<std::int64_t>(kOutput1), 1); }},
    {"FourWordDrawOfOneTakesNothing",
     [] {
       // A bound of 1 leaves only the value 0, so the state must come back unchanged.
       xorshift128_t state = kSeed128;
       const std::uint32_t value = tovrane::rng_draw(state, 1);
       return observed_draw{value, 0, StepsBetween(kSeed128, state).value_or(~0u), 0};
     }},
    {"FourWordAllBitsTakeOneOutput",
     [] {
       xorshift128_t state = kSeed128;
       const std::uint32_t value = tovrane::rng_get_bits(state);
       return observed_draw{value, 3701687786u, StepsBetween(kSeed128, state).value_or(~0u), 1};
     }},
    {"FloorRangeOverFullWidthIsLoPlusAllBits",
     [] {
       // This generator gives 32 bits per output, so one covers the full width. The sum is
       // unsigned and wraps: 2^31 + 3701687786 - 2^32 = 1554204138.
       xorshift128_t state = kSeed128;
       const std::int32_t value = tovrane::random_range_on(kIntMin, kIntMax, state);
       return observed_draw{value, static_cast<std::int32_t>(kIntMin + 3701687786u),
                            StepsBetween(kSeed128, state).value_or(~0u), 1};
     }},
    {"Int64RangeOfOneValueTakesNothing",
     [] {
       // The range is [1, 1], so the value is known without drawing.
       generator64 generator(kDefaultSeed64);
       const std::uint64_t value = logic::random_int64_between(generator, logic::make_int64_range(1));
       return observed_draw{static_cast<std::int64_t>(value), 1,
                            StepsBetween(generator64(kDefaultSeed64), generator).value_or(~0u), 0};
     }},
    {"Int64FullSpanTakesTwoOutputsFirstHigh",
     [] {
       generator64 generator(kDefaultSeed64);
       // The upper end wraps around to 4, below the lower end 5, and the unsigned span hi - lo is
       // still 2^64 - 1, so every 64-bit word is accepted. The value is the joined word plus 5,
       // also modulo 2^64.
       const std::uint64_t value =
           logic::random_int64_between(generator, {5, std::numeric_limits<std::uint64_t>::max() + std::uint64_t{5}});
       return observed_draw{static_cast<std::int64_t>(value), static_cast<std::int64_t>(0xfbde15b0ae2cc59bull + 5),
                            StepsBetween(generator64(kDefaultSeed64), generator).value_or(~0u), 2};
     }},
};

class DrawOutputCounts : public testing::TestWithParam<count_case> {};

TEST_P(DrawOutputCounts, TakeTheRulesOutputsAndGiveTheRulesValue) {
  const observed_draw draw = GetParam().draw();
  EXPECT_EQ(draw.value, draw.expected);
  // A separate check from the value, because a draw can give the right number and still leave the
  // generator in the wrong place for whatever draws next.
  EXPECT_EQ(draw.outputs, draw.expected_outputs);
}

INSTANTIATE_TEST_SUITE_P(Table, DrawOutputCounts, testing::ValuesIn(kCountCases),
                         [](const testing::TestParamInfo<count_case>& info) { return info.param.name; });

TEST(RangeDraws, TwoToThe31PlusOneValuesTakeTwoOutputsPerAttempt) {
  for (std::uint32_t seed = 1; seed <= 500; ++seed) {
    // The multiplier is odd, so multiplying modulo 2^32 is one-to-one: the seeds give distinct
    // starting states and none of them is zero.
    generator32 generator(seed * 2654435761u);
    const generator32 before = generator;
    const std::int32_t value = logic::random_int_between({0, kIntMin}, generator);  // 0 .. 2^31
    // Nearly half of the attempts are rejected, so the count varies. value() throws if it goes
    // past 256 steps, which fails the test.
    const unsigned outputs = StepsBetween(before, generator).value();
    // An odd count would mean that a rejected attempt had kept one of its two outputs for the
    // next.
    EXPECT_EQ(outputs % 2, 0u) << seed;
    EXPECT_GE(outputs, 2u) << seed;
    // The largest value, 2^31, comes back as the most negative int32, so the bound is checked on
    // the unsigned form.
    EXPECT_LE(static_cast<std::uint32_t>(value), 0x80000000u) << seed;
  }
}

TEST(RangeDraws, TwoToThe31ValuesNeverRejectOverManySeeds) {
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    generator32 generator(seed * 2654435761u);
    // Works on a copy, so the generator is still at its start for the draw below.
    const std::uint32_t first = static_cast<std::uint32_t>(NthOutput(generator, 0));
    // An output has at most 31 bits and the range holds exactly 2^31 values, so the output is
    // itself the result and the cast cannot change it.
    EXPECT_EQ(logic::random_int_between({0, kIntMax}, generator), static_cast<std::int32_t>(first));
    EXPECT_EQ(StepsBetween(generator32(seed * 2654435761u), generator), 1u);
  }
}

TEST(RangeDraws, TheSecondNameOverZeroToSixNeverGivesSeven) {
  generator32 generator(kSeed32);
  std::set<std::int32_t> seen;
  for (int i = 0; i < 10000; ++i) {
    const std::int32_t value = logic::random_int_between_b({0, 6}, generator);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 6);
    seen.insert(value);
  }
  // Together with the bounds checked in the loop, seven distinct values mean that each of 0 to 6
  // came up.
  EXPECT_EQ(seen.size(), 7u);
  generator32 again(kSeed32);
  std::vector<std::int32_t> first;
  for (int i = 0; i < 6; ++i) first.push_back(logic::random_int_between_b({0, 6}, again));
  // The values are the outputs modulo 7: 361735857 is a multiple of 7 and gives 0, 1248683453
  // leaves 3 and 1032072400 leaves 2.
  EXPECT_EQ(first, (std::vector<std::int32_t>{0, 3, 2, 5, 0, 5}));
}

TEST(Int64Range, OneToTheTopNeverGivesZeroAndItsFirstValueIsTheFirstTwoOutputsPlusOne) {
  generator64 generator(kDefaultSeed64);
  const logic::int64_range_t range = logic::make_int64_range(std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(range.lo, 1u);
  // The range starts at 1, so the joined word 0xfbde15b0ae2cc59b comes out one higher.
  EXPECT_EQ(logic::random_int64_between(generator, range), 0xfbde15b0ae2cc59cull);
  for (int i = 0; i < 10000; ++i) ASSERT_NE(logic::random_int64_between(generator, range), 0u);
}

TEST(Int64Range, APinnedSeedGivesPinnedValues) {
  generator64 generator(kDefaultSeed64);
  std::vector<std::uint64_t> values;
  // The range is 1 to 6, so each value is an output modulo 6, plus 1: 0xfbde15b0 leaves 4 and
  // gives 5, 0xae2cc59b leaves 3 and gives 4.
  for (int i = 0; i < 6; ++i) values.push_back(logic::random_int64_between(generator, logic::make_int64_range(6)));
  EXPECT_EQ(values, (std::vector<std::uint64_t>{5, 4, 1, 4, 3, 2}));
  EXPECT_EQ(StepsBetween(generator64(kDefaultSeed64), generator), 6u);  // one output each below 2^32 values
}

// Scripted outputs, in order.
struct scripted_outputs {
  std::vector<std::uint32_t> outputs;
  std::size_t taken = 0;
  // at() throws when a draw asks for more outputs than were scripted, so an extra attempt fails
  // the test and does not read past the end.
  std::uint64_t operator()() { return outputs.at(taken++); }
};

TEST(Int64Range, TheTopValueOfTheWholeDrawIsRejectedAndDrawnAgainWhole) {
  // [1, 2^64 - 1] has 2^64 - 1 values: r = 2^64 - 1 falls in the incomplete top block.
  scripted_outputs source{{0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000001u, 0x00000002u}};
  const std::uint64_t n = std::numeric_limits<std::uint64_t>::max();
  // The first pair joins to 2^64 - 1, which equals n and so lies outside the one whole block 0 to
  // n - 1. The second attempt replaces both halves and gives 0x0000000100000002; redrawing only
  // one half would leave ones in the other.
  EXPECT_EQ((tovrane::Xorshift::uniform_below<std::uint64_t, 32>(source, n)), 0x0000000100000002ull);
  EXPECT_EQ(source.taken, 4u);
  // A range just above 2^32 values gathers two outputs per attempt, first most significant.
  scripted_outputs wide{{0x00000001u, 0x00000000u}};
  // The pair 1, 0 joins to 2^32, the largest value below this bound, and is accepted on the first
  // attempt. Joined the other way round it would give 1.
  EXPECT_EQ((tovrane::Xorshift::uniform_below<std::uint64_t, 32>(wide, 0x100000001ull)), 0x100000000ull);
  EXPECT_EQ(wide.taken, 2u);
}

// A total for which canonical * total is `c`, searched next to c / canonical; exactly `c` where
// the products reach it, else the nearest found.
double TotalLandingOn(const double canonical, const double c) {
  double total = c / canonical;
  // Division rounds, so the product can miss c by a few units in the last place. Each pass moves
  // the total to the next double towards c. The limit of 64 ends the search when the products step
  // over c without reaching it.
  for (int i = 0; i < 64 && canonical * total != c; ++i)
    total = canonical * total < c ? std::nextafter(total, 1e300) : std::nextafter(total, 0.0);
  return total;
}

struct landing_case {
  double c;
  std::int32_t picked;
  bool on_boundary;  // c equals what remains of an entry's weight: the landing must be exact
};

TEST(WeightedPicks, EveryPickWalksFromTheDrawAndAnExactLandingPicksThatEntry) {
  logic::weighted_list_t<std::int32_t> list;
  list.add(1.0, 10);
  list.add(1.0, 20);
  list.add(2.0, 30);
  EXPECT_EQ(list.total, 4.0);
  // The walk picks the first entry whose weight is at least c and otherwise subtracts that weight.
  // For 2.0 it passes the first entry, has 1.0 left and picks 20, since 1.0 >= 1.0. For 1.0 it
  // picks 10 at once. For 3.6 it has 2.6 and then 1.6 left, and 2.0 covers that, so it picks 30.
  for (const landing_case c : {landing_case{2.0, 20, true}, landing_case{1.0, 10, true}, landing_case{3.6, 30, false}}) {
    generator32 narrow(kSeed32);
    // The probe runs ahead on a copy to learn the fraction the pick will draw. The pick must later
    // end at the same state, which also proves how many outputs it took.
    generator32 probe = narrow;
    const double u32 = tovrane::Xorshift::xorshift32_canonical(probe);
    const double total32 = TotalLandingOn(u32, c.c);
    // A boundary case proves something only when the product is exactly c; one unit off and the
    // neighbouring entry could be the right answer. 3.6 lies well inside the last entry, so the
    // nearest total is enough.
    if (c.on_boundary) {
      ASSERT_EQ(u32 * total32, c.c);
    }
    logic::weighted_list_t<std::int32_t> landing = list;
    // Only the total changes and the weights stay, which steers c to the wanted place. It works
    // because the pick scales by the stored total and does not add up the weights again.
    landing.total = total32;
    // The first pick works on a copy, so the second one starts from the same state and must choose
    // the same entry.
    generator32 for_list = narrow;
    EXPECT_EQ(*logic::weighted_pick(for_list, landing), c.picked) << c.c;
    EXPECT_EQ(*logic::weighted_pick_ex(narrow, list.entries, total32), c.picked) << c.c;
    EXPECT_EQ(narrow, probe);  // two outputs

    generator64 wide(kDefaultSeed64);
    generator64 wide_probe = wide;
    const double u64 = tovrane::Xorshift::xorshift64_canonical(wide_probe);
    // The wide generator draws a different fraction from its seed, so the total has to be searched
    // again for it.
    landing.total = TotalLandingOn(u64, c.c);
    if (c.on_boundary) {
      ASSERT_EQ(u64 * landing.total, c.c);
    }
    EXPECT_EQ(*logic::weighted_pick_x64(wide, landing), c.picked) << c.c;
    EXPECT_EQ(wide, wide_probe);
  }
}

TEST(WeightedPicks, AWeightZeroEntryIsPickedOnlyAtADrawOfExactlyZero) {
  logic::weighted_list_t<std::int32_t> list;
  list.add(0.0, 1);
  list.add(1.0, 2);
  generator64 zero_wide(0);  // state 0 outputs 0: c = 0 exactly
  generator32 zero_narrow(0);
  // With c = 0 the first comparison is 0.0 >= 0.0, so the walk stops at the weightless first
  // entry.
  EXPECT_EQ(*logic::weighted_pick_x64(zero_wide, list), 1);
  EXPECT_EQ(*logic::weighted_pick(zero_narrow, list), 1);
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    generator32 narrow(seed * 2654435761u);
    // Any c above 0 passes the zero weight, subtracts nothing and reaches the second entry.
    EXPECT_EQ(*logic::weighted_pick(narrow, list), 2) << seed;
  }
}

TEST(WeightedPicks, AnEmptyListTakesNoOutputAndGivesNull) {
  const logic::weighted_list_t<const void*> empty;
  generator32 narrow(kSeed32);
  generator64 wide(kDefaultSeed64);
  EXPECT_EQ(logic::weighted_pick(narrow, empty), nullptr);
  // The total is 1.0 here although there are no entries, so a check for a zero total would not
  // catch this call; the entries themselves must be checked.
  EXPECT_EQ(logic::weighted_pick_ex(narrow, empty.entries, 1.0), nullptr);
  EXPECT_EQ(logic::weighted_pick_x64(wide, empty), nullptr);
  EXPECT_EQ(narrow, generator32(kSeed32));
  EXPECT_EQ(wide, generator64(kDefaultSeed64));
}

TEST(WeightedPicks, ADrawPastTheSumOrNaNWeightsGiveTheLastEntry) {
  logic::weighted_list_t<std::int32_t> list;
  list.add(1.0, 1);
  list.add(1.0, 2);
  generator32 narrow(kSeed32);
  // c is about 0.58 * 100 = 58.1, and after both weights are taken off about 56.1 is still left,
  // so the walk runs out of entries.
  EXPECT_EQ(*logic::weighted_pick_ex(narrow, list.entries, 100.0), 2);  // c far above the sum
  // Adding NaN makes the total NaN and with it c. Every comparison with NaN is false, so the
  // weights 1.0 that come first are passed over as well.
  list.add(std::numeric_limits<double>::quiet_NaN(), 3);
  generator64 wide(kDefaultSeed64);
  EXPECT_EQ(*logic::weighted_pick_x64(wide, list), 3);  // a NaN total: no weight is >= c
}

TEST(DrawCopy, TheStoredGeneratorMovesOneStepWhateverTheCopyTakes) {
  // Includes 0, a copy that is not used at all, and 7, more than one pick needs, to show that the
  // stored generator's single step does not depend on use.
  for (const unsigned taken : {0u, 1u, 2u, 7u}) {
    generator32 stored32(kSeed32);
    generator32 copy32 = logic::draw_copy(stored32);
    // The copy holds the state before the step. Two copies taken one after the other therefore
    // overlap: the first reads outputs 1, 2, 3 and the second reads 2, 3, 4.
    EXPECT_EQ(copy32, generator32(kSeed32));
    for (unsigned i = 0; i < taken; ++i) copy32.next();
    // Counted after the copy has been used, so it also shows that the copy shares no state with
    // the stored generator.
    EXPECT_EQ(StepsBetween(generator32(kSeed32), stored32), 1u) << taken;

    generator64 stored64(kDefaultSeed64);
    generator64 copy64 = logic::draw_copy(stored64);
    EXPECT_EQ(copy64, generator64(kDefaultSeed64));
    for (unsigned i = 0; i < taken; ++i) copy64.next();
    EXPECT_EQ(StepsBetween(generator64(kDefaultSeed64), stored64), 1u) << taken;
  }
}

TEST(SkillGenerators, ANonZeroSkillStartsAtTheDefaultSeedAndNoneAtZero) {
  EXPECT_EQ(logic::xorshift64_init(0x22000010), (logic::skill_rng_t{0x22000010, generator64(kDefaultSeed64)}));
  logic::skill_rng_t none = logic::xorshift64_init(0);
  // The result for skill 0 equals a default-constructed one, so callers can compare against that
  // to recognise the absence of a skill.
  EXPECT_EQ(none, logic::skill_rng_t{});
  EXPECT_EQ(none.rng.state(), 0u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(none.rng.next(), 0u);
}

}  // namespace
}  // namespace logic_draws_test
