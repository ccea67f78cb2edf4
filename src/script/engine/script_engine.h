// The script engine: the one Lua state of the story, reached through one global pointer, with
// the script stack and the set of script files already run. Created on first use
// (`InitScriptEngine`), torn down by `ShutdownScriptEngine`. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <lua.hpp>

namespace tovrane {
class CProcess;
}

namespace tovrane::script {

struct ScriptEngine;

// One entered script on the script stack.
struct ScriptFrame {
  std::u16string path;        // as the script was entered (the script file kind's path)
  std::u16string name;        // file name without folder and extension, at most 255 units
  std::string label;          // the label the script was entered at, bytes as given
  std::u16string identifier;  // the name with every unit that is not a letter, digit or "_" as "_"
  // The process the event handler made for this frame (borrowed; its pop releases it), or null.
  CProcess* process = nullptr;
};

// Receives the protocol's events (see script_stack.h); answers a 32-bit integer.
using ScriptEventFunction = std::int32_t (*)(ScriptEngine* engine, std::int32_t code, std::int32_t result,
                                             std::uint32_t user_value);

struct ScriptEngine {
  std::vector<ScriptFrame> stack;  // bottom first
  std::set<std::u16string> loaded;  // full paths of the files run (ordinal, case-sensitive)
  lua_State* state = nullptr;
  lua_CFunction message_handler = nullptr;  // null while no state exists
  ScriptEventFunction event_handler = nullptr;
  std::uint32_t user_value = 0;
  bool notify = true;  // cleared while one protocol operation runs inside another
  // The process of the frame the last pop took, for the handler of that pop's event.
  CProcess* popped_process = nullptr;
};

// An argument or result of a call by name: nil, boolean, number or string (UTF-8).
struct ScriptValue {
  std::int32_t type = LUA_TNIL;
  double number = 0.0;
  bool boolean = false;
  std::string text;

  static ScriptValue Nil() { return {}; }
  static ScriptValue Boolean(bool value) { return {LUA_TBOOLEAN, 0.0, value, {}}; }
  static ScriptValue Number(double value) { return {LUA_TNUMBER, value, false, {}}; }
  static ScriptValue String(std::string value) { return {LUA_TSTRING, 0.0, false, std::move(value)}; }
};
using ScriptValues = std::vector<ScriptValue>;

// The engine, or null while none exists.
ScriptEngine* GetScriptEngine();
// The engine's Lua state, or null.
lua_State* GetScriptState();

// Creates the engine when none exists: a new state, the event handler, the "_global" script,
// the utility functions, "reload", once per run "init", and the memory variable names.
// Always true.
bool InitScriptEngine();
// (Re)creates the state of the existing engine with its libraries and bindings; true.
bool CreateScriptState();
// Closes the state and forgets the script stack (without events) and the loaded set.
void ResetScriptEngine();
// Frees the engine (when one exists) and empties the script variables.
void ShutdownScriptEngine();

// The battle system's own group of script functions, registered once per Lua state when the
// engine is created; filled by the program at start-up (empty: nothing is registered).
using battle_group_registrar_t = std::function<void(lua_State*)>;
void set_battle_group_registrar(battle_group_registrar_t registrar);

// The per-thread script error count: every call by name and every chunk execution resets it,
// every reported error adds 1, and the story stands still while it is not 0.
std::int32_t ScriptErrorCount();
void ResetScriptErrorCount();
void AddScriptError();

namespace test {
// Forgets that "init" has run in this process.
void ResetInitOnceFlag();
}  // namespace test

}  // namespace tovrane::script
