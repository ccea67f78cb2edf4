// The game-mode state: the clamps of set_game_mode, the names, and the game-state reset.
#include "data/drop/game_mode.h"

#include <gtest/gtest.h>

#include "data/drop/drop_fixture.h"
#include "data/state/reset/game_data_reset.h"
#include "support/test_names.h"

namespace game_mode_test {

using namespace tovrane::data;

namespace {

// The expected mode is not listed because set_game_mode must store it unchanged; only the
// difficulty is clamped and adjusted.
struct ModeCase {
  const char* name;
  std::int32_t mode, difficulty;
  bool flag;
  std::int32_t expected_difficulty, expected_adjusted;
};

class SetGameMode : public testing::TestWithParam<ModeCase> {
 protected:
  // The mode state outlives a test, so it is put back to keep one case from affecting the next.
  void TearDown() override { reset_game_mode(); }
};

TEST_P(SetGameMode, ClampsAndAdjusts) {
  const ModeCase& c = GetParam();
  // The 77 is an arbitrary marker that must come back unchanged in value.
  set_game_mode(c.mode, c.difficulty, 77, c.flag);
  const game_mode_state_t& state = game_mode_state();
  EXPECT_EQ(state.mode, c.mode);
  EXPECT_EQ(state.difficulty, c.expected_difficulty);
  EXPECT_EQ(state.adjusted_difficulty, c.expected_adjusted);
  EXPECT_EQ(state.adjust_flag, c.flag ? 1 : 0);
  EXPECT_EQ(state.value, 77);
  EXPECT_EQ(state.set_flag, 1);
}

// The clamp comes first: the upper bound is 3, the lower bound is 1 in mode 1 and 0 in the other
// modes shown. The flag then lowers only the adjusted difficulty by two, not below zero: 3 gives
// 1, 2 gives 0, and 0 stays 0. The plain difficulty keeps its clamped value.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetGameMode,
    testing::Values(ModeCase{"five is three", 3, 5, false, 3, 3}, ModeCase{"four is three", 0, 4, false, 3, 3},
                    ModeCase{"mode one with zero is one", 1, 0, false, 1, 1},
                    ModeCase{"mode one with a negative is one", 1, -7, false, 1, 1},
                    ModeCase{"mode zero stays zero", 0, 0, false, 0, 0},
                    ModeCase{"mode zero raises a negative to zero", 0, -2, false, 0, 0},
                    ModeCase{"the flag with two gives zero", 2, 2, true, 2, 0},
                    ModeCase{"the flag with three gives one", 1, 3, true, 3, 1},
                    ModeCase{"the flag leaves zero alone", 0, 0, true, 0, 0}),
    test_support::ByName());

TEST(GameModeName, NamesTheFourModesAndNumbersTheRest) {
  EXPECT_EQ(game_mode_name(0), u"Normal");
  EXPECT_EQ(game_mode_name(1), u"Kaerazu");
  EXPECT_EQ(game_mode_name(2), u"_rouge");
  EXPECT_EQ(game_mode_name(3), u"Kodoku");
  // A number without a name becomes its decimal text, sign included, so the function has a result
  // for unknown modes as well.
  EXPECT_EQ(game_mode_name(4), u"4");
  EXPECT_EQ(game_mode_name(-12), u"-12");
}

class GameModeReset : public drop_test::DropTest {};

TEST_F(GameModeReset, DiscardingTheGameDataSetsModeZeroWithItsSetFlag) {
  // The set flag starts at 0 and mode, difficulty and two other fields start nonzero, so the
  // comparison fails if the reset leaves one of them untouched. The flag must end at 1, not 0.
  test::set_game_mode_state({3, 2, 0, 1, 9, 0});
  discard_game_data();
  EXPECT_EQ(game_mode_state(), (game_mode_state_t{0, 0, 0, 0, 0, 1}));
}

}  // namespace

}  // namespace game_mode_test
