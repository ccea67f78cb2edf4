// The engine's life: the start-up scripts, "init" once per run, print, the panic-free state
// and coroutine_resume.
#include "script/engine/script_engine.h"

#include <gtest/gtest.h>

#include "script/save/memory_variables.h"
#include "script/script_test_fixture.h"
#include "tlib/sys/log.h"

namespace {

using tovrane::script::CallFunction;
using tovrane::script::GetScriptEngine;
using tovrane::script::InitScriptEngine;
using tovrane::script::ShutdownScriptEngine;

// Takes the engine through creation, shutdown and re-creation, and checks what a running state
// offers to scripts. The tests drive it with InitScriptEngine or the fixture's StartEngine, run
// small scripts, and read the effects back from the log or as the text of an evaluated expression.
// Script output from print lands in the log too, which is how the start-up functions are counted.
class ScriptEngineTest : public script_test::ScriptTest {};

TEST_F(ScriptEngineTest, InitRunsOncePerProcessAndReloadAtEveryCreation) {
  // Has to be written before the engine is created, since creation is what loads it and calls its
  // functions.
  WriteScript("_global", "function reload() print('reload ran') end\nfunction init() print('init ran') end\n");
  InitScriptEngine();
  // With an engine already there this call changes nothing, so both counts below stay at 1.
  InitScriptEngine();
  EXPECT_EQ(LogCount("reload ran"), 1u);
  EXPECT_EQ(LogCount("init ran"), 1u);
  ShutdownScriptEngine();
  EXPECT_EQ(GetScriptEngine(), nullptr);
  InitScriptEngine();
  EXPECT_EQ(LogCount("reload ran"), 2u);
  // The second engine ran reload again but not init: that init has run is remembered beyond the
  // life of one engine.
  EXPECT_EQ(LogCount("init ran"), 1u);
}

TEST_F(ScriptEngineTest, CreationAddsTheMemoryVariableNames) {
  InitScriptEngine();
  EXPECT_EQ(tovrane::script::memory_var_names(),
            (std::vector<std::string>{"SystemFlag", "CompleteFlag", "MazeClear", "MazeID"}));
}

TEST_F(ScriptEngineTest, MissingGlobalScriptIsLoggedAndTheEngineStillStarts) {
  ASSERT_NE(StartEngine(), nullptr);
  // No "_global" was written, so loading it fails, and the call to reload then finds no function.
  // Neither stops the start.
  EXPECT_EQ(LogCount("error: LoadScript: script is not found."), 1u);
  EXPECT_EQ(LogCount("calling function<reload> : the function not found."), 1u);
  EXPECT_TRUE(Run("x = 1"));
}

TEST_F(ScriptEngineTest, StartUpSetsTheRunOnceMarkerOfTheBattleGroup) {
  StartEngine();
  // The name holds colons and cannot be written as a plain identifier, so it is looked up as a
  // string key; rawget keeps metamethods of _G out of the answer.
  EXPECT_EQ(Evaluate("type(rawget(_G, '_tovrane::bind_to_global_for_lua'))"), "userdata");
}

TEST_F(ScriptEngineTest, PrintWritesTabSeparatedTextsAndALineEnd) {
  StartEngine();
  ASSERT_TRUE(Run("print(1, 'a', nil) print('', 'x')"));
  EXPECT_EQ(LogCount("1\ta\tnil\r\n"), 1u);
  // The empty first argument still gets its tab, so the line starts with one.
  EXPECT_EQ(LogCount("\tx\r\n"), 1u);
}

TEST_F(ScriptEngineTest, PrintWritesWhileLoggingIsOff) {
  StartEngine();
  SetLogSwitch(0);
  // Kept in a variable so that the log switch is back at 1 before anything is checked.
  const bool ran = Run("print('still here')");
  SetLogSwitch(1);
  EXPECT_TRUE(ran);
  EXPECT_EQ(LogCount("still here"), 1u);
}

TEST_F(ScriptEngineTest, StateHasTheLibrariesAndTheEngineFunctions) {
  StartEngine();
  EXPECT_EQ(Evaluate("type(bit32.band)"), "function");
  EXPECT_EQ(Evaluate("type(flag32.test)"), "function");
  EXPECT_EQ(Evaluate("type(coroutine_resume)"), "function");
  EXPECT_EQ(Evaluate("type(string.format)"), "function");
  EXPECT_EQ(Evaluate("type(_argv)"), "function");
}

TEST_F(ScriptEngineTest, ResumeAnswersLikeTheStandardResume) {
  StartEngine();
  ASSERT_TRUE(Run("co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)"));
  // select(2, ...) skips the success flag. The first resume sets a to 1 and yields 2; the next
  // makes the yield return 5, so the function ends with 10; the third finds it finished.
  EXPECT_EQ(Evaluate("select(2, coroutine_resume(co, 1))"), "2");
  EXPECT_EQ(Evaluate("select(2, coroutine_resume(co, 5))"), "10");
  EXPECT_EQ(Evaluate("select(2, coroutine_resume(co))"), "cannot resume dead coroutine");
  // A wrong argument type raises an error instead of answering false, and Evaluate hands back its
  // message.
  EXPECT_NE(Evaluate("coroutine_resume(1)").find("coroutine expected"), std::string::npos);
}

TEST_F(ScriptEngineTest, FailedCoroutineAnswersItsTraceback) {
  StartEngine();
  ASSERT_TRUE(Run("co = coroutine.create(function() local inside = 'here' error('deep/fault') end)"));
  // The locals can still be read because Lua does not unwind the stack of a coroutine that failed.
  const std::string text = Evaluate("select(2, coroutine_resume(co))");
  EXPECT_NE(text.find("deep\\fault\r\n-- Lua call stack\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("inside=\"here\""), std::string::npos) << text;
  // After the error the coroutine is dead, so another resume answers false.
  EXPECT_EQ(Evaluate("coroutine_resume(co)"), "false");
}

TEST_F(ScriptEngineTest, ShutdownEmptiesTheScriptVariables) {
  StartEngine();
  tovrane::script::set_script_var("kept", 3);
  ShutdownScriptEngine();
  EXPECT_TRUE(tovrane::script::script_variables().empty());
}

TEST_F(ScriptEngineTest, StateCanBeClosedAndMadeAgain) {
  StartEngine();
  ASSERT_TRUE(tovrane::script::CallFunction("print", nullptr, 0, nullptr));
  tovrane::script::ResetScriptEngine();
  ASSERT_NE(GetScriptEngine(), nullptr);
  // Resetting closes the Lua state but keeps the engine object, so code must check the state as
  // well as the engine. Calls fail until CreateScriptState has made a new one, which has print
  // again.
  EXPECT_EQ(GetScriptEngine()->state, nullptr);
  EXPECT_FALSE(CallFunction("print", nullptr, 0, nullptr));
  EXPECT_TRUE(tovrane::script::CreateScriptState());
  EXPECT_TRUE(CallFunction("print", nullptr, 0, nullptr));
}

}  // namespace
