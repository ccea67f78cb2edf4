// A new game's tables, with "SpiritInit" answered by a real Lua state behind the story engine's
// record, and the game-state reset.
#include "data/state/new_game.h"

#include <lua.hpp>

#include "data/config/bt_param.h"
#include "data/info/unit_records.h"
#include "data/state/data_functions.h"
#include "data/state/game_data_reset.h"
#include "data/state/value_stores.h"
#include "data/info/master_tables_fixture.h"
#include "data/state/state_fixture.h"
#include "support/test_names.h"

namespace {

using namespace tovrane::data;

// Fills the shared game tables with odd values, runs the new-game set-up or the full reset, and
// reads the tables back. The SpiritInit cases place a Lua state in the story engine's record and
// expect value 14 to follow the script's answer, while the NewGame tests run with no state there.
// The reset tests load data from files, rewrite the files and reset, so a new value proves that
// the cached one was dropped. Since the tables are global, the fixtures clear them around the
// tests.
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
  // The engine's record is emptied before the state is closed, so it never points at a closed
  // state.
  void TearDown() override {
    tovrane::story::story_engine() = {};
    lua_close(state_);
    GameStateTest::TearDown();
  }
  lua_State* state_ = nullptr;
};

TEST_P(SpiritInit, SetsTheLargestSpirit) {
  ASSERT_EQ(luaL_dostring(state_, GetParam().script.c_str()), 0);
  // Set beforehand so that the 0 read after the set-up shows a real clearing.
  set_ivalue(40, 9);
  new_game_setup();
  EXPECT_EQ(get_signed(14), GetParam().value14);
  EXPECT_EQ(get_signed(5), 2);
  EXPECT_EQ(get_signed(13), 1);
  EXPECT_EQ(get_signed(40), 0) << "the tables start empty";
  // This must hold in the error case too, where the call leaves a message instead of a result.
  EXPECT_EQ(lua_gettop(state_), 0) << "the call leaves the stack as it found it";
}

// Only a positive number is taken as the answer. Zero, a negative number, text, no result, no
// function and a raised error all give 1, so value 14 never ends up below 1.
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
  // Gives the player's record stored bytes from an earlier game, which the set-up must replace and
  // not parse later over the new values.
  data_test::Load(game_tables().player_record, test_support::TaggedDocument::Array().Signed(9).Bytes());
  new_game_setup();
  EXPECT_EQ(get_signed(14), 1);
  EXPECT_EQ(latest_result(), (latest_result_t{-1, 0, 0, false}));
  EXPECT_EQ(player_record(), (level_state_t{1, 1, 0}));
  // Parsed but not valid means that the value in memory counts and its stored form is out of date,
  // so a save has to write the record anew.
  EXPECT_EQ(game_tables().player_record.parsed, 1);
  EXPECT_EQ(game_tables().player_record.valid, 0);
  EXPECT_EQ(rdrp_holder_global().parsed, 1);
  EXPECT_EQ(passive_generation(), 0u);
}

TEST_F(NewGame, LatestResultBodies) {
  BTL_SetLatestResult(0);
  EXPECT_EQ(latest_result().result, -1) << "0 records no result";
  // Bit 9 is the one BTL_IsSacrifice reads; the reset clears the flags along with the result.
  BTL_SetLatestFlags(1u << 9);
  EXPECT_TRUE(BTL_IsSacrifice());
  reset_latest_result();
  EXPECT_FALSE(BTL_IsSacrifice());
}

TEST_F(NewGame, ChangeOfMpNeedsAStoreAndClampsToTheCeiling) {
  // Without a status store the change is dropped, and the call does not create a store as a side
  // effect.
  BTL_OnChangeMP(5);
  EXPECT_EQ(find_status_store(), nullptr);
  // Value 14 serves as the MP ceiling. A fresh status starts at the largest 32-bit number, far
  // above it.
  set_ivalue(14, 10);
  player_status_for_change(status_store());
  // The clamp comes before the addition, so the sum may pass the ceiling: 10 + 4 = 14.
  BTL_OnChangeMP(4);
  EXPECT_EQ(player_status(status_store()).mp, 14) << "2147483647 clamped to 10, plus 4";
  // A negative change leaves the MP as it is: 14, neither 12 nor 8.
  BTL_OnChangeMP(-2);
  EXPECT_EQ(player_status(status_store()).mp, 14);
}

class GameDataReset : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    // Cleared before the test as well as after it, so tables left by a test with another fixture
    // cannot leak in.
    data_test::GameStateTest::Forget();
  }
  void TearDown() override {
    data_test::GameStateTest::Forget();
    MasterTablesTest::TearDown();
  }
};

TEST_F(GameDataReset, TwiceEqualsOnceAndMasterTablesReadTheirFilesAgain) {
  WriteTable("btUnit", test_support::Fld1(76, {test_support::FldRecord(76).Set(0, std::int32_t{1}).Set(64, 999u).Set(12, std::int32_t{6})}));
  // This lookup loads the table. Without it nothing would be cached, and the second lookup would
  // read the new file even if the reset did nothing.
  EXPECT_EQ(tovrane::info::unitinf_find(1)->type(), 6);
  player_status_for_change(status_store()).mp = 3;
  set_ivalue(32, 5);
  BTL_SetLatestValue(8);

  discard_game_data();
  // The three stored forms joined in one string let a single comparison cover them all.
  const std::string once = data_test::Stored(game_tables().signed_values) +
                           data_test::Stored(game_tables().latest_result) +
                           data_test::Stored(game_tables().player_record);
  EXPECT_EQ(find_status_store(), nullptr);
  EXPECT_EQ(get_signed(32), 0);
  EXPECT_EQ(get_signed(5), 2);
  discard_game_data();
  EXPECT_EQ(data_test::Stored(game_tables().signed_values) + data_test::Stored(game_tables().latest_result) +
                data_test::Stored(game_tables().player_record),
            once);

  // The file changes only after both resets, so type 7 shows that the reset left the table
  // unloaded until its next use.
  WriteTable("btUnit", test_support::Fld1(76, {test_support::FldRecord(76).Set(0, std::int32_t{1}).Set(64, 999u).Set(12, std::int32_t{7})}));
  EXPECT_EQ(tovrane::info::unitinf_find(1)->type(), 7);
}

// A document with one parameter object, id 3, holding `ratio`.
std::string Params(double ratio) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  doc.Key("3").OpenObject().Key("ratio").Double(ratio).Close();
  return doc.Bytes();
}

TEST_F(GameDataReset, TheBattleParametersAreReadAgain) {
  WriteLoose("data/btParam.dat", Params(0.5));
  // Reading 0.5 first puts the old parameters in memory, so 0.75 later can only come from a second
  // read.
  EXPECT_EQ(tovrane::btparam_real(tovrane::btparam_find(3), "ratio", 0.0), 0.5);
  WriteLoose("data/btParam.dat", Params(0.75));
  discard_game_data();
  EXPECT_EQ(tovrane::btparam_real(tovrane::btparam_find(3), "ratio", 0.0), 0.75);
  // The parameters came from this test's own file and are unloaded so that later tests do not find
  // them.
  tovrane::btparam_unload();
}

}  // namespace
