// The error text of a failed script: the message with its separators turned into "\", then the
// call levels of the state, innermost first, with their upvalues and locals written out.
#pragma once

#include <string>

#include <lua.hpp>

namespace tovrane::script {

// The message handler placed below every protected call: replaces the error value by its
// traceback text (the only value it leaves).
int ScriptMessageHandler(lua_State* state);

// The traceback text (UTF-8) of the error value on the top of `state`'s stack.
std::string ScriptTraceback(lua_State* state);
// The call levels of `state`, one line per level.
std::u16string ScriptCallStackText(lua_State* state);
// The text of the value at `index` ("none" for an absent one). Tables are written out to a
// bounded depth; a table met again inside itself is written as "{...}".
std::u16string ScriptValueText(lua_State* state, int index);

// Every "/" and every "/\" replaced by "\".
std::u16string NormaliseSeparators(std::u16string_view text);

}  // namespace tovrane::script
