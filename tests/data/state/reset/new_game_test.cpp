// A new game's tables, with "SpiritInit" answered by a real Lua state behind the story engine's
// record.
#include "data/state/reset/new_game.h"

#include <lua.hpp>

#include "data/state/functions/data_functions.h"
#include "data/state/tables/value_stores.h"
#include "data/state/state_fixture.h"
#include "support/test_names.h"

namespace new_game_test {

using namespace tovrane::data;

namespace {

// Checks the new-game set-up and the latest-result and MP bodies on the shared game tables. Each
// SpiritInit case runs a script in a Lua state held by the story engine's record, then calls the
// set-up and reads the signed values back. The NewGame tests leave the record without a state, so
// the set-up has to manage without a script.
struct SpiritCase {
  std::string name;
  std::string script;  // defines SpiritInit, or not
  std::int32_t value14;
};

class SpiritInit : public data_test::GameStateTest, public ::testing::WithParamInterface<SpiritCase> {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    state_ = luaL_newstate();
    luaL_openlibs(state_);
    tovrane::story::story_engine().state = state_;
  }
  // The record lets go of the state before lua_close, so no table clean-up in the base class can
  // meet a closed state through it.
  void TearDown() override {
    tovrane::story::story_engine() = {};
    lua_close(state_);
    GameStateTest::TearDown();
  }
  lua_State* state_ = nullptr;
};

TEST_P(SpiritInit, SetsTheLargestSpirit) {
  ASSERT_EQ(luaL_dostring(state_, GetParam().script.c_str()), 0);
  // A leftover from an earlier game; it has to read 0 after the set-up.
  set_ivalue(40, 9);
  new_game_setup();
  EXPECT_EQ(get_signed(14), GetParam().value14);
  EXPECT_EQ(get_signed(5), 2);
  EXPECT_EQ(get_signed(13), 1);
  EXPECT_EQ(get_signed(40), 0) << "the tables start empty";
  EXPECT_EQ(lua_gettop(state_), 0) << "the call leaves the stack as it found it";
}

// Value 14 takes the script's number only when it is above 0. The answers 0 and -3, the wrong
// type, the missing answer or function and the error all end at 1.
INSTANTIATE_TEST_SUITE_P(Answers, SpiritInit,
                         ::testing::Values(SpiritCase{"7", "function SpiritInit() return 7 end", 7},
                                           SpiritCase{"0", "function SpiritInit() return 0 end", 1},
                                           SpiritCase{"-3", "function SpiritInit() return -3 end", 1},
                                           SpiritCase{"text", "function SpiritInit() return 'x' end", 1},
                                           SpiritCase{"nothing", "function SpiritInit() end", 1},
                                           SpiritCase{"no_function", "", 1},
                                           SpiritCase{"error", "function SpiritInit() error('no') end", 1}),
                         test_support::ByName());

class NewGame : public data_test::GameStateTest {};

TEST_F(NewGame, WithoutAScriptEngineTheTablesTakeTheirNewGameState) {
  BTL_SetLatestResult(4);
  // Stored bytes that differ from a new game's record, so the level state below can only come from
  // the set-up.
  data_test::Load(game_tables().player_record, test_support::TaggedDocument::Array().Signed(9).Bytes());
  new_game_setup();
  EXPECT_EQ(get_signed(14), 1);
  EXPECT_EQ(latest_result(), (latest_result_t{-1, 0, 0, false}));
  EXPECT_EQ(player_record(), (level_state_t{1, 1, 0}));
  // The record counts as parsed, so the old bytes are not read over it; not valid means that its
  // stored form must be rebuilt.
  EXPECT_EQ(game_tables().player_record.parsed, 1);
  EXPECT_EQ(game_tables().player_record.valid, 0);
  EXPECT_EQ(rdrp_holder_global().parsed, 1);
  EXPECT_EQ(passive_generation(), 0u);
}

TEST_F(NewGame, LatestResultBodies) {
  BTL_SetLatestResult(0);
  EXPECT_EQ(latest_result().result, -1) << "0 records no result";
  // Sets just bit 9, the one BTL_IsSacrifice tests, so that the reset has a flag to clear.
  BTL_SetLatestFlags(1u << 9);
  EXPECT_TRUE(BTL_IsSacrifice());
  reset_latest_result();
  EXPECT_FALSE(BTL_IsSacrifice());
}

TEST_F(NewGame, ChangeOfMpNeedsAStoreAndClampsToTheCeiling) {
  // With no status store there is nothing to change, and the call must not make one.
  BTL_OnChangeMP(5);
  EXPECT_EQ(find_status_store(), nullptr);
  set_ivalue(14, 10);
  player_status_for_change(status_store());
  // The old MP is cut to the ceiling of 10 before 4 is added, so 14 may stand above the ceiling.
  BTL_OnChangeMP(4);
  EXPECT_EQ(player_status(status_store()).mp, 14) << "2147483647 clamped to 10, plus 4";
  // A loss passed to this body changes nothing, so the MP is still 14.
  BTL_OnChangeMP(-2);
  EXPECT_EQ(player_status(status_store()).mp, 14);
}

}  // namespace

}  // namespace new_game_test
