// Calls by name and chunk execution: the message handler goes below the function, so a failed
// call leaves the traceback text on the stack for the report.
#include "script/engine/script_call.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/lua/call.h"
#include "platform/kernel/float_control.h"
#include "platform/kernel/strings.h"
#include "script/engine/chunk_load.h"
#include "tlib/sys/log.h"

namespace tovrane::script {
namespace {

constexpr const char* kEngineSourceName = "src\\script\\engine\\script_call.cpp";
constexpr std::size_t kErrorTextCapacity = 4096;
constexpr std::size_t kOperationCapacity = 300;

// Puts the stack back at the height it had when the entry began.
class StackTopScope {
 public:
  explicit StackTopScope(lua_State* state) : state_(state), top_(lua_gettop(state)) {}
  ~StackTopScope() { lua_settop(state_, top_); }
  StackTopScope(const StackTopScope&) = delete;
  StackTopScope& operator=(const StackTopScope&) = delete;

 private:
  lua_State* state_;
  int top_;
};

void PushArgument(lua_State* state, const ScriptValue& value) {
  switch (value.type) {
    case LUA_TBOOLEAN:
      lua_pushboolean(state, value.boolean);
      break;
    case LUA_TNUMBER:
      lua_pushnumber(state, value.number);
      break;
    case LUA_TSTRING:
      lua_pushlstring(state, value.text.data(), value.text.size());
      break;
    default:
      lua_pushnil(state);
  }
}

ScriptValue ReadResult(lua_State* state, const int index) {
  switch (lua_type(state, index)) {
    case LUA_TBOOLEAN:
      return ScriptValue::Boolean(lua_toboolean(state, index) != 0);
    case LUA_TNUMBER:
      return ScriptValue::Number(lua_tonumber(state, index));
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* text = lua_tolstring(state, index, &length);
      return ScriptValue::String(std::string(text, length));
    }
    default:
      return ScriptValue::Nil();
  }
}

// Reports a failed load or call whose error value lies on the top of the stack.
void ReportStatus(lua_State* state, const std::string& operation, const int status) {
  char text[kErrorTextCapacity];
  ScriptErrorText(state, status, text, sizeof text);
  ReportScriptError(operation, text);
  AddScriptError();
}

std::string CallingOperation(const char* name) {
  char operation[kOperationCapacity];
  std::snprintf(operation, sizeof operation, "calling function<%s>", name ? name : "");
  return operation;
}

}  // namespace

DoublePrecisionScope::DoublePrecisionScope() {
  changed_ = _controlfp_s(&saved_, _PC_53, _MCW_PC) == 0;
}

DoublePrecisionScope::~DoublePrecisionScope() {
  unsigned int ignored = 0;
  if (changed_) _controlfp_s(&ignored, saved_, _MCW_PC);
}

void ScriptErrorText(lua_State* state, const int status, char* buffer, const std::size_t capacity) {
  if (!buffer || capacity == 0) return;
  const char* kind = "";
  switch (status) {
    case LUA_ERRRUN:
      kind = "SCRIPT RUNTIME ERROR";
      break;
    case LUA_ERRSYNTAX:
      kind = "SCRIPT SYNTAX ERROR";
      break;
    case LUA_ERRMEM:
      kind = "SCRIPT MEMORY ERROR";
      break;
    case LUA_ERRFILE:
      kind = "SCRIPT FILE ERROR";
      break;
    default:
      break;
  }
  const char* message = state ? lua_tostring(state, -1) : nullptr;
  std::snprintf(buffer, capacity, "%s : %s", kind, message ? message : "");
}

void ReportScriptError(const std::string& operation, const std::string& error_text) {
  const std::u16string wide_operation = platform::Utf8ToUtf16(operation);
  const std::u16string wide_error = platform::Utf8ToUtf16(error_text);
  LogPrintfW(u"%S : %s : %s", kEngineSourceName, wide_operation.c_str(), wide_error.c_str());
}

bool CallFunction(const char* name, ScriptValues* results, const std::int32_t result_count,
                  const ScriptValues* arguments) {
  return CallFunction(name, results, result_count, arguments, nullptr);
}

bool CallFunction(const char* name, ScriptValues* results, const std::int32_t result_count,
                  const ScriptValues* arguments, std::vector<int>* const result_types) {
  ResetScriptErrorCount();
  ScriptEngine* engine = GetScriptEngine();
  if (!engine || !engine->state || !name) return false;
  lua_State* state = engine->state;
  const StackTopScope top(state);

  lua_pushcfunction(state, engine->message_handler);
  const int handler_index = lua_gettop(state);
  // The look-up is protected too: a strict-globals `__index` may raise for a missing name.
  if (const int looked_up = lua::push_global(state, name, handler_index); looked_up != 0) {
    ReportStatus(state, CallingOperation(name), looked_up);
    return false;
  }
  if (!lua_isfunction(state, -1)) {
    ReportScriptError(CallingOperation(name), "the function not found.");
    AddScriptError();
    return false;
  }
  const int wanted = std::max(result_count, 0);
  int status = 0;
  {
    const DoublePrecisionScope precision;
    const int argument_count = arguments ? static_cast<int>(arguments->size()) : 0;
    if (!lua_checkstack(state, argument_count + wanted)) return false;
    if (arguments) {
      for (const ScriptValue& argument : *arguments) PushArgument(state, argument);
    }
    status = lua_pcall(state, argument_count, wanted, handler_index);
  }
  if (status != 0) {
    ReportStatus(state, CallingOperation(name), status);
    return false;
  }
  if (results) {
    for (int i = 0; i < wanted; ++i) results->push_back(ReadResult(state, handler_index + 1 + i));
  }
  if (result_types) {
    for (int i = 0; i < wanted; ++i) result_types->push_back(lua_type(state, handler_index + 1 + i));
  }
  return ScriptErrorCount() == 0;
}

bool ExecuteBuffer(const void* data, const std::size_t size, const char16_t* chunk_name) {
  const std::string name = chunk_name ? platform::Utf16ToUtf8(chunk_name) : std::string();
  ResetScriptErrorCount();
  ScriptEngine* engine = GetScriptEngine();
  if (!engine || !engine->state) return false;
  lua_State* state = engine->state;
  const StackTopScope top(state);

  lua_pushcfunction(state, engine->message_handler);
  const int handler_index = lua_gettop(state);
  const int loaded = LoadChunk(state, data, size, chunk_name ? name.c_str() : nullptr);
  if (loaded != 0) {
    ReportStatus(state, "loading buffer", loaded);
    return false;
  }
  int status = 0;
  {
    const DoublePrecisionScope precision;
    status = lua_pcall(state, 0, 0, handler_index);
  }
  if (status != 0) {
    ReportStatus(state, "executing buffer", status);
    return false;
  }
  return ScriptErrorCount() == 0;
}

}  // namespace tovrane::script
