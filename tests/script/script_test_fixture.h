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
#include "support/lua_chunk.h"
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
    return test_support::RunChunk(tovrane::script::GetScriptState(), source, error);
  }

  // The value of `expression` as text ("tostring"), or "error: " and the message.
  static std::string Evaluate(const std::string& expression) {
    return test_support::EvaluateChunk(tovrane::script::GetScriptState(), expression);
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
