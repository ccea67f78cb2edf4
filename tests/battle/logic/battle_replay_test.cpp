// Whole battles on generated floors, headless: the player (scripted inputs: walk toward the
// nearest foe, attack it when beside it, a sweeping skill every third attack, a wait every sixth
// turn), a valet and four enemies play 30 turns. Each turn is the player's turn step (its
// action, then the phase of the computer-controlled units, closed by the turn-end order) and the
// start of the next turn cycle. Each turn's log lines and order dumps are compared with the
// reference text of the seed, and a second uninterrupted run from the same seed gives the same
// text byte for byte.
// These are logic-only replays: they are compared only with logic-only runs. The set-up and the
// turn loop are the replay library's, shared with the battle_replay program.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "battle_replay/replay_battle.h"
#include "support/golden_text.h"

namespace battle_replay_test {
namespace {

constexpr int kTurns = 30;
// A battle in which a player who only waits falls within these turns.
constexpr std::uint32_t kFallSeed = 1;
constexpr int kFallTurns = 200;

std::string ReferenceOf(std::uint32_t seed) { return "battle/logic/battle_replay_seed" + std::to_string(seed) + ".txt"; }

std::string RunBattle(std::uint32_t seed) {
  return battle_replay::run_battle({.seed = seed, .turns = kTurns, .inputs = {}});
}

class BattleReplay : public testing::TestWithParam<std::uint32_t> {};

TEST_P(BattleReplay, ThirtyTurnsMatchTheSeedsReference) {
  EXPECT_TRUE(test_support::MatchesGoldenText(RunBattle(GetParam()), ReferenceOf(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Seeds, BattleReplay, testing::Values(1u, 7u, 42u));

// The same seed again, in the same process after the other runs: the same text byte for byte.
TEST(BattleReplayAgain, ASecondUninterruptedRunGivesTheSameText) {
  EXPECT_TRUE(test_support::MatchesGoldenText(RunBattle(1), ReferenceOf(1)));
}

// A battle saved after turn 10 and restored from that save twice, each time at one clock reading:
// both restores play turns 11 to 20 alike, and as the reference shows.
TEST(BattleReplaySave, TwoRestoresOfOneSavePlayTheSameTurns) {
  const std::vector<std::string> texts =
      battle_replay::run_restored_battle({.seed = 1, .turns = 20, .inputs = {}}, 10, 2);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_NE(texts[0].find("turn 11:"), std::string::npos);
  EXPECT_EQ(texts[0].find("turn 10:"), std::string::npos);
  EXPECT_TRUE(test_support::MatchesGoldenText(texts[0], "battle/logic/battle_replay_seed1_restored.txt"));
}

// Scripted inputs: the words of a script, a bad word named with its line, and the turns past the
// script's end taking the automatic input (an all-automatic script gives the reference text).
TEST(BattleReplayInputs, ScriptsAreReadWordByWord) {
  std::string error;
  const auto inputs = battle_replay::parse_inputs("walk\n\n# a comment\n attack \nskill\nwait\nauto\n", error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(inputs, (std::vector<battle_replay::input_t>{battle_replay::input_t::walk, battle_replay::input_t::attack,
                                                         battle_replay::input_t::skill, battle_replay::input_t::wait,
                                                         battle_replay::input_t::automatic}));
  EXPECT_TRUE(battle_replay::parse_inputs("walk\nrun\n", error).empty());
  EXPECT_EQ(error, "line 2: unknown input \"run\" (auto, walk, attack, skill, wait, turn, poison, capture, item, push or warp)");
  const std::vector<battle_replay::input_t> automatic(3, battle_replay::input_t::automatic);
  EXPECT_TRUE(test_support::MatchesGoldenText(battle_replay::run_battle({.seed = 7, .turns = kTurns, .inputs = automatic}),
                                              ReferenceOf(7)));
}

// A script with each input once: every turn step of the player in one battle, the turns past the
// script automatic. The caught goblin leaves the floor with its join line; the dart thrown at the
// ogre leaves one in the belongings; the sting's poison starts on the ogre, takes 3 HP at three
// enemy turn ends and ends; the shove knocks the ogre back against the wall; the warp scroll
// read takes the player to another cell and leaves the belongings one item lighter.
TEST(BattleReplayInputs, EachInputPlaysItsTurnStep) {
  std::ifstream file(std::string(ZERIN_TEST_DATA) + "/battle/logic/battle_replay_script.txt", std::ios::binary);
  std::ostringstream script;
  script << file.rdbuf();
  std::string error;
  const std::vector<battle_replay::input_t> inputs = battle_replay::parse_inputs(script.str(), error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(inputs.size(), 12u);
  EXPECT_TRUE(test_support::MatchesGoldenText(battle_replay::run_battle({.seed = 7, .turns = 16, .inputs = inputs}),
                                              "battle/logic/battle_replay_seed7_script.txt"));
}

TEST(BattleReplayInputs, AWaitingPlayerOnlyWaits) {
  const std::string text = battle_replay::run_battle(
      {.seed = 1, .turns = 2, .inputs = {battle_replay::input_t::wait, battle_replay::input_t::wait}});
  EXPECT_NE(text.find("turn 1: wait\n"), std::string::npos);
  EXPECT_NE(text.find("turn 2: wait\n"), std::string::npos);
  EXPECT_EQ(text.find("turn 3:"), std::string::npos);
}

// A player who only waits falls to the enemies at last: the replay stops there with a line saying
// so, and the fallen player takes no further turn.
TEST(BattleReplayInputs, TheReplayStopsWhenThePlayerFalls) {
  const std::vector<battle_replay::input_t> waits(kFallTurns, battle_replay::input_t::wait);
  const std::string text = battle_replay::run_battle({.seed = kFallSeed, .turns = kFallTurns, .inputs = waits});
  const std::size_t fallen = text.find("the player has fallen in turn ");
  ASSERT_NE(fallen, std::string::npos) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
  EXPECT_EQ(text.find("\nturn ", fallen), std::string::npos) << "no turn after the fall";
  EXPECT_EQ(text.back(), '\n');
}

// Every configuration entry at one extreme (the largest and the smallest int32, a huge real, NaN):
// a battle of thirty turns still ends, with no count or size of the configuration walked for
// ever. Entries 0 to 299 cover every entry the battle reads.
TEST(BattleReplayHostile, EveryConfigurationEntryAtAnExtremeStillEnds) {
  for (const double extreme : {2147483647.0, -2147483648.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
    battle_replay::config_entries_t config;
    for (std::int32_t entry = 0; entry < 300; ++entry) config.emplace_back(entry, extreme);
    const std::string text = battle_replay::run_battle({.seed = 1, .turns = kTurns, .inputs = {}}, config);
    EXPECT_NE(text.find("seed 1"), std::string::npos) << extreme;
  }
}

}  // namespace
}  // namespace battle_replay_test
