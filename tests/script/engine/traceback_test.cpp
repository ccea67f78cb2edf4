// The traceback's value texts, its guard against tables that contain themselves, and the source
// of a precompiled file chunk.
#include "script/engine/traceback.h"

#include <gtest/gtest.h>

#include "script/script_test_fixture.h"
#include "support/test_names.h"

namespace {

using tovrane::script::NormaliseSeparators;
using tovrane::script::ScriptValueText;

// Checks how Lua values, script paths and failing chunks are written in a traceback. TextOf
// compiles an expression in the running state, leaves its value on top of the stack and has
// ScriptValueText write it, so StartEngine must have been called first. The value cases are a
// table of parameters; the last test goes through a whole failing chunk and reads the log instead.
class TracebackTest : public script_test::ScriptTest {
 protected:
  // The text of the value `expression` evaluates to.
  std::string TextOf(const std::string& expression) {
    lua_State* state = tovrane::script::GetScriptState();
    const std::string chunk = "return " + expression;
    EXPECT_EQ(luaL_loadstring(state, chunk.c_str()), 0);
    EXPECT_EQ(lua_pcall(state, 0, 1, 0), 0);
    const std::string text = platform::Utf16ToUtf8(ScriptValueText(state, -1));
    // The text is already a separate string here, so the value can go; the stack ends at the
    // height it had before.
    lua_pop(state, 1);
    return text;
  }
};

// One parameter set: a label, a Lua expression and the text expected for its value.
struct ValueCase {
  std::string name;
  std::string expression;
  std::string text;
};

class TracebackValueTest : public TracebackTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(TracebackValueTest, WritesTheValue) {
  StartEngine();
  EXPECT_EQ(TextOf(GetParam().expression), GetParam().text);
}

// The cases fix the format: strings are quoted and other simple values are bare, list items are
// joined by a comma without a space, and keyed entries come after the list with ", " before them,
// as in {7, "k"=1}.
INSTANTIATE_TEST_SUITE_P(
    Values, TracebackValueTest,
    ::testing::Values(ValueCase{"nil", "nil", "nil"}, ValueCase{"boolean", "false", "false"},
                      ValueCase{"integer", "42", "42"}, ValueCase{"real", "0.5", "0.5"},
                      ValueCase{"string", "'x y'", "\"x y\""}, ValueCase{"list", "{1, 'a', true}", "{1,\"a\",true}"},
                      ValueCase{"keys after list", "{7, k = 1}", "{7, \"k\"=1}"},
                      ValueCase{"keys only", "{k = false}", "{\"k\"=false}"},
                      ValueCase{"nested", "{{1}, {}}", "{{1},{}}"}),
    test_support::ByName());

TEST_F(TracebackTest, TableThatContainsItselfIsWrittenOnce) {
  StartEngine();
  ASSERT_TRUE(Run("loop = {1} loop.self = loop"));
  // The table is still being written when its own "self" entry comes up, so {...} stands there;
  // without that guard the writing would never end.
  EXPECT_EQ(TextOf("loop"), "{1, \"self\"={...}}");
}

TEST_F(TracebackTest, DeeplyNestedTablesStopAtTheDepthLimit) {
  StartEngine();
  // Builds 101 different tables, one inside the other. None repeats, so the guard for
  // self-containing tables does not apply and the depth limit alone has to stop the writing.
  ASSERT_TRUE(Run("deep = {} local t = deep for i = 1, 100 do t[1] = {} t = t[1] end"));
  EXPECT_EQ(TextOf("deep"), "{{{{{{{{{...}}}}}}}}}");
}

TEST_F(TracebackTest, FunctionsThreadsAndUserdataShowTheirAddresses) {
  StartEngine();
  // Addresses change from run to run, so just the fixed start is compared; rfind with position 0
  // matches nowhere but at the beginning.
  EXPECT_EQ(TextOf("print").rfind("fun(", 0), 0u);
  EXPECT_EQ(TextOf("coroutine.create(function() end)").rfind("co(", 0), 0u);
  const std::string userdata = TextOf("newproxy(true)");
  EXPECT_EQ(userdata.front(), '<');
  EXPECT_NE(userdata.find(",0>"), std::string::npos) << userdata;
}

TEST(TracebackSeparators, SlashesAndSlashBackslashBecomeBackslash) {
  // A slash followed by a backslash counts as one separator, but two slashes in a row become two
  // backslashes.
  EXPECT_EQ(NormaliseSeparators(u"a/b/\\c\\d//e"), u"a\\b\\c\\d\\\\e");
}

TEST_F(TracebackTest, PrecompiledFileChunkShowsItsResolvedScriptPath) {
  lua_State* state = StartEngine();
  const std::string source = "local answer = 41\nerror('stop')\n";
  // The leading @ marks the chunk name as a file name in Lua, and the dump takes that name along.
  ASSERT_EQ(luaL_loadbuffer(state, source.data(), source.size(), "@story/first"), 0);
  std::string compiled;
  lua_dump(
      state,
      [](lua_State*, const void* bytes, std::size_t size, void* out) {
        // Lua may deliver the dump in several pieces, so they are appended; returning 0 tells it
        // to go on.
        static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
        return 0;
      },
      &compiled);
  lua_pop(state, 1);

  // The name passed here is "first", yet the report shows story\first: a precompiled chunk brings
  // its own source name.
  EXPECT_FALSE(tovrane::script::ExecuteBuffer(compiled.data(), compiled.size(), u"first"));
  const std::string log = LogText();
  EXPECT_NE(log.find("script\\story\\first.scb(2): answer=41"), std::string::npos) << log;
  EXPECT_NE(log.find("story\\first:2: stop"), std::string::npos) << log;
}

}  // namespace
