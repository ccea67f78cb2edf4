// A program folder with a "script" folder the tests write their scripts into, and a story
// engine that starts and ends with each test. Processes the protocol leaves on the process
// stack are released at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process/process.h"
#include "script/engine/script_call.h"
#include "script/engine/script_engine.h"
#include "script/save/memory_variables.h"
#include "script/variables/script_variables.h"
#include "support/program_folder.h"

namespace script_test {

class ScriptTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ResetEngine();
  }
  void TearDown() override {
    ResetEngine();
    ProgramFolderTest::TearDown();
  }

  static void ResetEngine() {
    tovrane::script::ShutdownScriptEngine();
    tovrane::script::test::ResetInitOnceFlag();
    tovrane::script::test::ClearMemoryVarNames();
    tovrane::script::ResetScriptErrorCount();
    while (tovrane::CProcess* top = tovrane::GetTopProcess()) delete top;
  }

  // Writes script\<name>.scb below the program folder.
  void WriteScript(const std::string& name, const std::string& source) const {
    WriteLoose("script/" + name + ".scb", source);
  }

  // Creates the engine (running "_global" when it was written) and returns its state.
  static lua_State* StartEngine() {
    tovrane::script::InitScriptEngine();
    return tovrane::script::GetScriptState();
  }

  // Runs a chunk in the engine's state; false with the error in `error` when it fails.
  static bool Run(const std::string& source, std::string* error = nullptr) {
    lua_State* state = tovrane::script::GetScriptState();
    const int top = lua_gettop(state);
    const bool ok = luaL_loadstring(state, source.c_str()) == 0 && lua_pcall(state, 0, 0, 0) == 0;
    if (!ok && error) *error = lua_tostring(state, -1);
    lua_settop(state, top);
    return ok;
  }

  // The value of `expression` as text ("tostring"), or "error: " and the message.
  static std::string Evaluate(const std::string& expression) {
    lua_State* state = tovrane::script::GetScriptState();
    const int top = lua_gettop(state);
    std::string result;
    const std::string chunk = "return tostring(" + expression + ")";
    if (luaL_loadstring(state, chunk.c_str()) == 0 && lua_pcall(state, 0, 1, 0) == 0) {
      result = lua_tostring(state, -1);
    } else {
      result = std::string("error: ") + lua_tostring(state, -1);
    }
    lua_settop(state, top);
    return result;
  }

  std::string LogText() const { return platform::Utf16ToUtf8(Log()); }
  // How often `text` occurs in the log so far.
  std::size_t LogCount(const std::string& text) const {
    const std::string log = LogText();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
};

}  // namespace script_test
