// Calls into the scripts: results above the base until the record ends, script errors as ok
// false with the error handler's answer, a skipped missing function, and the stack guards.
#include "core/lua/call.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/lua/guarded.h"
#include "core/lua/story_engine.h"

namespace {

class LuaCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = luaL_newstate();
    luaL_openlibs(state_);
    ASSERT_EQ(luaL_dostring(state_, "function pair(a) return a, a * 2 end\n"
                                    "function broken() error('no') end\n"
                                    "function lots() return 1, 2, 3, 4, 5 end\n"),
              0);
    // With this value the depth is 1 before each test body, so a clean-up that empties the whole
    // stack is noticed as well as one that leaves something behind.
    lua_pushinteger(state_, 99);  // something the caller had on the stack
  }
  void TearDown() override {
    // The error handler lives in a process-wide record, so it is cleared here to keep it from
    // reaching the next test.
    tovrane::story::story_engine() = {};
    lua_close(state_);
  }
  // A global that doesn't exist is pushed as nil, which is how the tests get a missing function.
  void PushGlobal(const char* name) { lua_getfield(state_, LUA_GLOBALSINDEX, name); }

  lua_State* state_ = nullptr;
};

TEST_F(LuaCallTest, ResultsStayAboveTheBaseUntilTheRecordEnds) {
  {
    // Has to be made before the function is pushed, because it takes the current depth as its
    // base; the function and its arguments then lie above it.
    tovrane::lua::call_t guard(state_);
    PushGlobal("pair");
    lua_pushinteger(state_, 21);
    const tovrane::lua::call_result_t result = guard.call();
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.base, 1);
    EXPECT_EQ(result.result_count, 2);
    // The base is 1, so the results are at 2 and 3, and the second one is 21 * 2 = 42.
    EXPECT_EQ(lua_tointeger(state_, result.base + 2), 42);
    // The call hands the clean-up over to the result record, and -1 marks the guard as having
    // nothing left to restore.
    EXPECT_EQ(guard.base(), -1);
  }
  EXPECT_EQ(lua_gettop(state_), 1);
}

TEST_F(LuaCallTest, AScriptErrorGivesOkFalseWithTheHandlersAnswer) {
  tovrane::story::story_engine().error_handler = [](lua_State* state) {
    lua_pushstring(state, "handled");
    return 1;
  };
  {
    tovrane::lua::call_t guard(state_);
    PushGlobal("broken");
    const tovrane::lua::call_result_t result = guard.call();
    EXPECT_FALSE(result.ok);
    // The handler's return value takes the place of the results, so it is cleared by the same
    // record at the end of the block.
    ASSERT_EQ(result.result_count, 1);
    EXPECT_EQ(std::string(lua_tostring(state_, -1)), "handled");
  }
  EXPECT_EQ(lua_gettop(state_), 1);
}

TEST_F(LuaCallTest, NothingToCallFails) {
  // Nothing is pushed after the guard, so there is no function above the base; the 99 below
  // belongs to the caller and must not be called.
  tovrane::lua::call_t guard(state_);
  EXPECT_FALSE(guard.call().ok);
  EXPECT_EQ(lua_gettop(state_), 1);
}

TEST_F(LuaCallTest, InvokeSkipsAMissingFunctionLeavingTheStackAsArmed) {
  tovrane::lua::call_t guard(state_);
  PushGlobal("missing");
  lua_pushinteger(state_, 5);
  const tovrane::lua::call_result_t result = guard.invoke(true);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.result_count, 0);
  // Checked while the guard and the result are still alive, so it is invoke itself that removed
  // the nil and the argument 5.
  EXPECT_EQ(lua_gettop(state_), 1);
}

TEST_F(LuaCallTest, InvokeWithoutSkippingCallsAndFails) {
  tovrane::lua::call_t guard(state_);
  PushGlobal("missing");
  // Without skipping, the same nil is really called, which Lua reports as an error.
  EXPECT_FALSE(guard.invoke(false).ok);
  EXPECT_EQ(lua_gettop(state_), 1);
}

TEST_F(LuaCallTest, AnArmedCallNeverRunLeavesTheStackAsItWas) {
  {
    // The guard is never called, so its destructor has to remove the function and the argument.
    tovrane::lua::call_t guard(state_);
    PushGlobal("pair");
    lua_pushinteger(state_, 1);
  }
  EXPECT_EQ(lua_gettop(state_), 1);
}

TEST_F(LuaCallTest, ExtraValuesDoNotChangeTheDepthAfterTheGuard) {
  {
    tovrane::lua::call_t guard(state_);
    PushGlobal("lots");
    // The result is a temporary that ends with this statement and takes the five values off the
    // stack with it.
    EXPECT_EQ(guard.call().result_count, 5);
  }
  EXPECT_EQ(lua_gettop(state_), 1);
}

TEST_F(LuaCallTest, AReleasedRecordOrMarkLeavesTheStackAlone) {
  {
    tovrane::lua::call_t guard(state_);
    PushGlobal("lots");
    tovrane::lua::call_result_t result = guard.call();
    // After release the five results belong to the caller: 1 + 5 = 6 values stay when the block
    // ends.
    result.release();
  }
  EXPECT_EQ(lua_gettop(state_), 6);
  {
    tovrane::lua::stack_mark_t mark(state_);
    lua_pushnil(state_);
    mark.release();
  }
  EXPECT_EQ(lua_gettop(state_), 7);
  {
    tovrane::lua::stack_mark_t mark(state_);
    // Empties the stack below the mark, which was set at 7. lua_settop also works upwards, so the
    // mark's end brings the depth from 1 back to 7, but the old values are lost.
    lua_settop(state_, 0);
    lua_pushnil(state_);
  }
  EXPECT_EQ(lua_gettop(state_), 7);  // set back to where it was made (filled with nil)
  const tovrane::lua::stack_mark_t stateless(nullptr);  // does nothing at all
}

TEST_F(LuaCallTest, NegativeIndicesBecomeAbsoluteAndPseudoIndicesStay) {
  lua_pushnil(state_);
  lua_pushnil(state_);
  const tovrane::lua::stack_index_t index(state_, -2);
  // The stack holds 99 and two nils, so -2 means 3 - 2 + 1 = 2. The absolute form stays right when
  // more is pushed later.
  EXPECT_EQ(index.index, 2);
  // Pseudo-indices are negative too, but they don't count from the top, so the same sum would turn
  // them into nonsense.
  EXPECT_EQ(tovrane::lua::stack_index_t(state_, LUA_GLOBALSINDEX).index, LUA_GLOBALSINDEX);
  EXPECT_EQ(tovrane::lua::stack_index_t(state_, 3).index, 3);
  index.restore_top();
  EXPECT_EQ(lua_gettop(state_), 2);
}

int ThrowsBadIndex(lua_State*) { throw std::out_of_range("bad index"); }

TEST_F(LuaCallTest, AThrowingCFunctionFailsTheCallWithTheExceptionsText) {
  tovrane::story::story_engine().error_handler = [](lua_State* state) {
    lua_pushfstring(state, "logged: %s", lua_tostring(state, 1));
    return 1;
  };
  // The wrapped function is a template argument, so the result is a plain C function that Lua can
  // register, with no extra state to keep.
  lua_register(state_, "throws", tovrane::lua::guarded<&ThrowsBadIndex>);
  ASSERT_EQ(luaL_dostring(state_, "function calls_it() return throws(3) end"), 0);
  tovrane::lua::call_t guard(state_);
  PushGlobal("calls_it");
  const tovrane::lua::call_result_t result = guard.call();
  EXPECT_FALSE(result.ok);
  ASSERT_EQ(result.result_count, 1);
  const char* const text = lua_tostring(state_, -1);
  ASSERT_NE(text, nullptr);
  // Searched for and not compared, because the handler puts its own words in front of the message.
  EXPECT_NE(std::string(text).find("bad index"), std::string::npos) << text;
}

int RaisesPlain(lua_State* state) { return luaL_error(state, "plain"); }
int AnswersFive(lua_State* state) {
  lua_pushinteger(state, 5);
  return 1;
}

TEST_F(LuaCallTest, AGuardedFunctionLetsLuaErrorsAndResultsThrough) {
  lua_register(state_, "fails", tovrane::lua::guarded<&RaisesPlain>);
  lua_register(state_, "answers", tovrane::lua::guarded<&AnswersFive>);
  ASSERT_EQ(luaL_dostring(state_, "return answers()"), 0);
  EXPECT_EQ(lua_tointeger(state_, -1), 5);
  // An error raised by Lua itself must pass through the wrapper with its text unchanged, and not
  // be taken for a C++ exception.
  ASSERT_NE(luaL_dostring(state_, "fails()"), 0);
  EXPECT_NE(std::string(lua_tostring(state_, -1)).find("plain"), std::string::npos);
}

}  // namespace
