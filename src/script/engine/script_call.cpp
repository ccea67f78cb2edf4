// Calls by name and chunk execution: the message handler goes below the function, so a failed
// call leaves the traceback text on the stack for the report.
#include "script/engine/script_call.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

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

// The entries into the interpreter under way (each holds a double-precision scope), and whether
// one of them ran out of the script's memory.
int interpreter_depth = 0;
bool memory_error_pending = false;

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

// What the call by name needs inside its protected call, and what it found.
struct call_by_name_t {
  const char* name;
  const ScriptValues* arguments;
  int wanted;
  bool missing;  // the global is no function: nothing was called
};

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

// What the rest of a frame may need at once (a full-screen frame's pixels, and more): whether the
// process can have it after a script ran out of memory.
constexpr std::size_t kFrameReserve = std::size_t{16} << 20;
bool FrameReserveFree() {
  // A call of the function itself (not a new-expression), so the probe is never left out.
  void* const block = ::operator new(kFrameReserve, std::nothrow);
  if (block == nullptr) return false;
  ::operator delete(block);
  return true;
}

// Reports a failed load or call whose error value lies on the top of the stack. A full
// collection comes first: a script that used up the memory leaves it as garbage, and the report
// needs some.
void ReportStatus(lua_State* state, const std::string& operation, const int status) {
  std::string collector_error;
  if (!lua::collect_garbage(state, &collector_error)) {
    ReportScriptError("collecting garbage", collector_error);
    AddScriptError();
  }
  char text[kErrorTextCapacity];
  ScriptErrorText(state, status, text, sizeof text);
  ReportScriptError(operation, text);
  AddScriptError();
  if (status == LUA_ERRMEM && !FrameReserveFree()) memory_error_pending = true;
}

// The report of a call whose report itself found no memory: a fixed text, as far as it goes.
void ReportOutOfMemory() {
  try {
    if (GetLogSwitch()) WriteLog(u"src\\script\\engine\\script_call.cpp : out of memory : the call failed", true);
  } catch (...) {  // nothing more can be said
  }
  AddScriptError();
}

std::string CallingOperation(const char* name) {
  char operation[kOperationCapacity];
  std::snprintf(operation, sizeof operation, "calling function<%s>", name ? name : "");
  return operation;
}

}  // namespace

DoublePrecisionScope::DoublePrecisionScope() {
  ++interpreter_depth;
  changed_ = _controlfp_s(&saved_, _PC_53, _MCW_PC) == 0;
}

DoublePrecisionScope::~DoublePrecisionScope() {
  unsigned int ignored = 0;
  if (changed_) _controlfp_s(&ignored, saved_, _MCW_PC);
  --interpreter_depth;
}

void CloseStateAfterMemoryError() {
  if (!memory_error_pending || interpreter_depth != 0) return;
  lua_State* const state = GetScriptState();
  // A function of the state still runs (a call from outside the engine's entries): not yet.
  lua_Debug running{};
  if (state && lua_getstack(state, 0, &running) != 0) return;
  memory_error_pending = false;
  if (!state) return;
  // What the script holds stays reachable (a global table, say) and the collection freed too
  // little: only closing its state gives the memory back, so that the rest of the frame can
  // allocate. The story stands still.
  ResetScriptEngine();
  ReportScriptError("after a SCRIPT MEMORY ERROR", "the script state is closed to give its memory back");
}

int CallByNameEntry(lua_State* const state) {
  auto* const call = static_cast<call_by_name_t*>(lua_touserdata(state, 1));
  const int count = call->arguments ? static_cast<int>(call->arguments->size()) : 0;
  luaL_checkstack(state, count + call->wanted + LUA_MINSTACK, "too many arguments");
  lua_getfield(state, LUA_GLOBALSINDEX, call->name);
  if (!lua_isfunction(state, -1)) {
    call->missing = true;
    return 0;
  }
  if (call->arguments) {
    for (const ScriptValue& argument : *call->arguments) PushArgument(state, argument);
  }
  lua_call(state, count, call->wanted);
  return call->wanted;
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

namespace {

// CallFunction's work: one protected call, with the kept handler below it, of the kept entry
// that reads the global, pushes the arguments and calls the function. Nothing allocates outside
// that call: a raising `__index` of the globals (strict globals) and a collector step while a
// string argument is made are ordinary script errors.
bool CallProtected(lua_State* const state, lua_CFunction const handler, const char* name, ScriptValues* results,
                   const int wanted, const ScriptValues* arguments, std::vector<int>* const result_types) {
  const StackTopScope top(state);
  if (const int kept = lua::push_kept_function(state, handler); kept != 0) {
    ReportStatus(state, CallingOperation(name), kept);
    return false;
  }
  const int handler_index = lua_gettop(state);
  call_by_name_t call{name, arguments, wanted, false};
  int status = lua::push_kept_function(state, CallByNameEntry);
  if (status == 0) {
    lua_pushlightuserdata(state, &call);
    const DoublePrecisionScope precision;
    status = lua_pcall(state, 1, wanted, handler_index);
  }
  if (status != 0) {
    ReportStatus(state, CallingOperation(name), status);
    return false;
  }
  if (call.missing) {
    ReportScriptError(CallingOperation(name), "the function not found.");
    AddScriptError();
    return false;
  }
  if (results) {
    for (int i = 0; i < wanted; ++i) results->push_back(ReadResult(state, handler_index + 1 + i));
  }
  if (result_types) {
    for (int i = 0; i < wanted; ++i) result_types->push_back(lua_type(state, handler_index + 1 + i));
  }
  return true;
}

bool ExecuteProtected(lua_State* const state, lua_CFunction const handler, const void* data, const std::size_t size,
                      const char* name) {
  const StackTopScope top(state);
  if (const int kept = lua::push_kept_function(state, handler); kept != 0) {
    ReportStatus(state, "loading buffer", kept);
    return false;
  }
  const int handler_index = lua_gettop(state);
  const int loaded = LoadChunk(state, data, size, name);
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
  return true;
}

}  // namespace

bool CallFunction(const char* name, ScriptValues* results, const std::int32_t result_count,
                  const ScriptValues* arguments, std::vector<int>* const result_types) {
  ResetScriptErrorCount();
  ScriptEngine* engine = GetScriptEngine();
  if (!engine || !engine->state || !name) return false;
  bool called = false;
  try {
    called = CallProtected(engine->state, engine->message_handler, name, results, std::max(result_count, 0), arguments,
                           result_types);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
  CloseStateAfterMemoryError();
  return called && ScriptErrorCount() == 0;
}

bool ExecuteBuffer(const void* data, const std::size_t size, const char16_t* chunk_name) {
  ResetScriptErrorCount();
  ScriptEngine* engine = GetScriptEngine();
  if (!engine || !engine->state) return false;
  bool executed = false;
  try {
    const std::string name = chunk_name ? platform::Utf16ToUtf8(chunk_name) : std::string();
    executed = ExecuteProtected(engine->state, engine->message_handler, data, size, chunk_name ? name.c_str() : nullptr);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
  CloseStateAfterMemoryError();
  return executed && ScriptErrorCount() == 0;
}

}  // namespace tovrane::script
