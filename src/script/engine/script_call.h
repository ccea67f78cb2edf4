// Entries into the interpreter: a global function called by name with its arguments and
// results, a chunk executed from memory, and the report of a failure as one log line. Each
// entry runs with double precision and leaves the stack at the height it found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/engine/script_engine.h"

namespace tovrane::script {

// Calls the global `name` with `arguments` (none: no arguments), asking for `result_count`
// results, which are appended to `results` when given (tables, functions, userdata and
// threads arrive as nil). True only when the call succeeded and no script error was reported
// meanwhile, also by a nested call.
bool CallFunction(const char* name, ScriptValues* results, std::int32_t result_count, const ScriptValues* arguments);
// As above; `result_types` (when given) also receives the interpreter's type of each result, so
// a table or a function can be told from nil.
bool CallFunction(const char* name, ScriptValues* results, std::int32_t result_count, const ScriptValues* arguments,
                  std::vector<int>* result_types);
// The C function CallFunction runs under its protected call (argument: its own record): it
// reads the global, pushes the arguments and calls. Tracebacks leave its level out.
int CallByNameEntry(lua_State* state);
// Loads and runs a chunk (source text or precompiled) named by `chunk_name` (none: unnamed).
bool ExecuteBuffer(const void* data, std::size_t size, const char16_t* chunk_name);

// "%s : %s" of the kind of `status` and the message on the top of the stack, cut to fit the
// buffer (whose capacity includes the terminator).
void ScriptErrorText(lua_State* state, int status, char* buffer, std::size_t capacity);

// The one log line of a failed entry: "%S : %s : %s" with the engine's source name, the
// operation and the error text (both UTF-8 here).
void ReportScriptError(const std::string& operation, const std::string& error_text);

// After an entry ran out of the script's memory and the collection left too little for a frame
// (16 MB), once no entry into the interpreter is under way:
// closes the engine's state (`ResetScriptEngine`, with a log line), which gives the script's
// memory back; the story then stands still. The entries call it as they end.
void CloseStateAfterMemoryError();

// Keeps the floating-point unit at double precision for a scope (one entry into the interpreter)
// and restores it afterwards.
class DoublePrecisionScope {
 public:
  DoublePrecisionScope();
  ~DoublePrecisionScope();
  DoublePrecisionScope(const DoublePrecisionScope&) = delete;
  DoublePrecisionScope& operator=(const DoublePrecisionScope&) = delete;

 private:
  unsigned int saved_ = 0;
  bool changed_ = false;
};

}  // namespace tovrane::script
