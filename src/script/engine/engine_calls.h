// The calls the engine's life (creating, resetting and ending its state, script_engine.cpp) makes
// up into the parts of the story engine built on it. They are plain functions defined by those
// parts (named beside each), so a missing one fails the link rather than doing nothing. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <lua.hpp>

namespace tovrane::script {

struct ScriptEngine;

// Opens the script module once in a new state (`tolua_script_open`).
// Defined in bindings/script_module.cpp.
void open_script_bindings(lua_State* state);

// Fills the engine core's record of the story engine; the state and the handler follow the
// engine's Lua state. Defined in story_engine_record.cpp.
void InstallStoryEngineRecord();
// Points the record at the engine's current Lua state (none: null state and handler).
// Defined in story_engine_record.cpp.
void PublishScriptState();

// The path of a script name: the script file kind's path ("script\%s" with ".scb").
// Defined in protocol/script_stack.cpp.
std::u16string ScriptPath(const std::u16string& name);
// Runs a script file once per engine; true when it ran now or before.
// Defined in protocol/script_stack.cpp.
bool LoadScript(const std::u16string& path);
// The protocol's handler of the engine's events, which `InitScriptEngine` installs.
// Defined in protocol/script_stack.cpp.
std::int32_t ScriptEventHandler(ScriptEngine* engine, std::int32_t code, std::int32_t result, std::uint32_t user_value);

// Empties the script variables. Defined in variables/script_variables.cpp.
void clear_script_vars();
// Adds a memory variable name (names only grow). Defined in variables/memory_variables.cpp.
void add_memory_var_name(std::string_view name);

}  // namespace tovrane::script
