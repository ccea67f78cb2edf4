// The engine's life: creation with its state, libraries, start-up scripts and memory variable
// names; the state's re-creation; reset and shutdown.
#include "script/engine/script_engine.h"

#include <memory>
#include <utility>

#include "core/lua/call.h"
#include "core/lua/full_userdata.h"
#include "core/lua/guarded.h"
#include "script/engine/bit_libraries.h"
#include "script/engine/engine_calls.h"
#include "script/engine/script_call.h"
#include "script/engine/script_print.h"
#include "script/engine/traceback.h"
#include "script/utility/utility_functions.h"

namespace tovrane::script {
namespace {

std::unique_ptr<ScriptEngine>& EngineHolder() {
  static std::unique_ptr<ScriptEngine> engine;
  return engine;
}

constexpr const char* kBattleGroupMarker = "_tovrane::bind_to_global_for_lua";

thread_local std::int32_t script_error_count = 0;
bool init_has_run = false;

battle_group_registrar_t& BattleGroupRegistrar() {
  static battle_group_registrar_t registrar;
  return registrar;
}

// The globals registered after "_global" has run (under lua_cpcall). The battle system's group
// of functions is bound once per state behind its marker.
int RegisterLateGlobals(lua_State* const state) {
  RegisterUtilityFunctions(state);
  bind_to_global_for_lua(state, kBattleGroupMarker, BattleGroupRegistrar());
  return 0;
}

void CloseState(ScriptEngine& engine) {
  if (engine.state) lua_close(engine.state);
  engine.state = nullptr;
  PublishScriptState();
}

}  // namespace

void set_battle_group_registrar(battle_group_registrar_t registrar) {
  BattleGroupRegistrar() = std::move(registrar);
}

ScriptEngine* GetScriptEngine() { return EngineHolder().get(); }

lua_State* GetScriptState() {
  const ScriptEngine* engine = GetScriptEngine();
  return engine ? engine->state : nullptr;
}

std::int32_t ScriptErrorCount() { return script_error_count; }
void ResetScriptErrorCount() { script_error_count = 0; }
void AddScriptError() { ++script_error_count; }

void ResetScriptEngine() {
  ScriptEngine* engine = GetScriptEngine();
  if (!engine) return;
  CloseState(*engine);
  engine->message_handler = nullptr;
  engine->stack.clear();
  engine->loaded.clear();
}

bool CreateScriptState() {
  ScriptEngine* engine = GetScriptEngine();
  if (!engine) return true;
  ResetScriptEngine();
  ResetScriptErrorCount();
  if (lua_State* state = luaL_newstate()) {
    engine->state = state;
    luaL_openlibs(state);
    engine->message_handler = ScriptMessageHandler;
    lua_register(state, "print", lua::guarded<script_print>);
    lua_atpanic(state, script_panic);
    OpenBit32(state);
    OpenFlag32(state);
    lua_register(state, "coroutine_resume", lua::guarded<coroutine_resume>);
    open_script_bindings(state);
    // Makes the collection's kept function now: a failed call collects before its report, also
    // when a script has used up every byte.
    lua::collect_garbage(state, nullptr);
  }
  PublishScriptState();
  engine->event_handler = nullptr;
  engine->user_value = 0;
  engine->notify = true;
  return true;
}

bool InitScriptEngine() {
  if (GetScriptEngine()) return true;
  EngineHolder() = std::make_unique<ScriptEngine>();
  InstallStoryEngineRecord();
  CreateScriptState();
  GetScriptEngine()->event_handler = ScriptEventHandler;
  GetScriptEngine()->user_value = 0;
  LoadScript(ScriptPath(u"_global"));
  if (lua_State* state = GetScriptState()) {
    // Protected: "_global" may have left garbage whose finalisers raise.
    if (lua_cpcall(state, RegisterLateGlobals, nullptr) != 0) {
      ReportScriptError("registering functions", lua_isstring(state, -1) ? lua_tostring(state, -1) : "unknown error");
      AddScriptError();
      lua_pop(state, 1);
    }
  }
  CallFunction("reload", nullptr, 0, nullptr);
  if (!init_has_run) {
    CallFunction("init", nullptr, 0, nullptr);
    init_has_run = true;
  }
  for (const char* name : {"SystemFlag", "CompleteFlag", "MazeClear", "MazeID"}) add_memory_var_name(name);
  return true;
}

void ShutdownScriptEngine() {
  if (ScriptEngine* engine = GetScriptEngine()) {
    ResetScriptEngine();
    CloseState(*engine);
    EngineHolder().reset();
    PublishScriptState();
  }
  clear_script_vars();
}

namespace test {
void ResetInitOnceFlag() { init_has_run = false; }
}  // namespace test

}  // namespace tovrane::script
