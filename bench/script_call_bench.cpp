// A script function called by name with two arguments and one result, beside a bare protected
// call of the same function on the same state. Both run 100,000 calls; the reported time is
// per call.
#include <benchmark/benchmark.h>

#include "script/engine/script_call.h"
#include "script/engine/script_engine.h"
#include "tlib/sys/log.h"

namespace {

constexpr int kCalls = 100000;

lua_State* EngineWithAdd() {
  SetLogSwitch(0);  // the missing start-up scripts are not the subject
  tovrane::script::InitScriptEngine();
  const char* source = "function add(a, b) return a + b end";
  tovrane::script::ExecuteBuffer(source, std::char_traits<char>::length(source), u"bench");
  return tovrane::script::GetScriptState();
}

void CallByName(benchmark::State& state) {
  EngineWithAdd();
  const tovrane::script::ScriptValues arguments{tovrane::script::ScriptValue::Number(1),
                                                tovrane::script::ScriptValue::Number(2)};
  tovrane::script::ScriptValues results;
  double sum = 0;
  for (auto _ : state) {
    results.clear();
    tovrane::script::CallFunction("add", &results, 1, &arguments);
    sum += results[0].number;
  }
  benchmark::DoNotOptimize(sum);
  tovrane::script::ShutdownScriptEngine();
}

void BareProtectedCall(benchmark::State& state) {
  lua_State* lua = EngineWithAdd();
  double sum = 0;
  for (auto _ : state) {
    lua_getglobal(lua, "add");
    lua_pushnumber(lua, 1);
    lua_pushnumber(lua, 2);
    lua_pcall(lua, 2, 1, 0);
    sum += lua_tonumber(lua, -1);
    lua_pop(lua, 1);
  }
  benchmark::DoNotOptimize(sum);
  tovrane::script::ShutdownScriptEngine();
}

BENCHMARK(CallByName)->Iterations(kCalls)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BareProtectedCall)->Iterations(kCalls)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
