// The scripts' hooks on the system operations: what counts as taking care of a step, hostile
// scripts (raising hooks, tables and globals that raise from their metamethods), and the Lua
// stack left as it was found.
#include "frontend/menus/system_voice.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/menus/save_load_fixture.h"
#include "script/engine/script_engine.h"
#include "support/lua_chunk.h"
#include "support/raising_garbage.h"

namespace toplevel_test {
namespace {

using tovrane::frontend::play_system_voice;
using Strings = std::vector<std::string>;

class SystemVoice : public SaveLoadTest {
 protected:
  static bool RunLua(const std::string& source) {
    return test_support::RunChunk(tovrane::script::GetScriptState(), source);
  }
  // The hook's answer with three values of the caller's on the stack, which stay as they were.
  static bool Play(const char* name, const char16_t* sound) {
    lua_State* const state = tovrane::script::GetScriptState();
    lua_pushinteger(state, 7);
    lua_pushstring(state, "mine");
    lua_pushnil(state);
    const int top = lua_gettop(state);
    const bool answer = play_system_voice(name, sound);
    EXPECT_EQ(lua_gettop(state), top);
    EXPECT_EQ(lua_tointeger(state, -3), 7);
    lua_settop(state, top - 3);
    return answer;
  }
};

struct HostileCase {
  const char* name;
  const char* script;  // run after the hooks are in place
};

class HostileScripts : public SystemVoice, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileScripts, PlayTheDefaultSoundAndLeaveTheStackAsItWas) {
  ASSERT_TRUE(RunLua(GetParam().script));
  TakeSounds();
  EXPECT_FALSE(Play("pre_quit", u"se002"));
  EXPECT_EQ(TakeSounds(), Strings{"se002"});
  EXPECT_TRUE(RunLua("x = 1")) << "the state still runs";
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, HostileScripts,
    ::testing::Values(
        HostileCase{"RaisingHook", "system_voice.pre_quit = function() error('no') end"},
        HostileCase{"HookAnsweringNothing", "system_voice.pre_quit = function() end"},
        HostileCase{"HookThatIsNoFunction", "system_voice.pre_quit = true"},
        HostileCase{"TableThatIsNoTable", "system_voice = 'pre_quit'"},
        HostileCase{"NoTable", "system_voice = nil"},
        HostileCase{"RaisingTable", "system_voice = setmetatable({}, {__index = function() error('no field') end})"},
        HostileCase{"StrictGlobals",
                    "system_voice = nil setmetatable(_G, {__index = function(_, n) error('undefined ' .. n) end})"},
        HostileCase{"HookOverflowingTheStack", "system_voice.pre_quit = function() local function f() return f() + 1 end return f() end"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A proxy whose finaliser raises waits for the collector when the player quits: the collector
// step that runs it comes inside a protected call, so the step's own sound plays and the program
// runs on (the collector does a full cycle at every step, so the first allocation runs it). The
// proxy comes back from a function and is dropped from the stack without an allocation, so it is
// garbage first when the hook is looked up.
TEST_F(SystemVoice, ARaisingFinaliserPendingBeforeTheHookEndsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool made = RunLua(std::string("system_voice.pre_quit = function() local made = {} return true end\n") +
                           test_support::kRaisingGarbageMaker);
        lua_State* const state = tovrane::script::GetScriptState();
        lua_getfield(state, LUA_GLOBALSINDEX, "make_raising_garbage");
        made = made && lua_pcall(state, 0, 1, 0) == 0 && lua_isuserdata(state, -1);
        lua_pop(state, 1);
        TakeSounds();
        const bool answered = play_system_voice("pre_quit", u"se002");
        const bool sounded = TakeSounds() == Strings{"se002"};
        const bool runs = RunLua("x = 1");
        std::exit(made && !answered && sounded && runs ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SystemVoice, AHookTakingCareOfTheStepSilencesItsSound) {
  ASSERT_TRUE(RunLua("system_voice.pre_quit = function() return 1, 'many', {} end"));
  TakeSounds();
  EXPECT_TRUE(Play("pre_quit", u"se001")) << "a table is true in Lua's sense";
  EXPECT_TRUE(TakeSounds().empty());
  EXPECT_TRUE(Play("pre_quit", nullptr));
}

TEST_F(SystemVoice, WithoutADefaultNothingSounds) {
  TakeSounds();
  EXPECT_FALSE(Play("no_such_step", nullptr));
  EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(SystemVoice, WithoutAScriptEngineTheDefaultPlays) {
  tovrane::script::ShutdownScriptEngine();
  TakeSounds();
  EXPECT_FALSE(play_system_voice("pre_quit", u"se003"));
  EXPECT_EQ(TakeSounds(), Strings{"se003"});
}

}  // namespace
}  // namespace toplevel_test
