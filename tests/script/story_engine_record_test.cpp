// The engine core's record of the story engine follows the script engine: its state and error
// handler, the script stack's paths, and scripts entered by label.
#include "script/story_engine_record.h"

#include <gtest/gtest.h>

#include "core/lua/call.h"
#include "core/lua/story_engine.h"
#include "script/engine/script_engine.h"
#include "script/protocol/script_stack.h"
#include "script/script_test_fixture.h"

namespace {

// A small Lua story with the three hook functions that label calls go through is loaded into the
// script engine, and the core's own record is checked against it. The record receives the state
// and error handler when the engine starts and loses both at shutdown. The jump hook appends its
// label to a global, which lets a test read the order of entries, and one function fails on
// purpose to bring out the traceback.
constexpr const char* kRecordStory = R"(
function _story_exist_(label) return true end
function _story_jump_(label) entered = (entered or '') .. label .. ';' end
function _story_loop_(label) return nil end
function fails() error('broken') end
)";

// Writes the script but leaves starting the engine to the tests, because one of them needs the
// record as it is before the start.
class StoryEngineRecordTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    WriteScript("story", kRecordStory);
  }
};

TEST_F(StoryEngineRecordTest, TheRecordFollowsTheEnginesState) {
  EXPECT_EQ(tovrane::story::story_engine().state, nullptr);
  lua_State* state = StartEngine();
  EXPECT_EQ(tovrane::story::story_engine().state, state);
  EXPECT_NE(tovrane::story::story_engine().error_handler, nullptr);
  tovrane::script::ShutdownScriptEngine();
  EXPECT_EQ(tovrane::story::story_engine().state, nullptr);
  EXPECT_EQ(tovrane::story::story_engine().error_handler, nullptr);
}

TEST_F(StoryEngineRecordTest, ACoreCallThatFailsAnswersTheEnginesTraceback) {
  lua_State* state = StartEngine();
  ASSERT_TRUE(tovrane::script::LoadScript(tovrane::script::ScriptPath(u"story")));
  tovrane::lua::call_t call(state);
  lua_getglobal(state, "fails");
  const tovrane::lua::call_result_t result = call.call();
  ASSERT_FALSE(result.ok);
  // After a failed call the error text lies on top of the Lua stack, with the call stack already
  // added by the error handler.
  const std::string text = lua_tostring(state, -1);
  EXPECT_NE(text.find("broken"), std::string::npos) << text;
  EXPECT_NE(text.find("-- Lua call stack"), std::string::npos) << text;
}

TEST_F(StoryEngineRecordTest, CallsByLabelEnterTheNamedOrTheCurrentScript) {
  StartEngine();
  // An empty path means the current script, so the call is refused until one has been entered.
  EXPECT_FALSE(tovrane::story::call_script_label(u"", u"top")) << "no current script";
  const std::u16string path = tovrane::script::ScriptPath(u"story");
  ASSERT_TRUE(tovrane::story::call_script_label(path, u"top"));
  ASSERT_TRUE(tovrane::story::call_script_label(u"", u"again"));
  EXPECT_EQ(Evaluate("entered"), "top;again;");
  // The second call took its path from the script on top and pushed it once more, so the same path
  // is there twice.
  EXPECT_EQ(tovrane::story::script_stack(), (std::vector<std::u16string>{path, path}));
  EXPECT_FALSE(tovrane::story::skip_mode());
}

}  // namespace
