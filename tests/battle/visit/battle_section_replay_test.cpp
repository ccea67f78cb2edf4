// A whole battle saved mid-floor through the battle system's own section and restored from those
// bytes twice, each restore at one clock reading with the reseed count from 0 and the global
// generator as saved: both restores play the remaining turns alike (the same turn logs and order
// dumps), and a restored battle writes the section its restore read, but for the new ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_replay/replay_battle.h"

namespace battle_section_replay_test {

using battle_replay::input_t;

TEST(BattleSectionReplay, TwoRestoresOfOneSectionPlayTheSameTurns) {
  // Walks and attacks, a poison, a shove and a sweep after the save. (A thrown dart identifies
  // its kind in the game data, which a save keeps outside the battle's section.)
  std::vector<input_t> inputs(10, input_t::automatic);
  inputs.insert(inputs.end(), {input_t::poison, input_t::push, input_t::skill, input_t::walk, input_t::attack});
  const std::vector<std::string> texts =
      battle_replay::run_section_restored_battle({.seed = 1, .turns = 20, .inputs = inputs}, 10, 2);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_NE(texts[0].find("turn 11:"), std::string::npos);
  EXPECT_NE(texts[0].find("turn 20:"), std::string::npos);
  EXPECT_EQ(texts[0].find("turn 10:"), std::string::npos);
  EXPECT_FALSE(texts[2].empty());  // the section written right after the last restore
}

}  // namespace battle_section_replay_test
