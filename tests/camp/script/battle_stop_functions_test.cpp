// The special stops' script function: entries it cannot read are logged with their index, and
// without a density nothing is read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "camp/script/battle_functions.h"
#include "platform/kernel/debug_output.h"
#include "support/lua_chunk.h"
#include "tlib/sys/log.h"

namespace battle_stop_functions_test {
namespace {

// Runs BTL_AddInitialStopSp in a Lua state and compares the complete debug output with the
// expected messages. SetUp turns logging on and makes a bare battle system the running one;
// TearDown undoes both, since they reach beyond one test. A capture has to exist before the chunk
// runs, or its messages are missed.
class BattleStopFunctions : public testing::Test {
 protected:
  void SetUp() override {
    saved_log_switch_ = GetLogSwitch();
    SetLogSwitch(1);
    state_.reset(luaL_newstate());
    luaL_openlibs(state_.get());
    tovrane::camp::register_battle_functions(state_.get());
    tovrane::battle::set_running_battle(system_.get());
  }
  void TearDown() override {
    tovrane::battle::set_running_battle(nullptr);
    SetLogSwitch(saved_log_switch_);
  }
  bool Run(const std::string& chunk) { return test_support::RunChunk(state_.get(), chunk); }

  std::shared_ptr<tovrane::battle::system_t> system_ = tovrane::battle::test::make_bare_system();
  // Declared after the battle system, so it is destroyed first and Lua closes while the system
  // still exists.
  std::unique_ptr<lua_State, decltype(&lua_close)> state_{nullptr, &lua_close};
  int saved_log_switch_ = 0;
};

TEST_F(BattleStopFunctions, EntriesItCannotReadAreLoggedWithTheirIndex) {
  platform::test::DebugOutputCapture capture;
  ASSERT_TRUE(Run("BTL_AddInitialStopSp({50, {}})"));
  EXPECT_EQ(capture.Text(), u"src\\battle\\btSystem(7414): error: BTL_AddInitialStopSp: empty x[2]\r\n");
  EXPECT_TRUE(system_->cells.entries().empty());
}

TEST_F(BattleStopFunctions, AnUnknownEntryIsLoggedAndTheOthersRead) {
  platform::test::DebugOutputCapture capture;
  // Indexes count from 1 and include the density: 'stone' is x[3] and true is x[5]. The number 7
  // and the table {0, 3} are read without a message.
  ASSERT_TRUE(Run("BTL_AddInitialStopSp({50, 7, 'stone', {0, 3}, true})"));
  EXPECT_EQ(capture.Text(), u"src\\battle\\btSystem(7420): error: BTL_AddInitialStopSp: unknown x[3]\r\n"
                            u"src\\battle\\btSystem(7420): error: BTL_AddInitialStopSp: unknown x[5]\r\n");
}

TEST_F(BattleStopFunctions, WithoutADensityNothingIsRead) {
  platform::test::DebugOutputCapture capture;
  // The empty table and 'stone' would be logged if they were read, so the silence shows that a
  // density of 0 ends the call first.
  ASSERT_TRUE(Run("BTL_AddInitialStopSp({0, {}, 'stone'})"));
  ASSERT_TRUE(Run("BTL_AddInitialStopSp({})"));
  ASSERT_TRUE(Run("BTL_AddInitialStopSp(4)"));
  EXPECT_TRUE(capture.Text().empty());
}

}  // namespace
}  // namespace battle_stop_functions_test
