// The functions the engine puts in place of or beside the interpreter's own: `print`, which
// writes to the log whether or not logging is switched on, the panic function, and
// `coroutine_resume`, whose failures carry the coroutine's traceback.
#pragma once

#include <lua.hpp>

namespace tovrane::script {

// print(...): the "tostring" texts of the arguments, tab-separated, as one log line.
int script_print(lua_State* state);
// The panic function: every value on the stack as one log line (strings and numbers as text,
// other values by their type name, so that writing cannot raise a second error).
int script_panic(lua_State* state);
// coroutine_resume(co, ...): as the interpreter's resume; a failure answers false and the
// coroutine's traceback text.
int coroutine_resume(lua_State* state);

}  // namespace tovrane::script
