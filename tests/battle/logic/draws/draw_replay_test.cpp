// Replay: every draw and shuffle of the battle logic, run twice from one saved set of generator
// states (restored as a saved battle restores them), gives the same results and leaves the
// generators in the same states.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "battle/logic/draws/draws.h"
#include "battle/logic/draws/shuffles.h"

namespace logic_draw_replay_test {
namespace {

namespace logic = tovrane::battle::logic;
using generator32 = tovrane::Xorshift::xorshift_t<32>;
using generator64 = tovrane::Xorshift::xorshift_t<64>;

// The generators as a saved battle keeps them: plain numbers.
struct saved_states {
  // All three starting states are nonzero. An xorshift state of zero would stay zero, every draw
  // would be constant and the check that some generator moved would fail.
  std::uint32_t narrow = 0x1234567u;
  std::uint64_t wide = 0x0123456789ABCDEFull;
  xorshift128_t four{11u, 22u, 33u, 44u};
};

// Generators restored from saved states.
struct generators {
  // Each run builds its own generators from the plain numbers, so nothing a run does can reach the
  // saved states or another run.
  explicit generators(const saved_states& saved) : narrow(saved.narrow), wide(saved.wide), four(saved.four) {}
  generator32 narrow;
  generator64 wide;
  xorshift128_t four;
};

// What a run of one draw left: its results and the generators' states.
struct replay_record {
  // Results of every width are kept as 64-bit signed numbers, so one record type serves all draws.
  std::vector<std::int64_t> results;
  std::uint32_t narrow = 0;
  std::uint64_t wide = 0;
  std::vector<std::uint32_t> four;
  // Compares the results and all three final states, so a replay that gives equal values but takes
  // a different number of outputs still counts as different.
  bool operator==(const replay_record&) const = default;
};

struct replay_case {
  std::string name;
  std::function<void(generators&, std::vector<std::int64_t>&)> run;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// replay_case. Without it a failure would print the parameter as raw bytes.
void PrintTo(const replay_case& c, std::ostream* out) { *out << c.name; }

constexpr int kRounds = 40;

template <class Shuffle>
void ShuffleRounds(Shuffle&& shuffle, std::vector<std::int64_t>& results) {
  // The list is not reset between rounds: each shuffle starts from the order the last one left, so
  // one differing swap carries on into the later rounds. Forty rounds of twelve values record 480
  // results.
  std::vector<std::int64_t> values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (int round = 0; round < kRounds; ++round) {
    shuffle(values);
    results.insert(results.end(), values.begin(), values.end());
  }
}

// The weights and their sum, 0.5 + 2.0 + 1.25 = 3.75, are exact in binary, so the total has no
// rounding error.
logic::weighted_list_t<std::int32_t> ThreeWeights() {
  logic::weighted_list_t<std::int32_t> list;
  list.add(0.5, 1);
  list.add(2.0, 2);
  list.add(1.25, 3);
  return list;
}

const replay_case kReplayCases[] = {
    {"RandomIntBetween",
     [](generators& g, std::vector<std::int64_t>& out) {
       // The range has 1,073,742,825 values, a little over half of the 2^31 words one output can
       // give. Only one whole block fits, so nearly half the words are rejected and the number of
       // outputs varies from draw to draw, which a replay must reproduce.
       for (int i = 0; i < kRounds; ++i) out.push_back(logic::random_int_between({-1000, 0x40000000}, g.narrow));
       out.push_back(logic::random_int_between({std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}, g.narrow));
     }},
    {"RandomIntBetweenB",
     [](generators& g, std::vector<std::int64_t>& out) {
       for (int i = 0; i < kRounds; ++i) out.push_back(logic::random_int_between_b({0, 6}, g.narrow));
     }},
    {"FourWordSampler",
     [](generators& g, std::vector<std::int64_t>& out) {
       // The three calls take turns on one state, so a different number of outputs in one of them
       // would shift the results of those after it.
       for (int i = 0; i < kRounds; ++i) {
         out.push_back(tovrane::rng_get_bits(g.four));
         out.push_back(tovrane::rng_draw(g.four, 1000003u));
         out.push_back(tovrane::random_range_on(-7, 7, g.four));
       }
     }},
    {"RandomInt64Between",
     [](generators& g, std::vector<std::int64_t>& out) {
       for (int i = 0; i < kRounds; ++i) {
         // Values of 2^63 and above become negative in the cast, but different values stay
         // different, so comparing the records loses nothing.
         out.push_back(static_cast<std::int64_t>(
             logic::random_int64_between(g.wide, logic::make_int64_range(std::numeric_limits<std::uint64_t>::max()))));
         // This range has more than 2^32 values, so one 32-bit output cannot cover it and each
         // attempt joins two.
         out.push_back(static_cast<std::int64_t>(logic::random_int64_between(g.wide, {3, 0x300000000ull})));
       }
     }},
    {"WeightedPicks",
     [](generators& g, std::vector<std::int64_t>& out) {
       const logic::weighted_list_t<std::int32_t> list = ThreeWeights();
       for (int i = 0; i < kRounds; ++i) {
         // The picks return a pointer that is null only for an empty list. This list has three
         // entries, so the dereference is valid.
         out.push_back(*logic::weighted_pick(g.narrow, list));
         out.push_back(*logic::weighted_pick_ex(g.narrow, list.entries, list.total));
         out.push_back(*logic::weighted_pick_x64(g.wide, list));
       }
     }},
    {"DrawCopies",
     [](generators& g, std::vector<std::int64_t>& out) {
       for (int i = 0; i < kRounds; ++i) {
         // The copy starts at the state before the stored generator's step. The record holds only
         // the stored generators' states, so what the copies draw shows up in the results alone.
         generator32 narrow = logic::draw_copy(g.narrow);
         generator64 wide = logic::draw_copy(g.wide);
         out.push_back(logic::random_int_between({0, 99}, narrow));
         // The temporary list lives until the end of the full expression, so the picked value is
         // read before the list is destroyed. Keeping the returned pointer for a later statement
         // would leave it dangling.
         out.push_back(*logic::weighted_pick_x64(wide, ThreeWeights()));
       }
     }},
    {"ShuffleCells",
     [](generators& g, std::vector<std::int64_t>& out) {
       ShuffleRounds([&](auto& values) { logic::shuffle_cells(values, g.narrow); }, out);
     }},
    {"ShuffleIds",
     [](generators& g, std::vector<std::int64_t>& out) {
       ShuffleRounds([&](auto& values) { logic::shuffle_ids(values, g.wide); }, out);
     }},
    {"ShuffleCandidates",
     [](generators& g, std::vector<std::int64_t>& out) {
       ShuffleRounds([&](auto& values) { logic::shuffle_candidates(values, g.narrow); }, out);
     }},
    {"ShuffleActionCandidates",
     [](generators& g, std::vector<std::int64_t>& out) {
       ShuffleRounds([&](auto& values) { logic::shuffle_action_candidates(values, g.wide); }, out);
     }},
};

// The states are read after the draw has run. Only what goes through the generators passed in is
// recorded, so a draw that used some other random source would show up as differing results.
replay_record RunFrom(const saved_states& saved, const replay_case& c) {
  generators g(saved);
  replay_record record;
  c.run(g, record.results);
  record.narrow = g.narrow.state();
  record.wide = g.wide.state();
  record.four = {g.four.x, g.four.y, g.four.z, g.four.w};
  return record;
}

class DrawReplay : public testing::TestWithParam<replay_case> {};

TEST_P(DrawReplay, RunTwiceFromOneSavedStateGivesTheSameResultsAndStates) {
  const saved_states saved;
  const replay_record first = RunFrom(saved, GetParam());
  const replay_record second = RunFrom(saved, GetParam());
  // Two empty records would compare equal, so a case that pushes no result must fail here.
  EXPECT_FALSE(first.results.empty());
  EXPECT_EQ(first, second);
  // The run moved at least one generator: the draws are not constant.
  const std::vector<std::uint32_t> saved_four{saved.four.x, saved.four.y, saved.four.z, saved.four.w};
  // One generator is enough, because most cases use only one of the three and leave the others at
  // their saved states.
  EXPECT_TRUE(first.narrow != saved.narrow || first.wide != saved.wide || first.four != saved_four);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryDraw, DrawReplay, testing::ValuesIn(kReplayCases),
                         [](const testing::TestParamInfo<replay_case>& info) { return info.param.name; });

}  // namespace
}  // namespace logic_draw_replay_test
