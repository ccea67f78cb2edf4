// print, the panic function and coroutine_resume.
#include "script/engine/script_print.h"

#include <string>

#include "platform/kernel/strings.h"
#include "script/engine/script_call.h"
#include "script/engine/traceback.h"
#include "tlib/sys/log.h"

namespace tovrane::script {
namespace {

// Functions for Lua that write script values to the log or run a coroutine. Both log writers
// gather their values into one tab-separated UTF-16 line and write it once. Resuming checks the
// coroutine's status, moves the arguments across, runs it and brings back its results or, on
// failure, a traceback.
void WriteLine(const std::u16string& line) { WriteLog(line.c_str(), true); }

// The status of a coroutine as the interpreter's coroutine.status names it.
const char* CoroutineStatus(lua_State* state, lua_State* coroutine) {
  if (state == coroutine) return "running";
  switch (lua_status(coroutine)) {
    case LUA_YIELD:
      return "suspended";
    // Status 0 covers three cases: a call level means it is active but not the one running, an
    // empty stack means it has finished, anything else is a function not yet started.
    case 0: {
      lua_Debug level;
      if (lua_getstack(coroutine, 0, &level) > 0) return "normal";
      return lua_gettop(coroutine) == 0 ? "dead" : "suspended";
    }
    default:
      return "dead";
  }
}

}  // namespace

int script_print(lua_State* state) {
  const DoublePrecisionScope precision;
  const int count = lua_gettop(state);
  std::u16string line;
  lua_getglobal(state, "tostring");
  for (int i = 1; i <= count; ++i) {
    // The call consumes this copy and the pop below removes its result, so tostring is at -1 again
    // in the next round.
    lua_pushvalue(state, -1);
    lua_pushvalue(state, i);
    lua_call(state, 1, 1);
    std::size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    if (!text) return luaL_error(state, "'tostring' must return a string to 'print'");
    if (i > 1) line += u"\t";
    line += platform::Utf8ToUtf16(std::string_view(text, length));
    lua_pop(state, 1);
  }
  WriteLine(line);
  return 0;
}

int script_panic(lua_State* state) {
  std::u16string line;
  for (int i = 1; i <= lua_gettop(state); ++i) {
    if (i > 1) line += u"\t";
    const int type = lua_type(state, i);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
      std::size_t length = 0;
      const char* text = lua_tolstring(state, i, &length);
      line += platform::Utf8ToUtf16(std::string_view(text, length));
    } else {
      line += platform::Utf8ToUtf16(lua_typename(state, type));
    }
  }
  WriteLine(line);
  return 0;
}

int coroutine_resume(lua_State* state) {
  lua_State* coroutine = lua_tothread(state, 1);
  luaL_argcheck(state, coroutine, 1, "coroutine expected");
  const int argument_count = lua_gettop(state) - 1;
  const char* status = CoroutineStatus(state, coroutine);
  if (std::string_view(status) != "suspended") {
    lua_pushboolean(state, 0);
    lua_pushfstring(state, "cannot resume %s coroutine", status);
    return 2;
  }
  if (!lua_checkstack(coroutine, argument_count)) return luaL_error(state, "too many arguments to resume");
  lua_xmove(state, coroutine, argument_count);
  lua_setlevel(state, coroutine);
  const int result = lua_resume(coroutine, argument_count);
  if (result == 0 || result == LUA_YIELD) {
    // Only results are on the coroutine's stack here. Moving them all off leaves a finished
    // coroutine empty, which CoroutineStatus reads as dead. Three results make four return values,
    // with true first.
    const int result_count = lua_gettop(coroutine);
    if (!lua_checkstack(state, result_count + 1)) return luaL_error(state, "too many results to resume");
    lua_pushboolean(state, 1);
    lua_xmove(coroutine, state, result_count);
    return result_count + 1;
  }
  // A failed coroutine's stack is not unwound, so its call levels and the error value on top can
  // still be read.
  const std::string traceback = ScriptTraceback(coroutine);
  lua_pushboolean(state, 0);
  lua_pushlstring(state, traceback.data(), traceback.size());
  return 2;
}

}  // namespace tovrane::script
