// Calls by name and chunks: missing functions, errors with their traceback, result marshalling,
// nested failures, and the start-up scripts.
#include "script/engine/script_call.h"

#include <gtest/gtest.h>

#include "script/script_test_fixture.h"

namespace {

using tovrane::script::CallFunction;
using tovrane::script::ExecuteBuffer;
using tovrane::script::ScriptValue;
using tovrane::script::ScriptValues;

// Calls Lua functions by name and runs chunks from C++, then judges the outcome by the returned
// flag, the log text, the script error count and the height of the Lua stack. Except in the last
// test, StartEngine comes first, because the calls need its Lua state. Script functions are then
// defined with Run or a loaded chunk before CallFunction looks them up.
class ScriptCallTest : public script_test::ScriptTest {};

TEST_F(ScriptCallTest, NameThatIsNotAFunctionIsReportedAndLeavesTheStackAlone) {
  lua_State* state = StartEngine();
  ASSERT_TRUE(Run("not_a_function = {}"));
  // Taken after Run, so the later comparison sees the two failed lookups alone; a value left
  // behind by either would raise the top.
  const int top = lua_gettop(state);
  EXPECT_FALSE(CallFunction("missing", nullptr, 0, nullptr));
  EXPECT_FALSE(CallFunction("not_a_function", nullptr, 0, nullptr));
  EXPECT_EQ(lua_gettop(state), top);
  EXPECT_EQ(LogCount("calling function<missing> : the function not found."), 1u);
  EXPECT_EQ(LogCount("calling function<not_a_function> : the function not found."), 1u);
  // Two failures leave 1, not 2: the count does not add up over separate outermost calls.
  EXPECT_EQ(tovrane::script::ScriptErrorCount(), 1);
}

TEST_F(ScriptCallTest, FailingFunctionLogsKindMessageAndOneLineForEachLevel) {
  lua_State* state = StartEngine();
  const std::string source = "function inner(count)\n  local where = 'a/b'\n  error('bad/path')\nend\n"
                             "function outer()\n  local depth = 2\n  inner(depth + 1)\nend\n";
  ASSERT_EQ(luaL_loadbuffer(state, source.data(), source.size(), "faults"), 0);
  ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0);
  const int top = lua_gettop(state);

  EXPECT_FALSE(CallFunction("outer", nullptr, 0, nullptr));
  EXPECT_EQ(lua_gettop(state), top);
  const std::string log = LogText();
  EXPECT_NE(log.find("calling function<outer> : SCRIPT RUNTIME ERROR : "), std::string::npos) << log;
  // The message has its slash turned into a backslash, while the local's value "a/b" is shown
  // unchanged further down.
  EXPECT_NE(log.find("bad\\path"), std::string::npos) << log;
  EXPECT_NE(log.find("-- Lua call stack\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\"[string \"faults\"]\"(3): inner() count=3 where=\"a/b\""), std::string::npos) << log;
  // Called from the program, outer has no name of its own; its level follows inner's.
  EXPECT_NE(log.find("where=\"a/b\"\r\n\"[string \"faults\"]\"(7): depth=2\r\n--\r\n"), std::string::npos) << log;
}

TEST_F(ScriptCallTest, ResultsArePaddedWithNilAndTablesArriveAsNil) {
  StartEngine();
  ASSERT_TRUE(Run("function one(x) return x end function many() return {}, true, 'text', 4.5 end"));
  ScriptValues results;
  const ScriptValues arguments{ScriptValue::Number(7)};
  // One value comes back and three are asked for, so indexes 1 and 2 must exist as nil.
  ASSERT_TRUE(CallFunction("one", &results, 3, &arguments));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].type, LUA_TNUMBER);
  EXPECT_EQ(results[0].number, 7.0);
  EXPECT_EQ(results[1].type, LUA_TNIL);
  EXPECT_EQ(results[2].type, LUA_TNIL);

  results.clear();
  ASSERT_TRUE(CallFunction("many", &results, 4, nullptr));
  ASSERT_EQ(results.size(), 4u);
  // The table is not carried over but still takes its place, so true, 'text' and 4.5 stay at
  // indexes 1 to 3.
  EXPECT_EQ(results[0].type, LUA_TNIL);
  EXPECT_TRUE(results[1].boolean);
  EXPECT_EQ(results[2].text, "text");
  EXPECT_EQ(results[3].number, 4.5);
}

TEST_F(ScriptCallTest, ArgumentsKeepTheirTypesAndStringBytes) {
  StartEngine();
  ASSERT_TRUE(Run("function describe(...) local out = {} for i = 1, select('#', ...) do "
                  "out[i] = type((select(i, ...))) end return table.concat(out, ','), #(select(3, ...)) end"));
  ScriptValues results;
  // The explicit length 3 keeps the zero byte and the b behind it. The final nil has to be pushed
  // as well, or select('#', ...) would give 3 and the list would end at "string".
  const ScriptValues arguments{ScriptValue::Boolean(true), ScriptValue::Number(1),
                               ScriptValue::String(std::string("a\0b", 3)), ScriptValue::Nil()};
  ASSERT_TRUE(CallFunction("describe", &results, 2, &arguments));
  EXPECT_EQ(results[0].text, "boolean,number,string,nil");
  EXPECT_EQ(results[1].number, 3.0);
}

// Drops the result of the failed call and hands no values back to Lua.
int CallsBroken(lua_State*) {
  CallFunction("broken", nullptr, 0, nullptr);
  return 0;
}

// outer has no error of its own and would return 1; the failure beneath it is enough to make its
// call false. That failure is counted and logged once, under broken.
TEST_F(ScriptCallTest, NestedFailureMakesTheOuterCallFail) {
  lua_State* state = StartEngine();
  lua_register(state, "calls_broken", CallsBroken);
  ASSERT_TRUE(Run("function broken() error('inner') end function outer() calls_broken() return 1 end"));
  ScriptValues results;
  EXPECT_FALSE(CallFunction("outer", &results, 1, nullptr));
  EXPECT_EQ(tovrane::script::ScriptErrorCount(), 1);
  EXPECT_EQ(LogCount("calling function<broken>"), 1u);
}

TEST_F(ScriptCallTest, ChunkErrorsNameTheirStage) {
  StartEngine();
  EXPECT_FALSE(ExecuteBuffer("x = = 1", 7, u"bad syntax"));
  EXPECT_NE(LogText().find("loading buffer : SCRIPT SYNTAX ERROR : "), std::string::npos);
  EXPECT_FALSE(ExecuteBuffer("error('stop')", 13, nullptr));
  EXPECT_NE(LogText().find("executing buffer : SCRIPT RUNTIME ERROR : "), std::string::npos);
  EXPECT_TRUE(ExecuteBuffer("ok = 1", 6, u"fine"));
  // The third chunk succeeded, so the count reads 0 although two chunks failed before it.
  EXPECT_EQ(tovrane::script::ScriptErrorCount(), 0);
}

TEST_F(ScriptCallTest, LongFunctionNamesAreCutInTheReport) {
  StartEngine();
  const std::string name(400, 'f');
  EXPECT_FALSE(CallFunction(name.c_str(), nullptr, 0, nullptr));
  // The 17 characters up to the bracket and 282 of the name make 299, where this header is cut;
  // the closing bracket is lost with the rest of the name.
  EXPECT_EQ(LogCount("calling function<" + std::string(282, 'f') + " : "), 1u);
}

TEST_F(ScriptCallTest, CallsWithoutAnEngineFailQuietly) {
  EXPECT_FALSE(CallFunction("anything", nullptr, 0, nullptr));
  EXPECT_FALSE(ExecuteBuffer("x = 1", 5, nullptr));
  EXPECT_EQ(LogText(), "");
}

}  // namespace
